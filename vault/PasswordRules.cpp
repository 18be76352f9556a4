/*
 * Scores a password by character class, turns the score into advice, and decides whether the setup
 * entries may be confirmed. The score only picks a label: CheckSetupEntries never sees it, so
 * confirmation depends on the passwords matching and on the lengths of the question and answer.
 */
#include "vault/PasswordRules.h"

int PasswordStrengthScore(const std::u16string& password) {
    int score = 0;
    for (char16_t c : password) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            score += 1;
        else if (c >= u'0' && c <= u'9')
            score += 2;
        else
            score += 4;
    }
    return score;
}

std::u16string StrengthLabel(int score) {
    // For example "abc12!" scores 3 + 4 + 4 = 11, which is above 9 and not above 15, so it is
    // labelled Medium.
    if (score > 30) return u"Excellent.";
    if (score > 20) return u"Strong.";
    if (score > 15) return u"Getting better.";
    if (score > 9) return u"Medium.";
    if (score > 5) return u"Still too weak.";
    if (score > 3) return u"Weak.";
    return u"Too simple.";
}

SetupEntryCheck CheckSetupEntries(const std::u16string& password, const std::u16string& confirmation,
                                  const std::u16string& question, const std::u16string& answer) {
    SetupEntryCheck check;
    if (password != confirmation) {
        check.matchMessage = u"Passwords do not match.";
        check.confirmEnabled = false;
    }
    // Lengths count UTF-16 units, so a character outside the basic plane counts twice; a short
    // question disables confirmation without a message of its own.
    if (question.size() < kMinRecoveryUnits) check.confirmEnabled = false;
    if (answer.size() < kMinRecoveryUnits) {
        check.confirmEnabled = false;
        check.answerMessage = u"Must be 8 characters or longer.";
    }
    return check;
}
