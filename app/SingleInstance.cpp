#include "app/SingleInstance.h"

#include <windows.h>

#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "win/ResourceString.h"
#include "win/Win32Handles.h"

namespace {

// Held for the life of the process (explorer mode).
KernelHandle g_instanceEvent;

void BringToFront(const std::u16string& windowClass) {
    HWND running = FindWindowW(platform::W(windowClass), nullptr);
    if (!running) return;
    ShowWindow(running, SW_SHOWNORMAL);
    FlashWindow(running, TRUE);
}

}  // namespace

bool CheckSingleInstance() { return CheckSingleInstance(u"Global\\VAULTKEEP", ResourceString(IDS_CLASS_NAME)); }

bool CheckSingleInstance(const std::u16string& eventName, const std::u16string& windowClass) {
    const KernelHandle existing(OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, platform::W(eventName)));
    if (existing) {
        BringToFront(windowClass);
        return false;
    }
    // A null access list: a copy started by another user of the session may open it too.
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    g_instanceEvent.reset(CreateEventW(&attributes, TRUE, FALSE, platform::W(eventName)));
    return true;
}

void CloseSingleInstance() { g_instanceEvent.reset(); }
