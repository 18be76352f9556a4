// The single-instance check: a second start on the same drive is refused with
// a word to the user and brings the running window back, another drive's
// vault runs beside it, and no other user can reach the event.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/SingleInstance.h"
#include "platform/win32/Wide.h"
#include "tests/support/ScriptedPrompt.h"
#include "win/Win32Handles.h"

namespace {

// A Local name distinct from the Global per-drive names built by InstanceEventName.
const char16_t kEvent[] = u"Local\\VAULTKEEP-test";
// The same class name in both string types: one goes to CheckSingleInstance, the other registers
// the window it must find.
const char16_t kClass[] = u"VaultkeepSingleInstanceTest";
const wchar_t kClassW[] = L"VaultkeepSingleInstanceTest";

class SingleInstanceTest : public ::testing::Test {
protected:
    // Closing after each test lets the next test's first check succeed.
    void TearDown() override { CloseSingleInstance(); }
    // Records what would have been shown to the user, read back through shown().
    ScriptedPrompt prompt_;
};

TEST_F(SingleInstanceTest, SecondStartIsRefusedAndToldSoUntilTheEventIsClosed) {
    ASSERT_TRUE(CheckSingleInstance(kEvent, kClass));
    EXPECT_TRUE(prompt_.shown().empty()) << "the first start says nothing";
    EXPECT_FALSE(CheckSingleInstance(kEvent, kClass)) << "a second instance was allowed to start";
    ASSERT_EQ(prompt_.shown().size(), 1u) << "a refused start must not end without a word";
    EXPECT_EQ(Printable(prompt_.shown()[0].text), "Vaultkeep is already running on this drive.");
    EXPECT_EQ(Printable(prompt_.shown()[0].caption), "Vaultkeep");
    // Once the handle is closed the name is free again, so the next start succeeds.
    CloseSingleInstance();
    EXPECT_TRUE(CheckSingleInstance(kEvent, kClass)) << "a copy started after the handle was closed was refused";
}

TEST_F(SingleInstanceTest, EachDriveHasAnEventOfItsOwn) {
    // The drive letter is upper-cased and the rest of the root path dropped.
    EXPECT_EQ(Printable(InstanceEventName(u"E:\\")), "Global\\VAULTKEEP-E");
    EXPECT_EQ(Printable(InstanceEventName(u"e:\\")), "Global\\VAULTKEEP-E");
    EXPECT_NE(InstanceEventName(u"E:\\"), InstanceEventName(u"F:\\"));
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
    // Minimised first so that restoring it by the refused second start can be observed.
    ShowWindow(running, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(running));

    ASSERT_TRUE(CheckSingleInstance(kEvent, kClass));
    EXPECT_FALSE(CheckSingleInstance(kEvent, kClass));
    EXPECT_FALSE(IsIconic(running)) << "the running instance's window was not restored";
    EXPECT_TRUE(IsWindowVisible(running));
    DestroyWindow(running);
}

TEST_F(SingleInstanceTest, TheEventIsOpenToItsOwnUserAlone) {
    ASSERT_TRUE(CheckSingleInstance(kEvent, kClass));
    // READ_CONTROL is enough to read the access list.
    const KernelHandle event(OpenEventW(READ_CONTROL, FALSE, platform::W(kEvent)));
    ASSERT_TRUE(event);
    DWORD needed = 0;
    // The first call only reports the size needed; its failure is expected.
    GetKernelObjectSecurity(event.get(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    ASSERT_GT(needed, 0u);
    std::vector<BYTE> descriptor(needed);
    ASSERT_TRUE(GetKernelObjectSecurity(event.get(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr) << "a null access list lets every user signal the event or hold it";

    // The well-known Everyone SID, compared against each allow entry.
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    ASSERT_GT(dacl->AceCount, 0u);
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &ace));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // Only allow entries are checked; a deny entry for Everyone does not fail the test.
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        // The SID is stored inline, starting at SidStart.
        EXPECT_FALSE(EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), everyone)) << "everyone may open it";
    }
    FreeSid(everyone);
}

}  // namespace
