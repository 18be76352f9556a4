/*
 * Deletes either the selected list rows or the current folder, after one yes/no question.
 * DeleteCommand picks the branch from the selection and the tree focus. Each branch asks, calls
 * DeleteTree, and tells the explorer to forget a path only once it is really gone from the drive.
 * DeleteTree walks what its path matches and hands each entry to DeleteEntry by the kind its
 * attributes give; a folder entry recurses through DeleteTree on its contents pattern. The path
 * itself is then removed, passed to DeleteFileReporting, and a list refresh is scheduled.
 */
#include "commands/DeleteCommand.h"

#include <windows.h>

#include <string>
#include <vector>

#include "commands/ExplorerView.h"
#include "engine/Container.h"
#include "platform/Capacities.h"
#include "platform/DeleteFileReporting.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"
#include "rules/DeletePaths.h"

namespace {

constexpr size_t kQuestionUnits = 300;
constexpr size_t kFolderQuestionUnits = 400;
constexpr size_t kStoredNameUnits = capacity::kPathUnits;
constexpr UINT kRefreshAfterDeleteMs = 500;
constexpr char16_t kConfirmCaption[] = u"Delete Confirmation";

using platform::FindHandle;

// A failed attribute query of any kind counts as absent, so callers treat such a path as deleted.
bool Exists(const platform::Path& path) { return GetFileAttributesW(platform::W(path)) != INVALID_FILE_ATTRIBUTES; }

// The question is cut to `capacity` units before it is shown, and only the Yes button counts as
// consent.
bool Confirmed(const std::u16string& question, size_t capacity) {
    return platform::ShowMessage(platform::MainWindow(), platform::Truncated(question, capacity), kConfirmCaption,
                                 platform::kMbYesNo) == platform::kIdYes;
}

// Widens the decimal digits one by one: 12 becomes u"12".
std::u16string Count(size_t n) {
    std::u16string text;
    for (const char c : std::to_string(n)) text += static_cast<char16_t>(c);
    return text;
}

// Needs at least one path. With several it only counts them, for example "3 items". With one it
// names the item by the name stored in a container when ProbeContainer reads one, and by the path
// otherwise.
std::u16string SelectionQuestion(const std::vector<std::u16string>& paths) {
    if (paths.size() > 1) return u"Are you sure you would like to delete " + Count(paths.size()) + u" items?";
    std::u16string subject;
    if (!ProbeContainer(paths[0], &subject, kStoredNameUnits)) subject = paths[0];
    return platform::FormatText(u"Are you sure you would like to delete '%s'?", {subject});
}

// One entry of a walk. Failures here are silent: what stays keeps its
// folder, and the top-level path reports that one.
void DeleteEntry(const platform::Path& entry, DWORD attributes) {
    switch (DeleteKindOf(attributes)) {
    case DeleteKind::kFolder: {
        platform::Path contents;
        // The contents go first because RemoveDirectoryW fails on a folder that is not empty.
        if (DeleteContentsPattern(entry, &contents)) DeleteTree(contents);
        RemoveDirectoryW(platform::W(entry));
        break;
    }
    case DeleteKind::kLink:
        // A link to a folder is a folder entry of its own; one to a file is a file.
        if (!RemoveDirectoryW(platform::W(entry))) DeleteFileW(platform::W(entry));
        break;
    case DeleteKind::kFile: DeleteFileW(platform::W(entry)); break;
    }
}

void DeleteSelectedRows(const std::vector<std::u16string>& paths) {
    // One question covers every row, and declining it deletes nothing.
    if (!Confirmed(SelectionQuestion(paths), kQuestionUnits)) return;
    for (const std::u16string& path : paths) {
        DeleteTree(path);
        // A folder that could not be removed keeps its item: it is still on the drive.
        if (!Exists(path)) Explorer().forgetFolder(path);
    }
}

void DeleteCurrentFolder() {
    ExplorerView& explorer = Explorer();
    platform::Path folder = explorer.currentFolder();
    // The current folder always ends in a backslash, so a drive root such as u"D:\\" is three
    // units long. A folder the tree shows without a parent is refused as well.
    if (folder.size() == 3 || !explorer.selectedFolderHasParent()) {
        platform::ShowMessage(platform::MainWindow(), u"You may not delete the root directory on the drive.", u"Error",
                              platform::kMbOk);
        return;
    }
    // For example, u"D:\\Docs\\" becomes u"D:\\Docs", so the question, the removal and
    // forgetFolder all see the folder's own name.
    if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    const std::u16string question =
        platform::FormatText(u"Are you sure you want to delete the directory '%s' and all of its contents?", {folder});
    if (!Confirmed(question, kFolderQuestionUnits)) return;
    DeleteTree(folder);
    // If anything stayed, the tree keeps the folder, since it is still on the drive.
    if (Exists(folder)) return;
    explorer.forgetFolder(folder);
}

}  // namespace

void DeleteTree(const platform::Path& path) {
    // One busy state naming the path spans the whole walk, and nested walks open their own inside
    // it.
    BusyScope busy(true, path);
    WIN32_FIND_DATAW found{};
    FindHandle find(path, &found);
    if (!find.ok()) return;
    do {
        const std::u16string name = reinterpret_cast<const char16_t*>(found.cFileName);
        // Without this skip the walk would recurse into the folder itself and into its parent.
        if (name == u"." || name == u"..") continue;
        platform::Path entry;
        // An entry whose full path cannot be built is left in place.
        if (!DeleteEntryPath(path, name, &entry)) continue;
        DeleteEntry(entry, found.dwFileAttributes);
    } while (find.Next(&found));
    // The path goes last, once its entries are gone.
    RemoveDirectoryW(platform::W(path));
    DeleteFileReporting(path);
    // Every recursive call asks for the refresh as well, so one request is made per folder walked.
    Explorer().refreshSoon(kRefreshAfterDeleteMs);
}

void DeleteCommand() {
    ExplorerView& explorer = Explorer();
    // The current folder is taken from the tree first, so the folder branch names what the tree
    // shows.
    explorer.syncCurrentFolder();
    const std::vector<std::u16string> paths = explorer.selection();
    // Rows are deleted only while the focus is in the list. Otherwise, even with rows selected,
    // the current folder is the target.
    if (!paths.empty() && !explorer.focusInTree())
        DeleteSelectedRows(paths);
    else
        DeleteCurrentFolder();
}
