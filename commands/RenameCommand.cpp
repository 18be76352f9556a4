/*
 * Renames items chosen by label editing, in the list and in the tree, and makes new folders in the
 * current folder. A list rename is checked against the rules and the disk first, then takes one of
 * three paths: a folder or a plain file is moved, while an encrypted container first gets the new
 * name written into its header and is then moved to its disk name, which may be a scrambled one.
 * Tree folders are renamed through the shell, and the view follows the new folder once it appears
 * on disk.
 */
#include "commands/RenameCommand.h"

#include <windows.h>
#include <shellapi.h>

#include "commands/ExplorerView.h"
#include "engine/Container.h"
#include "engine/ScrambledName.h"
#include "platform/Capacities.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "rules/RenameRules.h"
#include "rules/StoredName.h"
#include "rules/TreePaths.h"
#include "vault/VaultConfig.h"

namespace {

// Room given to the old stored name read back from a container's header.
constexpr size_t kStoredNameUnits = capacity::kPathUnits;
// Together with the pause below, a renamed tree folder is waited for up to 1000 × 100 ms = 100 s.
constexpr int kRenameWaitRounds = 1000;
constexpr DWORD kRenameWaitMs = 100;
// After a scrambled rename the list is refreshed once more, 200 ms later.
constexpr unsigned kListRefreshDelayMs = 200;

bool Exists(const platform::Path& path) { return GetFileAttributesW(platform::W(path)) != INVALID_FILE_ATTRIBUTES; }

// Sizes are compared first, so upper-casing runs only for names of equal length.
bool SameIgnoringCase(const platform::Path& a, const platform::Path& b) {
    return a.size() == b.size() && platform::UpperCase(a) == platform::UpperCase(b);
}

void Refuse(const std::u16string& text, const std::u16string& caption = kRenameErrorCaption) {
    platform::ShowMessage(platform::MainWindow(), text, caption, platform::kMbOk);
}

// Every failure message is cut to 1024 units.
constexpr size_t kMessageUnits = 1024;

// Tells why a name could not be given, in the system's words.
void ReportMoveFailure(const platform::Path& from, const platform::Path& to, DWORD error) {
    const std::u16string text =
        platform::FormatText(u"The file %s could not be renamed to %s.\r\n\r\nWindows message: %s",
                             {from, to, platform::SystemMessage(error)});
    Refuse(platform::Truncated(text, kMessageUnits));
}

bool Move(const platform::Path& from, const platform::Path& to) {
    return MoveFileW(platform::W(from), platform::W(to)) != FALSE;
}

// Moves, or tells the user why not.
bool MoveReporting(const platform::Path& from, const platform::Path& to) {
    if (Move(from, to)) return true;
    ReportMoveFailure(from, to, GetLastError());
    return false;
}

// Sets a file's attributes to normal for the time it is rewritten.
class NormalAttributes {
public:
    // The attributes are read before they are cleared, so that a read-only container can be opened
    // for writing; the destructor puts them back only when they could be read.
    explicit NormalAttributes(const platform::Path& path) : path_(path), saved_(platform::GetAttributes(path)) {
        platform::SetAttributes(path_, platform::kAttrNormal);
    }
    ~NormalAttributes() {
        if (saved_ != platform::kInvalidAttributes) platform::SetAttributes(path_, saved_);
    }
    NormalAttributes(const NormalAttributes&) = delete;
    NormalAttributes& operator=(const NormalAttributes&) = delete;

private:
    platform::Path path_;
    uint32_t saved_;
};

// The header's stored name becomes `newName`, and the disk name follows it.
void RenameContainer(const ListEntry& entry, const std::u16string& newName, const platform::Path& newPath) {
    ExplorerView& explorer = Explorer();
    const int index = explorer.findRow(entry.path);
    std::u16string oldName;
    // The disk name is the one typed unless scrambling replaces it.
    platform::Path diskPath = newPath;
    bool scrambled = false;
    bool conflict = false;
    bool rewritten = false;
    {
        NormalAttributes unlocked(entry.path);
        platform::File container;
        // A container that cannot be opened for writing is left as it was, with no message.
        if (!container.OpenReadWrite(entry.path)) return;
        EncryptWorkItem target;
        target.destination = platform::FullPath(newPath);
        // The option may have changed on disk since start-up.
        g_config.Load();
        scrambled = g_config.scrambleNames() == 1;
        ScrambleDestination(target, scrambled);
        if (scrambled) diskPath = target.destination;
        // With scrambling on, an existing file under the scrambled name stops the rename before
        // the header is touched.
        conflict = scrambled && Exists(diskPath);
        // The handle is closed before the header is probed and rewritten by path.
        container.Close();
        if (!conflict) {
            // When the header cannot be read, the name shown in the list is kept for any rollback.
            if (!ProbeContainer(entry.path, &oldName, kStoredNameUnits)) oldName = entry.displayName;
            rewritten = RewriteStoredName(entry.path, newName);
        }
    }
    if (conflict) Refuse(kScrambledConflictText, kScrambledConflictCaption);
    // A conflict or a failed rewrite leaves the container under its old name on disk.
    if (!rewritten) return;
    // The row is refreshed while the file is still at its old path, to show the rewritten header.
    explorer.updateRow(entry.path, index);
    if (!Move(entry.path, diskPath)) {
        const DWORD error = GetLastError();
        // A header naming a file the disk name no longer matches would find
        // no container under its scrambled name: the old name goes back.
        {
            NormalAttributes unlocked(entry.path);
            // The attributes are cleared again for the rollback and restored before the failure is
            // reported.
            RewriteStoredName(entry.path, oldName);
        }
        explorer.updateRow(entry.path, index);
        ReportMoveFailure(entry.path, diskPath, error);
        return;
    }
    // The row now points at the disk name, which is the scrambled one when scrambling is on.
    explorer.setRowPath(index, diskPath);
    if (scrambled) explorer.refreshSoon(kListRefreshDelayMs);
}

// The shell's file operations take lists ended by two zero units.
std::u16string ShellList(const platform::Path& path) { return path + std::u16string(2, u'\0'); }

}  // namespace

