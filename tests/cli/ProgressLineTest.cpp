/*
 * Checks the one-line progress display. ProgressLine lays out the verb, the count, a 20-cell bar,
 * the percentage, optional rate text and the file name within a terminal width. OverallProgress
 * turns each file's fraction into a share of the whole command that never goes back. RateText
 * formats throughput and time left.
 */
#include <gtest/gtest.h>

#include "cli/ProgressBar.h"

namespace {

TEST(ProgressLineTest, FitsTheTerminalAndKeepsTheEndOfLongNames) {
    // A 20-cell bar at 0.5 shows ten '#' and ten '-'.
    EXPECT_EQ("Encrypting 2/5 [##########----------]  50% a.txt", ProgressLine("Encrypting", 2, 5, 0.5, "a.txt", 80));
    EXPECT_EQ("Decrypting 1/1 [####################] 100% ", ProgressLine("Decrypting", 1, 1, 1.7, "", 80))
        << "a fraction above 1 is shown as done";
    const std::string line = ProgressLine("Encrypting", 1, 1, 0, "/media/stick/Photos/2024/holiday.jpg", 60);
    // The line stays one character under the width, so width 60 gives 59 characters and the name
    // loses its front to "...".
    EXPECT_EQ(59u, line.size());
    EXPECT_EQ("...4/holiday.jpg", line.substr(line.size() - 16)) << "the end of the name is kept";
    EXPECT_EQ(9u, ProgressLine("Encrypting", 1, 1, 0, "x", 10).size()) << "a narrow terminal cuts the bar";
    const std::string utf8 = ProgressLine("Encrypting", 1, 1, 0, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 49);
    const size_t dots = utf8.find("...");
    ASSERT_NE(std::string::npos, dots) << utf8;
    // The byte after the dots must not be a UTF-8 continuation byte (top bits 10), so the cut
    // falls between the two-byte characters.
    EXPECT_NE(0x80, static_cast<unsigned char>(utf8[dots + 3]) & 0xC0) << "cut inside a character: " << utf8;
}

TEST(ProgressLineTest, TheWholeCommandsShareOnlyMovesForward) {
    // Three files; each reports its phases from zero again, as the jobs do
    // (enciphering, then writing), and the last is empty.
    OverallProgress overall({1000, 3000, 0});
    const struct {
        uint32_t index;
        double fraction;
    } reports[] = {{0, 0.5}, {0, 0.93}, {0, 0.0}, {0, 0.4}, {1, 0.0}, {1, 0.7}, {1, 0.2}, {1, 1.0}, {2, 0.0}, {2, 1.0}};
    double before = 0;
    for (const auto& r : reports) {
        const double share = overall.Advance(r.index, r.fraction);
        EXPECT_GE(share, before) << "file " << r.index << " at " << r.fraction;
        before = share;
    }
    EXPECT_DOUBLE_EQ(before, 1.0);
    // Each file here weighs its size plus one: 1001 + 3001 = 4002, with file 0 done (1001) and
    // file 1 half done (1500.5).
    EXPECT_NEAR(OverallProgress({1000, 3000}).Advance(1, 0.5), (1001 + 1500.5) / 4002.0, 1e-9);
    EXPECT_EQ("Decrypting 1/2 [##########----------]  50% 2.0 MB/s, 0:01 left a.txt",
              ProgressLine("Decrypting", 1, 2, 0.5, "a.txt", 80, RateText(2000000, 4000000, 1.0)));
    EXPECT_EQ("", RateText(0, 100, 3.0)) << "no rate before anything is done";
}

}  // namespace
