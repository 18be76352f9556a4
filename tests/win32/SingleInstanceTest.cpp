// The single-instance check: a second start is refused and brings the
// running window back, and closing the event lets a new copy start.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/SingleInstance.h"

namespace {

const char16_t kEvent[] = u"Local\\VAULTKEEP-test";
const char16_t kClass[] = u"VaultkeepSingleInstanceTest";
const wchar_t kClassW[] = L"VaultkeepSingleInstanceTest";

class SingleInstanceTest : public ::testing::Test {
protected:
    void TearDown() override { CloseSingleInstance(); }
};

TEST_F(SingleInstanceTest, SecondStartRefusedUntilTheEventIsClosed) {
    ASSERT_TRUE(CheckSingleInstance(kEvent, kClass));
    EXPECT_FALSE(CheckSingleInstance(kEvent, kClass)) << "a second instance was allowed to start";
    CloseSingleInstance();
    EXPECT_TRUE(CheckSingleInstance(kEvent, kClass)) << "a copy started after the handle was closed was refused";
}

TEST_F(SingleInstanceTest, SecondStartRestoresTheRunningWindow) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassW;
    RegisterClassW(&wc);
    HWND running = CreateWindowExW(0, kClassW, L"running", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                   wc.hInstance, nullptr);
    ASSERT_NE(running, nullptr);
    ShowWindow(running, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(running));

    ASSERT_TRUE(CheckSingleInstance(kEvent, kClass));
    EXPECT_FALSE(CheckSingleInstance(kEvent, kClass));
    EXPECT_FALSE(IsIconic(running)) << "the running instance's window was not restored";
    EXPECT_TRUE(IsWindowVisible(running));
    DestroyWindow(running);
}

}  // namespace
