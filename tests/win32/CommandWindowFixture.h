// The real main window over a logged-in vault in a temporary folder that
// stands for the drive: its tree rebuilt for each test, its list filled from
// the disk, every message answered through a scripted prompt. The watcher is
// stopped, so what the tree and list show is what the commands made of them.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/CommandTable.h"
#include "explorer/DirTree.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/MainWindow.h"
#include "explorer/ScanThreads.h"
#include "platform/win32/Wide.h"
#include "tests/core/JobFixture.h"
#include "tests/win32/MainWindowOnce.h"
#include "tests/win32/PumpMessages.h"

inline HWND SharedMainWindow() {
    static TempDir start;
    return MainWindowOnce(start);
}

class CommandWindowTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        // Container renames read the option from the drive.
        ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
        window = SharedMainWindow();
        ASSERT_NE(window, nullptr);
        StopWatcherThread();
        for (int i = 0; i < 400 && g_dirTree.RescanRunning(); ++i) {
            Sleep(25);
            PumpPending();
        }
        ASSERT_FALSE(g_dirTree.RescanRunning());
        g_dirTree.Clear();
        g_dirTree.SetRootPath(drive.path().substr(0, drive.path().size() - 1));
        g_explorer.currentFolder = drive.path();
        ASSERT_FALSE(IsCommandBusy());
    }

    void TearDown() override {
        if (HWND edit = ListView_GetEditControl(g_fileList.hwnd())) SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        TreeView_EndEditLabelNow(g_dirTree.hwnd(), TRUE);
        KillRefreshTimers();
        EnableWindow(window, TRUE);
        PumpPending();
        g_dirTree.Clear();
        JobFixture::TearDown();
    }

    static void KillRefreshTimers() {
        for (UINT_PTR id : {kTimerListRefresh, kTimerResizeRefresh, kTimerRepaint, kTimerFreeSpace})
            KillTimer(g_explorer.mainWindow, id);
    }
    // Whether the main window's timer is armed; asking disarms it.
    static bool TimerArmed(UINT_PTR id) { return KillTimer(g_explorer.mainWindow, id) != 0; }

    // Builds the tree over the drive (selecting its root), then shows `relative`.
    void ShowFolder(const std::u16string& relative = u"") {
        if (!g_dirTree.rootItem()) {
            ASSERT_TRUE(g_dirTree.Rescan());
            PumpPending();
        }
        const platform::Path folder = drive.path() + relative;
        ASSERT_NE(g_dirTree.FindItemByPath(folder, g_dirTree.rootItem()), nullptr) << Printable(folder);
        PumpPending();
        SyncCurrentFolder();
        ASSERT_EQ(Printable(g_explorer.currentFolder), Printable(relative.empty() ? folder : folder + u"\\"));
        Refill();
    }
    void Refill() {
        KillRefreshTimers();
        g_fileList.RefreshList(false);
    }

    // Column 0 of every row, top to bottom.
    static std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        for (int i = 0; i < g_fileList.ItemCount(); ++i) rows.push_back(CellText(i));
        return rows;
    }
    static std::u16string CellText(int index, int column = 0) {
        wchar_t text[300] = {};
        ListView_GetItemText(g_fileList.hwnd(), index, column, text, 300);
        return reinterpret_cast<const char16_t*>(text);
    }
    static int Row(const std::u16string& name) {
        const std::vector<std::u16string> rows = Rows();
        const auto found = std::find(rows.begin(), rows.end(), name);
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }
    void Select(const std::vector<std::u16string>& names) {
        ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (const std::u16string& name : names) {
            const int row = Row(name);
            ASSERT_NE(row, -1) << Printable(name);
            ListView_SetItemState(g_fileList.hwnd(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }

    HTREEITEM TreeItem(const std::u16string& relative) { return g_dirTree.LookupItemQuietly(drive.path() + relative); }
    static HTREEITEM Caret() { return TreeView_GetSelection(g_dirTree.hwnd()); }

    // A container whose stored name is `storedName`, under the file name `fileName`.
    void MakeContainer(const std::u16string& storedName, const std::u16string& fileName,
                       const std::string& bytes = "container payload") {
        const platform::Path plain = drive / storedName;
        WriteAll(plain, bytes);
        ASSERT_EQ(EncryptInPlace(plain), 0);
        if (fileName != storedName) {
            ASSERT_NE(MoveFileW(platform::W(plain), platform::W(drive / fileName)), 0);
        }
    }
    std::u16string StoredName(const platform::Path& container) {
        std::u16string name;
        if (!ProbeContainer(container, &name, 260)) return u"<not a container>";
        return name;
    }
    void UseScrambledNames() {
        g_config.setScrambleNames(1);
        ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    }

    static bool Exists(const platform::Path& path) {
        return GetFileAttributesW(platform::W(path)) != INVALID_FILE_ATTRIBUTES;
    }

    // The one message shown, checked for owner and caption.
    ::testing::AssertionResult ShownOnce(const std::string& text, const std::string& caption, uint32_t style) {
        if (prompt.shown().size() != 1)
            return ::testing::AssertionFailure() << prompt.shown().size() << " messages instead of one";
        const ShownMessage& shown = prompt.shown()[0];
        if (Printable(shown.text) != text) return ::testing::AssertionFailure() << "text: " << Printable(shown.text);
        if (Printable(shown.caption) != caption)
            return ::testing::AssertionFailure() << "caption: " << Printable(shown.caption);
        if (shown.style != style) return ::testing::AssertionFailure() << "style " << shown.style;
        if (shown.owner != static_cast<platform::WindowRef>(window))
            return ::testing::AssertionFailure() << "not owned by the main window";
        return ::testing::AssertionSuccess();
    }

    HWND window = nullptr;
};
