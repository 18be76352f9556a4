// The Win32 kit's own promises: the quit rule every message loop follows, the
// UI thread's mailbox, the window binding and the handle owner.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

#include "win/BaseWindow.h"
#include "win/MessagePump.h"
#include "win/Thread.h"
#include "win/UiMailbox.h"
#include "win/Win32Handles.h"

namespace {

// Takes a quit left in the queue, so that one test's quit does not end the next.
bool TakeQuit(int* code) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    *code = static_cast<int>(message.wParam);
    return true;
}

// Counts the messages it is posted, and leaves a quit among them.
class Counter : public BaseWindow<Counter> {
public:
    static constexpr UINT kCount = WM_APP + 1;

    HWND Create() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &Counter::WindowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"KitTestCounter";
            return RegisterClassExW(&windowClass) != 0;
        }();
        if (!registered) return nullptr;
        return CreateBound(0, L"KitTestCounter", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr));
    }

    int counted = 0;
    bool finalSeen = false;

private:
    friend class BaseWindow<Counter>;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kCount) {
            ++counted;
            return 0;
        }
        return DefWindowProcW(hwnd(), message, wParam, lParam);
    }
    void OnFinalMessage() { finalSeen = true; }
};

TEST(MessagePump, AnInnerPumpStopsAtAQuitAndLeavesItForTheOuterLoop) {
    Counter counter;
    ASSERT_NE(counter.Create(), nullptr);
    // A quit posted as a message, in its place in the queue (PostQuitMessage's
    // would only come once the queue is empty).
    PostMessageW(counter.hwnd(), Counter::kCount, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 7, 0);
    PostMessageW(counter.hwnd(), Counter::kCount, 0, 0);

    EXPECT_FALSE(PumpWaitingMessages()) << "the quit was not reported";
    EXPECT_EQ(counter.counted, 1) << "the pump went on serving after the quit";
    // The outer loop serves what is left and ends with the quit's code.
    EXPECT_EQ(RunMessageLoop(nullptr), 7);
    EXPECT_EQ(counter.counted, 2);
    DestroyWindow(counter.hwnd());
}

TEST(MessagePump, AWaitServesMessagesAndPostsAQuitAgainOnlyWhenItEnds) {
    Counter counter;
    ASSERT_NE(counter.Create(), nullptr);
    const HWND window = counter.hwnd();
    // The thread waited for needs this thread meanwhile, after a quit came.
    const KernelHandle worker = StartThread([window] {
        PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 3, 0);
        SendMessageW(window, Counter::kCount, 0, 0);
        PostMessageW(window, Counter::kCount, 0, 0);
        return DWORD{0};
    });
    ASSERT_TRUE(worker);
    EXPECT_TRUE(WaitServingMessages(worker.get()));
    EXPECT_GE(counter.counted, 1) << "the sent message was not served during the wait";
    int code = 0;
    EXPECT_TRUE(TakeQuit(&code)) << "the quit that came during the wait was lost";
    EXPECT_EQ(code, 3);
    PumpWaitingMessages();
    EXPECT_EQ(counter.counted, 2);
    DestroyWindow(window);
}

TEST(BaseWindow, MessagesReachTheObjectUntilTheWindowIsGone) {
    Counter counter;
    const HWND window = counter.Create();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Counter::FromHandle(window), &counter);
    SendMessageW(window, Counter::kCount, 0, 0);
    EXPECT_EQ(counter.counted, 1);
    DestroyWindow(window);
    EXPECT_TRUE(counter.finalSeen);
    EXPECT_EQ(counter.hwnd(), nullptr);
    // Another class's window is no counter, whatever its user data holds.
    const HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(other, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&counter));
    EXPECT_EQ(Counter::FromHandle(other), nullptr);
    DestroyWindow(other);
}

TEST(BaseWindow, AWindowOfTheClassWithoutItsObjectIsNotMade) {
    Counter counter;
    ASSERT_NE(counter.Create(), nullptr);
    EXPECT_EQ(CreateWindowExW(0, L"KitTestCounter", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr),
              nullptr);
    DestroyWindow(counter.hwnd());
}

class Mailbox : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = counter_.Create();
        ASSERT_NE(owner_, nullptr);
        ASSERT_TRUE(mailbox_.Open(owner_));
    }
    void TearDown() override {
        mailbox_.Close();
        DestroyWindow(owner_);
    }

    // Runs `body` on a worker thread while this thread serves its messages.
    template <typename Body>
    void OnWorker(Body body) {
        const KernelHandle worker = StartThread([body] {
            body();
            return DWORD{0};
        });
        ASSERT_TRUE(worker);
        ASSERT_TRUE(WaitServingMessages(worker.get()));
    }

    Counter counter_;
    HWND owner_ = nullptr;
    UiMailbox mailbox_;
};

TEST_F(Mailbox, WorkFromAWorkerRunsOnTheUiThreadBeforeRunReturns) {
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    std::atomic<bool> returned{false};
    OnWorker([&] { returned = mailbox_.Run([&] { ranOn = GetCurrentThreadId(); }); });
    EXPECT_TRUE(returned);
    EXPECT_EQ(ranOn.load(), uiThread);
}

TEST_F(Mailbox, PostedWorkAndTimerRequestsWaitForTheUiThread) {
    std::atomic<int> ran{0};
    OnWorker([&] {
        mailbox_.Post([&] { ++ran; });
        mailbox_.StartTimer(42, 10000);
    });
    PumpWaitingMessages();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(KillTimer(owner_, 42)) << "the owner's timer was not started";
}

TEST_F(Mailbox, AClosedMailboxRefusesWorkAndDropsWhatWaits) {
    int ran = 0;
    ASSERT_TRUE(mailbox_.Post([&] { ++ran; }));
    mailbox_.Close();
    EXPECT_FALSE(mailbox_.IsOpen());
    PumpWaitingMessages();
    EXPECT_EQ(ran, 0) << "posted work ran after the mailbox was closed";
    std::atomic<bool> refused{false};
    OnWorker([&] { refused = !mailbox_.Run([&] { ++ran; }) && !mailbox_.Post([&] { ++ran; }); });
    EXPECT_TRUE(refused);
    EXPECT_EQ(ran, 0);
}

TEST(UniqueHandle, ReleasesWhatItHoldsAndTakesBothNoneValuesForNone) {
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        KernelHandle first(raw);
        KernelHandle second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(raw, &flags)) << "the event was not closed";
    EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(KernelHandle(nullptr));
    // A failed FindFirstFile answers INVALID_HANDLE_VALUE, which is nothing to close.
    WIN32_FIND_DATAW found;
    EXPECT_FALSE(platform::FindHandle(u"Z:\\no\\such\\folder\\*", &found));
}

}  // namespace
