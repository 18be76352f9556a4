#include "crypto/SecretText.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/Tiger.h"
#include "platform/Text.h"

namespace {

// Entries are cut exactly as the dialogs' edit controls cut them.
TEST(SecretTextTest, TruncatesAsAnEntryOfThatCapacity) {
    const struct {
        const char16_t* text;
        size_t capacity;
    } cases[] = {
        {u"", 64}, {u"short", 64}, {u"abcdefgh", 8}, {u"abcdefgh", 9}, {u"abcdefgh", 1}, {u"abcdefgh", 0},
    };
    for (const auto& c : cases) {
        SecretText secret;
        secret.Assign(c.text);
        secret.Truncate(c.capacity);
        EXPECT_EQ(secret.str(), platform::Truncated(c.text, c.capacity)) << "capacity " << c.capacity;
    }
}

// A cleared string keeps its buffer, and no unit of the old text is left in
// it, the part beyond its last length included.
TEST(SecretTextTest, ClearingLeavesNoUnitOfTheTextInTheBuffer) {
    std::u16string text;
    text.reserve(64);
    text = u"correct horse battery staple";
    text.resize(5);  // what a truncation leaves beyond the end
    const char16_t* buffer = text.data();
    SecureClear(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), buffer);
    text.resize(text.capacity());
    EXPECT_EQ(text.find_first_not_of(u'\0'), std::u16string::npos);
}

// A text too long for the reserved buffer is cut rather than moved, so
// that no copy of it is left behind where the buffer was.
TEST(SecretTextTest, NeverMovesItsBuffer) {
    SecretText secret;
    const char16_t* before = secret.str().data();
    secret.Assign(std::u16string(SecretText::kReservedUnits + 10, u'x'));
    EXPECT_EQ(secret.str().data(), before);
    EXPECT_EQ(secret.str().size(), secret.str().capacity());
}

// The hash keeps its last, partial block of input until it is finished;
// finishing must not leave the password's bytes in the context.
TEST(SecretTextTest, FinishedHashKeepsNoInput) {
    const char secret[] = "hunter2-hunter2";
    CTiger tiger;
    tiger.Update(secret, sizeof secret - 1);
    uint8_t digest[CTiger::kDigestBytes];
    tiger.Final(digest);
    const std::string context(reinterpret_cast<const char*>(&tiger), sizeof tiger);
    EXPECT_EQ(context.find("hunter2"), std::string::npos);
}

}  // namespace