void RenameFocused() {
    // When no list row can be edited, the tree's selected folder is edited instead.
    if (!Explorer().editSelectedRowLabel()) Explorer().editTreeFolderLabel();
}

void EditFocusedItemLabel() { Explorer().editFocusedRowLabel(); }

void RenameListEntry(int index, const std::u16string& newName) {
    BusyScope busy(true, u"Processing rename request");
    ExplorerView& explorer = Explorer();
    ListEntry entry;
    if (!explorer.rowEntry(index, &entry)) return;
    // The current folder is brought up to date before the rename is judged against it.
    explorer.syncCurrentFolder();
    platform::Path newPath;
    platform::Path oldPath;
    // Fills the new and old full paths; any non-empty text is the reason for refusing.
    const std::u16string refusal = ListRenameRefusal(explorer.currentFolder(), entry.path, newName, &newPath, &oldPath);
    if (!refusal.empty()) {
        Refuse(refusal);
        return;
    }
    // A change of letter case alone, such as "notes.txt" to "Notes.txt", is treated as no rename
    // and does nothing.
    if (SameIgnoringCase(oldPath, newPath)) return;
    // An existing file or folder under the new name is refused here with a message of its own,
    // before any move is tried.
    if (Exists(newPath)) {
        Refuse(kNameExistsText);
        return;
    }
    if (entry.isFolder) {
        // A folder's new path must pass the length rules before it is moved.
        const std::u16string tooLong = FolderPathRefusal(newPath);
        if (!tooLong.empty()) {
            Refuse(tooLong, kFolderRenameErrorCaption);
            return;
        }
        MoveReporting(oldPath, newPath);
    } else if (entry.isEncrypted) {
        // The new name goes into the header: one that no decryption would
        // accept back is refused now, not when the file is wanted.
        if (!IsSafeStoredName(newName)) {
            Refuse(kIllegalNameText);
            return;
        }
        RenameContainer(entry, newName, newPath);
    } else {
        // Plain files only change their disk name.
        MoveReporting(entry.path, newPath);
    }
}

void RenameTreeFolder(const platform::Path& storedPath, const wchar_t* newText) {
    // A null text means the edit was cancelled; an empty text or an empty stored path also does
    // nothing.
    if (!newText || !*newText || storedPath.empty()) return;
    // wchar_t and char16_t are both 16-bit units on Windows, so the text is read without
    // conversion.
    const std::u16string newName = reinterpret_cast<const char16_t*>(newText);
    platform::Path newPath;
    const std::u16string refusal = TreeRenameRefusal(storedPath, newName, &newPath);
    if (!refusal.empty()) {
        Refuse(refusal);
        return;
    }
    if (Exists(newPath)) {
        Refuse(kFolderExistsText);
        return;
    }
    const std::u16string from = ShellList(storedPath);
    const std::u16string to = ShellList(newPath);
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = Explorer().mainWindow();
    operation.wFunc = FO_RENAME;
    operation.pFrom = platform::W(from);
    operation.pTo = platform::W(to);
    // A refused or cancelled rename never brings the new folder: waiting for
    // it would only freeze the window.
    if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted) return;
    // The shell may bring the folder later, so its existence is polled at most 1000 times.
    for (int round = 0; round < kRenameWaitRounds && !Exists(newPath); ++round) Sleep(kRenameWaitMs);
    platform::Path folder;
    // The view moves to the renamed folder only if it appeared and maps to a current folder.
    if (Exists(newPath) && CurrentFolderFor(newPath, &folder)) Explorer().setCurrentFolder(folder);
}

platform::Path CreateNewFolder() {
    const platform::Path folder = Explorer().currentFolder();
    // Names are tried in order; the first one that is too long ends the search with a message, and
    // the first free one is created.
    for (int n = 0; n < kNewFolderAttempts; ++n) {
        const std::u16string name = NewFolderName(n);
        if (!NewFolderFits(folder, name)) {
            Refuse(kNewFolderTooLongText, kNewFolderCaption);
            return {};
        }
        const platform::Path path = folder + name;
        if (!Exists(path)) {
            if (CreateDirectoryW(platform::W(path), nullptr)) return path;
            const std::u16string text =
                platform::FormatText(u"The folder %s could not be created.\r\n\r\nWindows message: %s",
                                     {path, platform::SystemMessage(GetLastError())});
            Refuse(platform::Truncated(text, kMessageUnits), kNewFolderCaption);
            return {};
        }
    }
    // Every name tried was taken: nothing is made and nothing is reported.
    return {};
}
