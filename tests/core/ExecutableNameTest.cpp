// Which names the Open command asks about before it lets the shell run them.
#include <gtest/gtest.h>

#include <ostream>

#include "rules/ExecutableName.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// A PATHEXT value in the system's form, used by the cases that match names against it.
constexpr char16_t kWindowsPathExt[] = u".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC";

struct NameCase {
    const char16_t* name;
    const char16_t* pathExt;
    bool runsCode;
};

// Lets gtest print a failing case by its file name.
std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << Printable(c.name); }

class ExecutableName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExecutableName, IsKnownByItsLastExtension) {
    // The answer depends only on the final extension of the last path part, matched whole and in
    // any letter case. "report.exe.txt" ends in .txt, "archive.exel" in .exel, and
    // "E:\setup.exe\readme" has no extension in its last part.
    EXPECT_EQ(IsExecutableName(GetParam().name, GetParam().pathExt), GetParam().runsCode);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExecutableName,
    ::testing::Values(
        NameCase{u"setup.exe", kWindowsPathExt, true}, NameCase{u"SETUP.EXE", kWindowsPathExt, true},
        NameCase{u"E:\\Tools\\run.CmD", kWindowsPathExt, true},
        // The fixed list stands even where PATHEXT is empty or trimmed.
        NameCase{u"setup.exe", u"", false}, NameCase{u"Invoice.lnk", u"", true}, NameCase{u"site.url", u"", true},
        NameCase{u"page.hta", u"", true}, NameCase{u"script.js", u"", true}, NameCase{u"install.msi", u"", true},
        NameCase{u"tool.ps1", u"", true}, NameCase{u"saver.scr", u"", true}, NameCase{u"old.pif", u"", true},
        NameCase{u"panel.cpl", u"", true}, NameCase{u"shell.scf", u"", true}, NameCase{u"doc.wsf", u"", true},
        // The system drops trailing dots and spaces when it opens the file.
        NameCase{u"setup.exe. .", kWindowsPathExt, true}, NameCase{u"custom.vkrun", u".EXE; .VKRUN ;;", true},
        NameCase{u"report.txt", kWindowsPathExt, false}, NameCase{u"report.exe.txt", kWindowsPathExt, false},
        NameCase{u"archive.exel", kWindowsPathExt, false}, NameCase{u"exe", kWindowsPathExt, false},
        NameCase{u"E:\\setup.exe\\readme", kWindowsPathExt, false}));

TEST(ExecutableName, BidirectionalControlsAreFoundAndShownAsTheyAre) {
    const std::u16string reversed = u"report\u202Etxt.exe";
    // U+202E and U+2066 are Unicode bidirectional controls; accented letters such as U+00E9 are
    // not.
    EXPECT_TRUE(HasBidiControl(reversed));
    EXPECT_TRUE(HasBidiControl(u"a\u2066b"));
    EXPECT_FALSE(HasBidiControl(u"r\u00e9sum\u00e9.txt"));
    // The control keeps its place and prints as "?", so the name reads in stored order and visibly
    // ends in .exe. A line break is printed the same way.
    EXPECT_EQ(Printable(ShownName(reversed)), "report?txt.exe");
    EXPECT_EQ(Printable(ShownName(u"line\nbreak.txt")), "line?break.txt");
}

}  // namespace
