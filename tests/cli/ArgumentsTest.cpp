/*
 * Tests ParseArguments by feeding it space-split command lines. The tests cover accepted commands
 * with options placed anywhere, numeric volume figures, refusals whose error text must contain a
 * given phrase, and a help text that lists every exit code.
 */
#include <gtest/gtest.h>

#include "cli/Arguments.h"

namespace {

// Splits only on single spaces and drops empty words, so "" yields no words at all and "--drive=
// status" keeps "--drive=" as one word. Quoting is not supported.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

struct GoodCase {
    const char* line;
    Command command;
    // The number of positional paths the parse is expected to keep.
    size_t paths;
};

TEST(ArgumentsTest, AcceptsEachCommandWithItsOptionsInAnyPlace) {
    const GoodCase cases[] = {
        {"status", Command::kStatus, 0},
        {"--drive /mnt/stick status", Command::kStatus, 0},
        {"status --drive=/mnt/stick", Command::kStatus, 0},
        {"ls", Command::kList, 0},
        {"ls Photos", Command::kList, 1},
        {"encrypt a b c", Command::kEncrypt, 3},
        {"decrypt a --to /tmp/out", Command::kDecrypt, 1},
        {"decrypt --yes a b", Command::kDecrypt, 2},
        {"passwd --recovery --password-stdin", Command::kPasswd, 0},
        {"verify", Command::kVerify, 0},
        {"init --install Vaultkeep.exe --password-stdin", Command::kInit, 0},
        {"encrypt -- --odd-name", Command::kEncrypt, 1},
        {"mount /mnt/vault", Command::kMount, 1},
        {"mount --plain-new /mnt/vault", Command::kMount, 1},
        {"help", Command::kHelp, 0},
        {"--help", Command::kHelp, 0},
        {"--version", Command::kVersion, 0},
        {"ls --help", Command::kHelp, 0},
    };
    for (const GoodCase& c : cases) {
        Arguments args;
        std::string error;
        // ASSERT stops the whole test at the first line that fails to parse, with the parser's
        // error attached.
        ASSERT_TRUE(ParseArguments(Words(c.line), &args, &error)) << c.line << ": " << error;
        EXPECT_EQ(c.command, args.command) << c.line;
        EXPECT_EQ(c.paths, args.paths.size()) << c.line;
    }
}

TEST(ArgumentsTest, TakesTheVolumeFiguresInTheFormsWindowsShows) {
    Arguments args;
    std::string error;
    // The serial is accepted with a dash and in lower case. 4294967295 is the largest 32-bit
    // cluster count and is accepted in the --clusters=value form.
    ASSERT_TRUE(ParseArguments(Words("status --volume-serial 1234-abcd --sectors-per-cluster 8 --clusters=4294967295"),
                               &args, &error))
        << error;
    EXPECT_EQ(0x1234ABCDu, *args.volumeSerial);
    EXPECT_EQ(8u, *args.sectorsPerCluster);
    EXPECT_EQ(0xFFFFFFFFu, *args.clusters);
    // The same args object is reused. The earlier sectorsPerCluster of 8 must come back unset, so
    // each parse resets the figures.
    ASSERT_TRUE(ParseArguments(Words("status --volume-serial 0000BEEF"), &args, &error)) << error;
    EXPECT_EQ(0xBEEFu, *args.volumeSerial);
    EXPECT_FALSE(args.sectorsPerCluster.has_value()) << "a figure not given stays unset";
    // The serial is printed as upper-case hex, zero-padded to eight digits and split four and
    // four.
    EXPECT_EQ("1234-ABCD", VolumeSerialText(0x1234ABCD));
    EXPECT_EQ("0000-BEEF", VolumeSerialText(0xBEEF));
}

struct BadCase {
    const char* line;
    // A phrase that must appear somewhere in the error text, not the full message.
    const char* errorPart;
};

TEST(ArgumentsTest, RefusesWhatCannotBeRunWithAReason) {
    const BadCase cases[] = {
        {"", "no command"},
        {"frobnicate", "unknown command"},
        {"status --frob", "unknown option"},
        {"encrypt", "at least one path"},
        {"decrypt --to", "needs a value"},
        {"ls a b", "at most one"},
        {"status extra", "takes no paths"},
        {"verify x", "takes no paths"},
        {"encrypt a --to b", "--to belongs to decrypt"},
        {"status --recovery", "--recovery belongs to passwd"},
        {"ls --install Vaultkeep.exe", "--install belongs to init"},
        {"init extra", "takes no paths"},
        {"mount", "mount needs one folder"},
        {"mount a b", "mount needs one folder"},
        {"ls --plain-new", "--plain-new belongs to mount"},
        {"status --password secret", "never taken from the command line"},
        {"status -p secret", "never taken from the command line"},
        {"status --password=secret", "never taken from the command line"},
        {"status --volume-serial 12345ABCDE", "--volume-serial"},
        {"status --volume-serial 12G4", "--volume-serial"},
        {"status --sectors-per-cluster 6", "power of two"},
        {"status --sectors-per-cluster 0", "power of two"},
        {"status --clusters 0", "--clusters"},
        {"status --clusters 4294967296", "--clusters"},
        {"status --clusters -5", "--clusters"},
        {"status --yes=1", "takes no value"},
        {"--drive= status", "needs a folder"},
    };
    for (const BadCase& c : cases) {
        Arguments args;
        std::string error;
        // Both checks run for every case, so one bad line does not hide the results of the others.
        EXPECT_FALSE(ParseArguments(Words(c.line), &args, &error)) << "accepted: " << c.line;
        EXPECT_NE(std::string::npos, error.find(c.errorPart)) << c.line << " gave: " << error;
    }
}

TEST(ArgumentsTest, HelpDocumentsEveryExitCode) {
    const std::string help = HelpText();
    // Each code from 0 to 6 must appear, indented two spaces and followed by two spaces, in the
    // help text.
    for (const char* line : {"  0  success", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  "})
        EXPECT_NE(std::string::npos, help.find(line)) << line;
}

}  // namespace
