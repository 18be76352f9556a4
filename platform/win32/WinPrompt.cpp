// The Windows prompt: real message boxes, the open-file dialog and the
// folder browser.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "platform/Prompt.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"

namespace platform {
namespace {

HWND OwnerWindow(WindowRef owner) { return owner == kDesktopOwner ? GetDesktopWindow() : static_cast<HWND>(owner); }

// The dialog answers "folder\0name\0name\0\0" for several files and the
// whole path for one.
std::vector<std::u16string> SplitOpenResult(const std::u16string& buffer) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start < buffer.size() && buffer[start] != 0) {
        const size_t end = buffer.find(u'\0', start);
        parts.push_back(buffer.substr(start, end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    if (parts.size() <= 1) return parts;
    std::u16string folder = parts[0];
    if (folder.back() != u'\\') folder += u'\\';
    std::vector<std::u16string> files;
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

class WinPrompt : public Prompt {
public:
    int Message(WindowRef owner, const std::u16string& text, const std::u16string& caption, uint32_t style) override {
        return MessageBoxW(OwnerWindow(owner), reinterpret_cast<const wchar_t*>(text.c_str()),
                           reinterpret_cast<const wchar_t*>(caption.c_str()), style);
    }

    std::vector<std::u16string> ChooseFiles(WindowRef owner, const OpenFilesRequest& request) override {
        std::u16string filter;
        for (const auto& [label, patterns] : request.filters) {
            filter += label + u'\0' + patterns + u'\0';
        }
        filter += u'\0';
        std::u16string buffer(request.resultCapacity, u'\0');
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = OwnerWindow(owner);
        dialog.lpstrFilter = W(filter);
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = reinterpret_cast<wchar_t*>(&buffer[0]);
        dialog.nMaxFile = static_cast<DWORD>(buffer.size());
        dialog.lpstrTitle = W(request.title);
        dialog.Flags =
            OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT;
        if (!GetOpenFileNameW(&dialog)) return {};
        return SplitOpenResult(buffer);
    }

    bool ChooseFolder(WindowRef owner, const std::u16string& title, std::u16string* folder) override {
        // The new-style browser needs COM on this thread.
        const ComApartment com(COINIT_APARTMENTTHREADED);
        wchar_t display[MAX_PATH] = {};
        BROWSEINFOW browse{};
        browse.hwndOwner = OwnerWindow(owner);
        browse.pszDisplayName = display;
        browse.lpszTitle = W(title);
        browse.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
        bool ok = false;
        if (chosen) {
            wchar_t path[MAX_PATH] = {};
            ok = SHGetPathFromIDListW(chosen, path) != FALSE;
            if (ok) *folder = reinterpret_cast<const char16_t*>(path);
            CoTaskMemFree(chosen);
        }
        return ok;
    }
};

}  // namespace

Prompt& SystemPrompt() {
    static WinPrompt prompt;
    return prompt;
}

}  // namespace platform
