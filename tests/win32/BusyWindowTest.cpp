// The start-up busy window: it appears on its own thread, animates its
// text, and goes away when told to, whether or not it had appeared yet.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/BusyWindow.h"
#include "res/resource.h"
#include "tests/support/ScriptedPrompt.h"
#include "win/Dialog.h"

namespace {

// Waits for a condition while this thread's messages keep flowing.
template <typename Condition>
bool WaitFor(Condition condition) {
    // Runs up to 500 rounds of 10 ms, about five seconds in all, dispatching this thread's queued
    // messages between checks.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    // A last check after the loop catches a condition that became true during the final sleep.
    return condition();
}

TEST(BusyText, DotsCountZeroToThree) {
    // Zero dots gives the bare text and three gives three; the animation test below waits for the
    // two-dot step.
    EXPECT_EQ(Printable(BusyText(0)), "Enumerating drives");
    EXPECT_EQ(Printable(BusyText(3)), "Enumerating drives...");
}

TEST(BusyWindow, ShowsAnimatesAndClosesWhenAsked) {
    BusyRecord record;
    StartBusyWindow(record);
    HANDLE thread = nullptr;
    // Duplicates the handle first, so the test can still wait on the thread after CloseBusyWindow
    // has cleared record.thread.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), record.thread.load(), GetCurrentProcess(), &thread, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    ASSERT_TRUE(WaitFor([&] { return record.window.load() != nullptr; })) << "the busy window never appeared";
    HWND window = record.window;
    EXPECT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(window, IDC_BUSY_TEXT)) == u"Enumerating drives.."; }))
        << "the text did not animate";

    // Once closed, the thread must end with exit code 1 and clear both fields of the record.
    CloseBusyWindow(record);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the busy thread did not end";
    DWORD result = 0;
    GetExitCodeThread(thread, &result);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(record.window.load(), nullptr);
    EXPECT_EQ(record.thread.load(), nullptr);
    CloseHandle(thread);
}

TEST(BusyWindow, ClosedBeforeItAppearsEndsByItself) {
    BusyRecord record;
    StartBusyWindow(record);
    HANDLE thread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), record.thread.load(), GetCurrentProcess(), &thread, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    // Closed right after starting, possibly before the window exists. The thread must still end
    // within five seconds and clear the record.
    CloseBusyWindow(record);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the busy thread did not end";
    EXPECT_EQ(record.window.load(), nullptr);
    EXPECT_EQ(record.thread.load(), nullptr);
    CloseHandle(thread);
}

}  // namespace
