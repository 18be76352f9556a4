#include <gtest/gtest.h>

#include "cli/ProgressBar.h"

namespace {

TEST(ProgressLineTest, FitsTheTerminalAndKeepsTheEndOfLongNames) {
    EXPECT_EQ("Encrypting 2/5 [##########----------]  50% a.txt",
              ProgressLine("Encrypting", 2, 5, 0.5, "a.txt", 80));
    EXPECT_EQ("Decrypting 1/1 [####################] 100% ", ProgressLine("Decrypting", 1, 1, 1.7, "", 80))
        << "a fraction above 1 is shown as done";
    const std::string line = ProgressLine("Encrypting", 1, 1, 0, "/media/stick/Photos/2024/holiday.jpg", 60);
    EXPECT_EQ(59u, line.size());
    EXPECT_EQ("...4/holiday.jpg", line.substr(line.size() - 16)) << "the end of the name is kept";
    EXPECT_EQ(9u, ProgressLine("Encrypting", 1, 1, 0, "x", 10).size()) << "a narrow terminal cuts the bar";
    const std::string utf8 = ProgressLine("Encrypting", 1, 1, 0, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 49);
    const size_t dots = utf8.find("...");
    ASSERT_NE(std::string::npos, dots) << utf8;
    EXPECT_NE(0x80, static_cast<unsigned char>(utf8[dots + 3]) & 0xC0) << "cut inside a character: " << utf8;
}

}  // namespace
