/*
 * Tests the functions that turn a job's snapshot into updates for the lines of the encryption and
 * decryption progress dialogs. Each line in an update is optional, and an empty optional means the
 * line is left as it is. A ProgressDisplayState passed by reference carries what earlier calls
 * showed (the warm-up, the current file, the highest total), so calls that share a state must come
 * in tick order, and each dialog needs its own state.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "engine/ProgressDisplay.h"
#include "platform/Text.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

constexpr uint64_t kStart = 132000000000000000ull;  // a file time in 2019
// A file time counts in units of 100 ns, so one second is ten million of them.
constexpr uint64_t kSecond = 10000000ull;
constexpr double kMiB = 1048576.0;

// Prints an empty optional as "<unchanged>" so that a line left alone can be compared as text.
std::string Text(const std::optional<std::u16string>& text) { return text ? Printable(*text) : "<unchanged>"; }

// A job one tick past its warm-up, with one second elapsed at `kStart + kSecond`.
ProgressSnapshot Running() {
    // At one second in, 1 MiB of a 4000 MiB file is done at 12.5%, so the expected figures are
    // 1.00 MB/s and 3999 s left.
    ProgressSnapshot job;
    job.status = u"Encrypting";
    job.currentFile = u"C:\\Docs\\a.txt";
    job.itemSource = u"C:\\Docs\\a.txt";
    job.itemDestination = u"C:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx";
    job.ramIndicator = u"Yes";
    job.currentSize = 4000 * 1048576u;
    job.fraction = 0.125;
    job.bytesDone = kMiB;
    job.itemCount = 1;
    job.startTime = kStart;
    return job;
}

ProgressDisplayState PastWarmUp() {
    // Fresh state makes the first call a warm-up tick; this value makes the first call behave as a
    // later tick.
    ProgressDisplayState state;
    state.warmUp = 2000;
    return state;
}

TEST(EncryptDisplayTest, FirstTickShowsOnlyTheStatus) {
    ProgressSnapshot job = Running();
    job.itemCount = 3;
    ProgressDisplayState state;
    const ProgressDisplayUpdate first = UpdateEncryptDisplay(job, state, kStart + kSecond);
    EXPECT_FALSE(first.endDialog);
    EXPECT_EQ(Text(first.source), "C:\\Docs\\a.txt");
    EXPECT_EQ(Text(first.destination), "C:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx");
    EXPECT_EQ(Text(first.operation), "Encrypting");
    EXPECT_EQ(Text(first.timeLeft), "");
    EXPECT_EQ(Text(first.count), "");
    EXPECT_EQ(Text(first.ramIndicator), "<unchanged>");

    // The same state is passed again, and the first call changed it, so this tick shows percent,
    // rate and count.
    const ProgressDisplayUpdate second = UpdateEncryptDisplay(job, state, kStart + kSecond);
    EXPECT_EQ(Text(second.operation), "Encrypting, 12.50% at 1.00 MB/s");
    EXPECT_EQ(Text(second.count), "1 of 3");
    EXPECT_EQ(Text(second.ramIndicator), "Yes");
}

TEST(EncryptDisplayTest, FinishedFlagEndsTheDialogAndShowsNothing) {
    ProgressSnapshot job = Running();
    job.finished = true;
    ProgressDisplayState state = PastWarmUp();
    // A finished job ends the dialog and sends no line at all.
    const ProgressDisplayUpdate update = UpdateEncryptDisplay(job, state, kStart + kSecond);
    EXPECT_TRUE(update.endDialog);
    EXPECT_EQ(Text(update.source), "<unchanged>");
    EXPECT_EQ(Text(update.operation), "<unchanged>");
}

TEST(EncryptDisplayTest, OperationAndTimeLines) {
    // The time left comes from the bytes still to do, not from the fraction: (4000 - 1) MiB at 1
    // MiB/s is 3999 s, shown as 01:06:39; 1 MiB left at 1.5 MiB/s is under a second and is cut to
    // 00:00:00.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double fraction;
        double bytesDone;
        uint64_t elapsed;
        uint32_t size;
        const char* operation;
        const char* time;
    } cases[] = {
        {"rate and hh:mm:ss", 0.125, kMiB, kSecond, 4000 * 1048576u, "Encrypting, 12.50% at 1.00 MB/s", "01:06:39"},
        {"under a second left", 0.5, 3 * kMiB, 2 * kSecond, 4 * 1048576u, "Encrypting, 50.00% at 1.50 MB/s",
         "00:00:00"},
        {"two decimals, seconds cut", 0.123456, 0.4 * kMiB, kSecond, 1048576u, "Encrypting, 12.35% at 0.40 MB/s",
         "00:00:01"},
        {"above 0.98 no rate, no time", 0.995, kMiB, kSecond, 1048576u, "Encrypting, 99.50%", ""},
        {"at 0.98 rate but no time", 0.98, kMiB, kSecond, 1048576u, "Encrypting, 98.00% at 1.00 MB/s", ""},
        {"nothing done yet", 0.5, 0, kSecond, 1048576u, "Processing in memory", "Estimating time until complete."},
        {"no time passed", 0.5, kMiB, 0, 1048576u, "Processing in memory", "Estimating time until complete."},
        {"done beyond the size", 0.5, 2 * kMiB, kSecond, 1048576u, "Encrypting, 50.00% at 2.00 MB/s",
         "Estimating time until complete."},
        {"nothing of the phase done", 0, kMiB, kSecond, 1048576u, "Encrypting, 0.00% at 1.00 MB/s", ""},
        {"rate too small to show a time", 0.5, 1e-300, kSecond, 4000 * 1048576u, "Encrypting, 50.00% at 0.00 MB/s",
         "Estimating time until complete."},
        {"figures that are no number", nan, nan, kSecond, 1048576u, "Processing in memory", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressSnapshot job = Running();
        job.fraction = c.fraction;
        job.bytesDone = c.bytesDone;
        job.currentSize = c.size;
        ProgressDisplayState state = PastWarmUp();
        const ProgressDisplayUpdate update = UpdateEncryptDisplay(job, state, kStart + c.elapsed);
        EXPECT_EQ(Text(update.operation), c.operation);
        EXPECT_EQ(Text(update.timeLeft), c.time);
    }
}

TEST(EncryptDisplayTest, LongPathsShowTheirEnd) {
    // A source of up to 65 units and a destination of up to 50 are shown whole; longer ones show
    // "..." and their last 62 or 47 units, e.g. 66 units become 3 + 62.
    const std::string tail62(62, 't'), tail47(47, 'd');
    const struct {
        std::string source;
        std::string destination;
        std::string shownSource;
        std::string shownDestination;
    } cases[] = {
        {std::string(65, 's'), std::string(50, 'd'), std::string(65, 's'), std::string(50, 'd')},
        {"ab" + std::string(2, 'x') + tail62, "a" + std::string(3, 'x') + tail47, "..." + tail62, "..." + tail47},
        {std::string(200, 'y') + tail62, std::string(200, 'y') + tail47, "..." + tail62, "..." + tail47},
        // The texts are first cut to the capacity of their fields: 279 and 259 units.
        {std::string(279 - 62, 'y') + tail62 + std::string(21, 'z'), std::string(259 - 47, 'y') + tail47 + "zz",
         "..." + tail62, "..." + tail47},
    };
    for (const auto& c : cases) {
        ProgressSnapshot job = Running();
        job.currentFile = platform::FromUtf8(c.source);
        job.itemDestination = platform::FromUtf8(c.destination);
        ProgressDisplayState state = PastWarmUp();
        // The trailing z's are lost when the text is cut to its field's capacity, so the end shown
        // is the tail before them.
        const ProgressDisplayUpdate update = UpdateEncryptDisplay(job, state, kStart);
        EXPECT_EQ(Text(update.source), c.shownSource) << c.source.size() << " units";
        EXPECT_EQ(Text(update.destination), c.shownDestination) << c.destination.size() << " units";
    }
}

TEST(EncryptDisplayTest, SizeIsAppendedOncePerFileOnceARateIsKnown) {
    ProgressSnapshot job = Running();
    // 4095 bytes divided by 1024 and cut down gives "3 KB".
    job.currentSize = 3 * 1024 + 1023;
    job.bytesDone = 0;
    ProgressDisplayState state = PastWarmUp();

    ProgressDisplayUpdate update = UpdateEncryptDisplay(job, state, kStart + kSecond);
    EXPECT_EQ(Text(update.source), "C:\\Docs\\a.txt") << "no rate yet: the size waits";

    job.bytesDone = 1024;
    update = UpdateEncryptDisplay(job, state, kStart + kSecond);
    EXPECT_EQ(Text(update.source), "C:\\Docs\\a.txt (3 KB)");
    // The same file at a later tick sends neither path line again.
    update = UpdateEncryptDisplay(job, state, kStart + 2 * kSecond);
    EXPECT_EQ(Text(update.source), "<unchanged>");
    EXPECT_EQ(Text(update.destination), "<unchanged>");

    job.currentFile = u"C:\\Docs\\b.txt";
    job.currentSize = 0;
    // A new file sends both path lines again, and since a rate is already known its size is added
    // at once, even when it is 0.
    update = UpdateEncryptDisplay(job, state, kStart + 3 * kSecond);
    EXPECT_EQ(Text(update.source), "C:\\Docs\\b.txt (0 KB)");
    EXPECT_EQ(Text(update.destination), "C:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx");
}

TEST(EncryptDisplayTest, CountLine) {
    const struct {
        uint32_t index, count;
        const char* line;
    } cases[] = {{0, 1, ""}, {1, 3, "2 of 3"}, {2, 3, "3 of 3"}, {0, 0, ""}};
    for (const auto& c : cases) {
        ProgressSnapshot job = Running();
        job.currentIndex = c.index;
        job.itemCount = c.count;
        ProgressDisplayState encrypt = PastWarmUp(), decrypt;
        EXPECT_EQ(Text(UpdateEncryptDisplay(job, encrypt, kStart + kSecond).count), c.line);
        // A fresh state on the decryption side shows the count line already in its warm-up tick.
        EXPECT_EQ(Text(UpdateDecryptDisplay(job, decrypt, kStart + kSecond).count), c.line) << "also while warming up";
    }
}

// The current file carries the plain name in brackets, while the source line shows itemSource.
ProgressSnapshot Decrypting() {
    ProgressSnapshot job = Running();
    job.status = u"Decrypting File";
    job.currentFile = u"C:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx (a.txt)";
    job.itemSource = u"C:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx";
    job.itemDestination = u"C:\\Docs\\a.txt";
    return job;
}

TEST(DecryptDisplayTest, WarmUpThenRateAndTimeWithoutLeadingZeroHours) {
    ProgressSnapshot job = Decrypting();
    ProgressDisplayState state;
    const ProgressDisplayUpdate first = UpdateDecryptDisplay(job, state, kStart + kSecond);
    EXPECT_EQ(Text(first.source), "C:\\Docs\\e1F92b95793C3a3A500Ba54E.vxx");
    EXPECT_EQ(Text(first.destination), "C:\\Docs\\a.txt");
    EXPECT_EQ(Text(first.operation), "Collecting information...");
    EXPECT_EQ(Text(first.timeLeft), "");
    EXPECT_EQ(Text(first.ramIndicator), "<unchanged>");

    const ProgressDisplayUpdate second = UpdateDecryptDisplay(job, state, kStart + kSecond);
    EXPECT_EQ(Text(second.source), "<unchanged>");
    EXPECT_EQ(Text(second.operation), "Decrypting, 12.50% at 1.00 MB/s");
    // The decryption's time drops the leading zero of the hours: 3999 s shows as 1:06:39.
    EXPECT_EQ(Text(second.timeLeft), "1:06:39");
    EXPECT_FALSE(second.endDialog);
}

TEST(DecryptDisplayTest, OperationAndTimeLines) {
    // 1 MiB in 2 s is 0.5 MB/s, so 3999 MiB left take 7998 s, shown as 2:13:18; the percentage
    // always comes from the fraction, and a rate of 0.00 or more bytes done than the size leave
    // the time empty.
    const struct {
        const char* what;
        double bytesDone;
        uint64_t elapsed;
        const char* operation;
        const char* time;
    } cases[] = {
        {"half a megabyte a second", kMiB, 2 * kSecond, "Decrypting, 12.50% at 0.50 MB/s", "2:13:18"},
        {"nothing done yet", 0, kSecond, "Decrypting, 12.50% at 0.00 MB/s", ""},
        {"no time passed", kMiB, 0, "Decrypting, 12.50% at 0.00 MB/s", ""},
        {"done beyond the size", 5000 * kMiB, kSecond, "Decrypting, 12.50% at 5000.00 MB/s", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressSnapshot job = Decrypting();
        job.bytesDone = c.bytesDone;
        ProgressDisplayState state = PastWarmUp();
        const ProgressDisplayUpdate update = UpdateDecryptDisplay(job, state, kStart + c.elapsed);
        EXPECT_EQ(Text(update.operation), c.operation);
        EXPECT_EQ(Text(update.timeLeft), c.time);
    }
}

TEST(DecryptDisplayTest, PathsAreShownWholeWhenTheShortenedTextChanges) {
    const std::string folder(100, 'f');
    ProgressSnapshot job = Decrypting();
    job.currentFile = platform::FromUtf8(folder + "\\a.vxx (" + std::string(50, 'n') + ")");
    job.itemSource = platform::FromUtf8(folder + "\\a.vxx");
    ProgressDisplayState state = PastWarmUp();
    // Unlike the encryption's lines, the 106-unit source is shown whole.
    ProgressDisplayUpdate update = UpdateDecryptDisplay(job, state, kStart + kSecond);
    EXPECT_EQ(Text(update.source), folder + "\\a.vxx");
    EXPECT_EQ(Text(update.destination), "C:\\Docs\\a.txt");

    // Only the last 52 units tell files apart, and the line shows the item's source, not that text.
    job.currentFile = platform::FromUtf8("other" + folder + "\\a.vxx (" + std::string(50, 'n') + ")");
    EXPECT_EQ(Text(UpdateDecryptDisplay(job, state, kStart + kSecond).source), "<unchanged>");
    job.currentFile = u"C:\\Docs\\b.vxx (b.txt)";
    // A different file sends the source again, and it is still the item's source, not the new
    // current file.
    EXPECT_EQ(Text(UpdateDecryptDisplay(job, state, kStart + kSecond).source), folder + "\\a.vxx");
}

TEST(CommandTotalTest, BytesOfTotalUseTheTotalsUnit) {
    // The unit is chosen by the total and also used for the done part, with one decimal: 12897484
    // / 1048576 gives 12.3 MB; totals under 1024 stay in plain bytes.
    const struct {
        uint64_t done, total;
        const char* text;
    } cases[] = {
        {12897484, 41943040, "12.3 MB of 40.0 MB"},
        {0, 41943040, "0.0 MB of 40.0 MB"},
        {512, 1536, "0.5 KB of 1.5 KB"},
        {100, 900, "100 bytes of 900 bytes"},
        {0, 0, "0 bytes of 0 bytes"},
        {1073741824, 5368709120, "1.0 GB of 5.0 GB"},
        {41943040, 41943040, "40.0 MB of 40.0 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(BytesOfTotal(c.done, c.total)), c.text);
}

// Both jobs show the whole command's bytes: the items before the current
// one and the share of it done, never going back within an item (the
// encryption's writing phase starts its fraction at 0 again).
TEST(CommandTotalTest, TotalLineAddsTheItemsShareAndNeverGoesBack) {
    const struct {
        uint32_t index;
        double fraction;
        const char* text;
    } ticks[] = {
        {0, 0.0, "0.0 MB of 40.0 MB"},   {0, 0.5, "5.0 MB of 40.0 MB"},  {0, 1.0, "10.0 MB of 40.0 MB"},
        {0, 0.25, "10.0 MB of 40.0 MB"}, {1, 0.0, "10.0 MB of 40.0 MB"}, {1, 0.5, "25.0 MB of 40.0 MB"},
        {2, 2.0, "40.0 MB of 40.0 MB"},
    };
    const uint64_t sizes[] = {10 << 20, 30 << 20, 0};
    for (const bool encrypt : {true, false}) {
        // One state serves every tick of a job in order, since it keeps the highest total shown;
        // each job kind starts a fresh state.
        ProgressDisplayState state = PastWarmUp();
        for (const auto& t : ticks) {
            ProgressSnapshot job = Running();
            job.itemCount = 3;
            job.currentIndex = t.index;
            job.fraction = t.fraction;
            job.totalBytes = 40 << 20;
            job.bytesBefore = 0;
            // The bytes of the items before the current one, as the job would report them.
            for (uint32_t i = 0; i < t.index; ++i) job.bytesBefore += sizes[i];
            job.itemBytes = sizes[t.index];
            const ProgressDisplayUpdate update = encrypt ? UpdateEncryptDisplay(job, state, kStart + kSecond)
                                                         : UpdateDecryptDisplay(job, state, kStart + kSecond);
            EXPECT_EQ(Text(update.total), t.text)
                << (encrypt ? "encryption" : "decryption") << ", item " << t.index << " at " << t.fraction;
        }
    }
    ProgressSnapshot single = Running();
    // With one item and no count set, the command's total line stays empty.
    single.totalBytes = single.itemBytes = 10 << 20;
    ProgressDisplayState state = PastWarmUp();
    EXPECT_EQ(Text(UpdateEncryptDisplay(single, state, kStart + kSecond).total), "") << "one file has its own line";
}

TEST(CommandTotalTest, CancelIsNotOfferedWhileTheJobHoldsItBack) {
    for (const bool held : {false, true}) {
        ProgressSnapshot job = Running();
        job.cancelHeld = held;
        // `later` is shared by both jobs here, and cancel follows cancelHeld in the warm-up tick
        // as well as after it.
        ProgressDisplayState first, later = PastWarmUp();
        EXPECT_EQ(UpdateEncryptDisplay(job, first, kStart + kSecond).cancelOffered, !held) << "while warming up";
        EXPECT_EQ(UpdateEncryptDisplay(job, later, kStart + kSecond).cancelOffered, !held);
        EXPECT_EQ(UpdateDecryptDisplay(job, later, kStart + kSecond).cancelOffered, !held);
    }
}

}  // namespace
