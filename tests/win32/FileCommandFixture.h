// A logged-in vault on a temporary drive, shown in a real file list and
// folder tree inside a stand-in main window, for the file commands. Every
// message, file dialog and folder browser goes to the fixture's prompt.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/CommandTable.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainExplorerView.h"
#include "explorer/MainWindow.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "tests/core/JobFixture.h"
#include "tests/win32/HostWindow.h"
#include "tests/win32/PumpMessages.h"
#include "vault/VaultSession.h"
#include "win/UiMailbox.h"

namespace filecommands {

inline LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == g_fileList.hwnd()) return g_fileList.OnNotify(header);
        if (header->hwndFrom == g_dirTree.hwnd()) return g_dirTree.OnNotify(header);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One shown window for every test: under Wine, destroying an active
// top-level window stalls.
inline HWND Host() {
    static HWND host = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        HWND window = MakeHostWindow(L"FileCommandTestHost", &HostProc, L"Commands", 10, 10, 900, 500);
        ConnectExplorer();
        g_explorer.instance = GetModuleHandleW(nullptr);
        g_explorer.mainWindow = window;
        g_explorer.statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready.", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                               window, nullptr, GetModuleHandleW(nullptr), nullptr);
        platform::SetMainWindow(window);
        SetForegroundWindow(window);
        // The stand-in opens the mailbox as the main window would.
        UiThreadMailbox().Open(window);
        g_dirTree.Create(window);
        g_fileList.Create(window);
        MoveWindow(g_fileList.hwnd(), 220, 0, 660, 420, TRUE);
        PumpPending();
        return window;
    }();
    return host;
}

class FileCommandTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_NE(Host(), nullptr);
        ASSERT_NE(g_fileList.hwnd(), nullptr);
        g_dirTree.Clear();
        SetScramble(0);
        Show(drive.path());
        SetFocus(g_fileList.hwnd());
    }
    void TearDown() override {
        ListView_DeleteAllItems(g_fileList.hwnd());
        g_dirTree.Clear();
        g_dirTree.SetRootPath(platform::Path());
        EnableWindow(Host(), TRUE);
        PumpPending();
        JobFixture::TearDown();
    }

    // The option as the drive's configuration holds it: the commands reload it.
    void SetScramble(uint32_t value) {
        OpenSession(g_vaultKey);
        g_config.setScrambleNames(value);
        ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    }

    void Show(const platform::Path& folder) {
        g_explorer.currentFolder = folder;
        g_fileList.FillList(folder);
    }

    int IndexOf(const std::u16string& name) const {
        for (int i = 0; i < g_fileList.ItemCount(); ++i) {
            const FileListItem* record = g_fileList.ItemRecord(i);
            if (record && record->entry.displayName == name) return i;
        }
        return -1;
    }

    // Selects the rows showing these names, and only them.
    void Select(const std::vector<std::u16string>& names) {
        ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED);
        for (const std::u16string& name : names) {
            const int index = IndexOf(name);
            ASSERT_NE(index, -1) << Printable(name) << " is not in the list";
            ListView_SetItemState(g_fileList.hwnd(), index, LVIS_SELECTED, LVIS_SELECTED);
        }
    }

    // Encrypts a plain file of these bytes through a job of its own; the
    // container's path, where the option puts it.
    platform::Path MakeContainer(const platform::Path& plain, const std::string& bytes) {
        WriteAll(plain, bytes);
        EncryptWorkItem item = MakeEncryptWorkItem(true, plain, plain, FileNameOf(plain));
        ScrambleDestination(item, g_config.scrambleNames() == 1);
        CEncryptJob job;
        job.AddWorkItem(item);
        EXPECT_EQ(job.Run(), 0);
        if (item.destination != plain) platform::RemoveFile(plain);
        return item.destination;
    }

    // The command as the toolbar starts it.
    void Run(int code) {
        RunCommand(code);
        EXPECT_FALSE(IsCommandBusy());
    }

    std::string MessagesText() const {
        std::string text;
        for (const ShownMessage& shown : prompt.shown())
            text += "[" + Printable(shown.caption) + "] " + Printable(shown.text) + "\n";
        return text;
    }
};

}  // namespace filecommands
