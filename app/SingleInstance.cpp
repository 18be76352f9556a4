#include "app/SingleInstance.h"

#include <windows.h>

#include <vector>

#include "explorer/MainWindow.h"
#include "platform/Prompt.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "win/ResourceString.h"
#include "win/Win32Handles.h"

const char16_t kAlreadyRunningText[] = u"Vaultkeep is already running on this drive.";

namespace {

// Held for the life of the process (explorer mode).
KernelHandle g_instanceEvent;

void BringToFront(const std::u16string& windowClass, const std::u16string& windowTitle) {
    HWND running = FindWindowW(platform::W(windowClass), windowTitle.empty() ? nullptr : platform::W(windowTitle));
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

std::u16string InstanceEventName(const platform::Path& driveRoot) {
    std::u16string name = u"Global\\VAULTKEEP";
    if (!driveRoot.empty()) name += std::u16string(u"-") + platform::UpperCase(driveRoot.substr(0, 1));
    return name;
}

bool CheckSingleInstance(const platform::Path& driveRoot) {
    const std::u16string title = driveRoot.empty() ? u"" : MainWindowTitle(platform::UpperCase(driveRoot)[0]);
    return CheckSingleInstance(InstanceEventName(driveRoot), ResourceString(IDS_CLASS_NAME), title);
}

bool CheckSingleInstance(const std::u16string& eventName, const std::u16string& windowClass,
                         const std::u16string& windowTitle) {
    const KernelHandle existing(OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, platform::W(eventName)));
    // Denied: the event is there, made by a copy another user runs on the drive.
    bool running = existing || GetLastError() == ERROR_ACCESS_DENIED;
    if (!running) {
        OwnUserOnly access;
        KernelHandle created(CreateEventW(access.attributes(), TRUE, FALSE, platform::W(eventName)));
        // A copy started at the same moment made it first.
        running = created && GetLastError() == ERROR_ALREADY_EXISTS;
        if (!running) g_instanceEvent = std::move(created);
    }
    if (!running) return true;
    BringToFront(windowClass, windowTitle);
    platform::ShowMessage(nullptr, kAlreadyRunningText, u"Vaultkeep", platform::kMbOk | platform::kMbIconInformation);
    return false;
}

void CloseSingleInstance() { g_instanceEvent.reset(); }
