// The rules the setup dialog applies on every refresh: the password's
// strength advice and whether the entries may be confirmed.
#pragma once
#include <string>

// 1 per letter A-Z/a-z, 2 per digit, 4 per any other character.
int PasswordStrengthScore(const std::u16string& password);
// Advice only: no score is refused.
std::u16string StrengthLabel(int score);

struct SetupEntryCheck {
    bool confirmEnabled = true;
    std::u16string matchMessage;   // for the match line; empty when they match
    std::u16string answerMessage;  // for the answer-length line
};

constexpr size_t kMinRecoveryUnits = 8;

SetupEntryCheck CheckSetupEntries(const std::u16string& password, const std::u16string& confirmation,
                                  const std::u16string& question, const std::u16string& answer);
