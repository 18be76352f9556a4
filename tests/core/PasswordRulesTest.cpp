/*
 * Tests the password rules of vault setup: the strength score of a password, the band label a
 * score falls in, and the check of the four setup entries that decides whether confirming is
 * allowed and which messages show. Each function is pure and called with literal inputs only.
 */
#include <gtest/gtest.h>

#include "tests/support/ScriptedPrompt.h"
#include "vault/PasswordRules.h"

namespace {

struct StrengthCase {
    const char16_t* password;
    int score;
    const char16_t* label;
};

// The expected scores imply a weight per character of 1 for a letter A-Z or a-z, 2 for a digit and
// 4 for anything else, e.g. "abcdefgh12!" is 8 + 4 + 4 = 16 and "Z9 " is 1 + 2 + 4 = 7.
TEST(PasswordRules, StrengthScoreAndBand) {
    const StrengthCase cases[] = {
        {u"", 0, u"Too simple."},
        {u"abc", 3, u"Too simple."},
        {u"abcd", 4, u"Weak."},
        {u"abc1", 5, u"Weak."},
        {u"abcdef", 6, u"Still too weak."},
        {u"abcdefgh12", 12, u"Medium."},
        {u"abcdefgh1234", 16, u"Getting better."},
        {u"abcdefgh12!", 16, u"Getting better."},
        {u"abcdefgh123!?", 22, u"Strong."},
        {u"!!!!!!!!", 32, u"Excellent."},
        {u"\u00e9", 4, u"Weak."},  // a letter outside A-Z counts as "other"
        {u"Z9 ", 7, u"Still too weak."},
    };
    for (const StrengthCase& c : cases) {
        SCOPED_TRACE(Printable(c.password));
        EXPECT_EQ(PasswordStrengthScore(c.password), c.score);
        EXPECT_EQ(Printable(StrengthLabel(PasswordStrengthScore(c.password))), Printable(c.label));
    }
}

// The bands run below 4, 4-5, 6-9, 10-15, 16-20, 21-30 and 31 up; each pair checks the last score
// of one band and the first of the next.
TEST(PasswordRules, BandEdgesAreExclusive) {
    const std::pair<int, const char16_t*> edges[] = {
        {3, u"Too simple."},      {4, u"Weak."},    {5, u"Weak."},    {6, u"Still too weak."},
        {9, u"Still too weak."},  {10, u"Medium."}, {15, u"Medium."}, {16, u"Getting better."},
        {20, u"Getting better."}, {21, u"Strong."}, {30, u"Strong."}, {31, u"Excellent."},
    };
    for (const auto& edge : edges)
        EXPECT_EQ(Printable(StrengthLabel(edge.first)), Printable(edge.second)) << edge.first;
}

// An empty expected message means no message is shown.
struct EntryCase {
    const char* what;
    const char16_t* password;
    const char16_t* confirmation;
    const char16_t* question;
    const char16_t* answer;
    bool enabled;
    const char16_t* match;
    const char16_t* answerMessage;
};

// The question needs 8 units or more but a short one gives no message, while a short answer does;
// the password has no minimum length and is compared case by case, so "Secret" and "secret"
// differ.
TEST(PasswordRules, SetupEntries) {
    const char16_t* q8 = u"12345678";
    const char16_t* a8 = u"abcdefgh";
    const EntryCase cases[] = {
        {"one-character password accepted", u"x", u"x", q8, a8, true, u"", u""},
        {"empty password matching", u"", u"", q8, a8, true, u"", u""},
        {"case differs", u"Secret", u"secret", q8, a8, false, u"Passwords do not match.", u""},
        {"confirmation longer", u"abc", u"abcd", q8, a8, false, u"Passwords do not match.", u""},
        {"question of 7", u"x", u"x", u"1234567", a8, false, u"", u""},
        {"empty question", u"x", u"x", u"", a8, false, u"", u""},
        {"answer of 7", u"x", u"x", q8, u"abcdefg", false, u"", u"Must be 8 characters or longer."},
        {"all wrong", u"a", u"b", u"", u"", false, u"Passwords do not match.", u"Must be 8 characters or longer."},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SetupEntryCheck check = CheckSetupEntries(c.password, c.confirmation, c.question, c.answer);
        EXPECT_EQ(check.confirmEnabled, c.enabled);
        EXPECT_EQ(Printable(check.matchMessage), Printable(c.match));
        EXPECT_EQ(Printable(check.answerMessage), Printable(c.answerMessage));
    }
}

}  // namespace
