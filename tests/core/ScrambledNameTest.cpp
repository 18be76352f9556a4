/*
 * Checks ScrambledFileName and ScrambleDestination. ScrambledFileName maps a file name, ignoring
 * letter case, to 24 hex digits followed by .vxx. ScrambleDestination swaps only the last part of
 * a work item's destination for that name when its option is on. The fixture opens a vault first.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ScrambledName.h"
#include "engine/WorkItems.h"
#include "platform/Text.h"
#include "tests/core/VaultFixture.h"

namespace {

using platform::Path;

TEST(ScrambledFileNameTest, WorkedExampleAndLetterCase) {
    // A fixed worked example, so any change to the mapping shows up here.
    EXPECT_EQ(Printable(ScrambledFileName(u"a.txt")), "e1F92b95793C3a3A500Ba54E.vxx");
    EXPECT_EQ(ScrambledFileName(u"A.TXT"), ScrambledFileName(u"a.txt"));

    const std::u16string report = ScrambledFileName(u"Report.doc");
    EXPECT_EQ(ScrambledFileName(u"report.doc"), report);
    EXPECT_EQ(ScrambledFileName(u"REPORT.DOC"), report);
    EXPECT_NE(ScrambledFileName(u"Report.doc.vxx"), report) << "an extension already there is hashed with the rest";
}

// Digits come in pairs, one pair per byte. Letters in even-numbered bytes are lowercase and
// letters in odd-numbered bytes are uppercase; for example, digits 2 and 3 form byte 1, so they
// use A to F.
TEST(ScrambledFileNameTest, DigitCaseAlternatesByByteNotByDigit) {
    bool evenLetter = false, oddLetter = false;
    for (int i = 0; i < 64; ++i) {
        const std::string name = Printable(ScrambledFileName(platform::FromUtf8("file" + std::to_string(i) + ".txt")));
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), 28u);
        EXPECT_EQ(name.substr(24), ".vxx");
        for (size_t digit = 0; digit < 24; ++digit) {
            const char c = name[digit];
            const bool evenByte = (digit / 2) % 2 == 0;
            ASSERT_TRUE((c >= '0' && c <= '9') || (evenByte ? (c >= 'a' && c <= 'f') : (c >= 'A' && c <= 'F')))
                << "digit " << digit;
            if (c > '9') (evenByte ? evenLetter : oddLetter) = true;
        }
    }
    // Across 64 names, letters turned up in both kinds of byte, so the case rule above was
    // actually exercised and did not pass on digits alone.
    EXPECT_TRUE(evenLetter && oddLetter);
}

class ScrambleDestinationTest : public VaultFixture {
protected:
    void SetUp() override {
        VaultFixture::SetUp();
        SetUpVault(u"Secret pw", u"Fido");  // a new vault scrambles names
    }

    // Builds an item whose source and destination are the same, scrambles it, and checks that only
    // the destination changed: the source and the stored name Report.doc stay as they were.
    static Path Scrambled(const Path& destination, bool scrambleNames = true) {
        EncryptWorkItem item = MakeEncryptWorkItem(false, destination, destination, u"Report.doc");
        ScrambleDestination(item, scrambleNames);
        EXPECT_EQ(item.source, destination);
        EXPECT_EQ(Printable(item.name), "Report.doc");
        return item.destination;
    }
};

TEST_F(ScrambleDestinationTest, ReplacesOnlyTheFileName) {
    const Path folder = drive / u"x" + platform::kPathSeparator;
    const std::u16string hex = ScrambledFileName(u"Report.doc");
    EXPECT_EQ(Printable(Scrambled(folder + u"Report.doc")), Printable(folder + hex));
    EXPECT_EQ(Scrambled(folder + u"REPORT.DOC"), folder + hex);
    // Even where the platform separator is different, a backslash still marks where the folder
    // ends.
    EXPECT_EQ(Scrambled(drive / u"sub\\Report.doc"), drive / u"sub\\" + hex) << "a backslash ends the folder too";
}

// A 250-unit folder comes back unshortened, with only the name after it replaced.
TEST_F(ScrambleDestinationTest, KeepsALongFolderWhole) {
    const Path folder = drive / std::u16string(250, u'f') + platform::kPathSeparator;
    const Path result = Scrambled(folder + u"a.txt");
    EXPECT_EQ(Printable(result), Printable(folder + u"e1F92b95793C3a3A500Ba54E.vxx"));
}

// The option passed in decides on its own.
TEST_F(ScrambleDestinationTest, FollowsTheOptionItIsGiven) {
    const Path destination = drive / u"Report.doc";
    EXPECT_EQ(Scrambled(destination, false), destination);
    EXPECT_EQ(Scrambled(destination, true), drive / ScrambledFileName(u"Report.doc"));
}

}  // namespace
