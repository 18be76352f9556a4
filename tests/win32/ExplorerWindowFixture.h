// The explorer's real main window over a temporary folder standing for the
// drive, shared by the tests of one program; each test works in a fresh
// folder of its own, shown in the tree and the list as a person would open it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainExplorerView.h"
#include "explorer/MainWindow.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/win32/PumpMessages.h"

namespace explorertest {

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

inline const TempDir& Drive() {
    static TempDir drive;
    return drive;
}

// One main window for every test: under Wine, destroying an active
// top-level window stalls.
inline HWND SharedMainWindow() {
    static HWND window = [] {
        const platform::Path& root = Drive().path();
        SetCurrentDirectoryW(platform::W(root));
        g_dirTree.SetRootPath(root.substr(0, root.size() - 1));
        ConnectExplorer();
        RegisterMainClass(Instance());
        CreateMainWindow(Instance(), SW_SHOW);
        SetForegroundWindow(g_explorer.mainWindow);
        WaitUntil([] { return g_dirTree.rootItem() != nullptr; });
        return g_explorer.mainWindow;
    }();
    return window;
}

inline bool Exists(const platform::Path& path) {
    return GetFileAttributesW(platform::W(path)) != INVALID_FILE_ATTRIBUTES;
}
inline bool MakeFolder(const platform::Path& path) { return CreateDirectoryW(platform::W(path), nullptr) != FALSE; }

// A screen point inside `area` of `window` (client coordinates).
inline POINT ScreenCentre(HWND window, const RECT& area) {
    POINT point{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(window, &point);
    return point;
}

class ExplorerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = SharedMainWindow();
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(g_dirTree.rootItem(), nullptr);
        static int cases = 0;
        folder_ = Drive().path() + u"Case" + platform::FromUtf8(std::to_string(++cases));
        ASSERT_TRUE(MakeFolder(folder_));
        ASSERT_TRUE(Open(folder_));
    }
    void TearDown() override {
        for (UINT_PTR id : {kTimerListRefresh, kTimerResizeRefresh, kTimerRepaint, kTimerFreeSpace})
            KillTimer(window_, id);
        if (GetCapture()) ReleaseCapture();
    }

    platform::Path At(const std::u16string& relative) const { return folder_ + u"\\" + relative; }

    // Waits for the watcher to show the folder in the tree.
    HTREEITEM TreeItem(const platform::Path& path) const {
        HTREEITEM item = nullptr;
        WaitUntil([&] { return (item = g_dirTree.LookupItemQuietly(path)) != nullptr; });
        return item;
    }

    // Selects the folder in the tree, as a click on it does, and reads the list.
    bool Open(const platform::Path& path) {
        HTREEITEM item = TreeItem(path);
        if (!item) return false;
        SendMessageW(g_dirTree.hwnd(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        SyncCurrentFolder();
        g_fileList.FillList(g_explorer.currentFolder);
        return g_explorer.currentFolder == path + u"\\";
    }

    void Reread() { g_fileList.FillList(g_explorer.currentFolder); }

    int ListIndex(const std::u16string& name) const {
        for (int index = 0; index < g_fileList.ItemCount(); ++index) {
            const FileListItem* record = g_fileList.ItemRecord(index);
            if (record && record->entry.displayName == name) return index;
        }
        return -1;
    }

    void Select(const std::vector<std::u16string>& names) {
        HWND list = g_fileList.hwnd();
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const std::u16string& name : names) {
            const int index = ListIndex(name);
            ASSERT_NE(index, -1) << Printable(name);
            ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }

    // The middle of an item's label, on the screen.
    POINT ListItemPoint(const std::u16string& name) const {
        RECT area{};
        ListView_GetItemRect(g_fileList.hwnd(), ListIndex(name), &area, LVIR_LABEL);
        return ScreenCentre(g_fileList.hwnd(), area);
    }
    // Well below the last row: the list's empty space.
    POINT ListEmptyPoint() const {
        RECT client{};
        GetClientRect(g_fileList.hwnd(), &client);
        return ScreenCentre(g_fileList.hwnd(), RECT{client.left, client.bottom - 30, client.right, client.bottom - 10});
    }
    POINT TreeItemPoint(const platform::Path& path) const {
        HTREEITEM item = TreeItem(path);
        TreeView_EnsureVisible(g_dirTree.hwnd(), item);
        RECT area{};
        TreeView_GetItemRect(g_dirTree.hwnd(), item, &area, TRUE);
        return ScreenCentre(g_dirTree.hwnd(), area);
    }

    HWND window_ = nullptr;
    platform::Path folder_;  // without a trailing separator, as the tree stores it
    ScriptedPrompt prompt_;
};

}  // namespace explorertest
