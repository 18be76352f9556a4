#include "app/SingleInstance.h"

#include <windows.h>

#include <vector>

#include "explorer/MainWindow.h"
#include "platform/Prompt.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "win/ResourceString.h"
#include "win/Win32Handles.h"

const char16_t kInstanceEventName[] = u"Global\\VAULTKEEP";
const char16_t kAlreadyRunningText[] = u"Vaultkeep is already running.";

namespace {

// Held for the life of the process (explorer mode).
KernelHandle g_instanceEvent;

void BringToFront(const std::u16string& windowClass) {
    HWND running = FindWindowW(platform::W(windowClass), nullptr);
    if (!running) return;
    ShowWindow(running, SW_SHOWNORMAL);
    FlashWindow(running, TRUE);
}

// The event's access list: the user running the program alone, so that no
// other user can signal the event or hold it open to keep every later start
// out. Without the user's identity the creator's default list applies.
class OwnUserOnly {
public:
    OwnUserOnly() {
        KernelHandle token;
        HANDLE opened = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return;
        token.reset(opened);
        DWORD size = 0;
        GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        if (size == 0) return;
        user_.resize(size);
        if (!GetTokenInformation(token.get(), TokenUser, user_.data(), size, &size)) return;
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        PACL acl = reinterpret_cast<PACL>(acl_.data());
        ready_ = InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
                 AddAccessAllowedAce(acl, ACL_REVISION, EVENT_ALL_ACCESS, sid) &&
                 InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
                 SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
        attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    }
    SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

private:
    std::vector<BYTE> user_;
    std::vector<BYTE> acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    bool ready_ = false;
};

}  // namespace

bool CheckSingleInstance() { return CheckSingleInstance(kInstanceEventName, ResourceString(IDS_CLASS_NAME)); }

bool CheckSingleInstance(const std::u16string& eventName, const std::u16string& windowClass) {
    const KernelHandle existing(OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, platform::W(eventName)));
    // Denied: the event is there, made by a copy another user runs.
    bool running = existing || GetLastError() == ERROR_ACCESS_DENIED;
    if (!running) {
        OwnUserOnly access;
        KernelHandle created(CreateEventW(access.attributes(), TRUE, FALSE, platform::W(eventName)));
        // A copy started at the same moment made it first.
        running = created && GetLastError() == ERROR_ALREADY_EXISTS;
        if (!running) g_instanceEvent = std::move(created);
    }
    if (!running) return true;
    BringToFront(windowClass);
    platform::ShowMessage(nullptr, kAlreadyRunningText, u"Vaultkeep", platform::kMbOk | platform::kMbIconInformation);
    return false;
}

void CloseSingleInstance() { g_instanceEvent.reset(); }

void KeepSingleInstance() { KeepSingleInstance(kInstanceEventName); }

void KeepSingleInstance(const std::u16string& eventName) {
    if (g_instanceEvent) return;
    g_instanceEvent.reset(OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, platform::W(eventName)));
    if (g_instanceEvent) return;
    OwnUserOnly access;
    g_instanceEvent.reset(CreateEventW(access.attributes(), TRUE, FALSE, platform::W(eventName)));
}
