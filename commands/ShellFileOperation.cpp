/*
 * Prepares and runs shell copies and moves, and reads the names of a shell file list. Paths are
 * joined into the shell's list form, with each path ended by a zero and the list by two more.
 * Before a copy or move into a folder, each source is checked against that folder. A source that
 * is already there, or whose name cannot be joined, is dropped. When a file of the same name
 * exists, the user is asked, and a refusal drops that source. The shell then runs on what remains,
 * with its own confirmations turned off.
 */
#include "commands/ShellFileOperation.h"

#include <utility>

#include "commands/ExplorerView.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "engine/WorkItems.h"
#include "platform/Capacities.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "rules/TreePaths.h"

namespace {

// Each overwrite question is cut to 360 units.
constexpr size_t kOverwriteTextUnits = 360;

}  // namespace

// For "C:\a" and "C:\b" the list is "C:\a", zero, "C:\b", zero, zero, zero, besides the string's
// own terminator.
std::u16string ShellPathList(const std::vector<std::u16string>& paths) {
    std::u16string list;
    for (const std::u16string& path : paths) {
        list += path;
        list += u'\0';
    }
    list += u'\0';
    list += u'\0';
    return list;
}

bool RunShellFileOperation(UINT operation, const std::vector<std::u16string>& sources,
                           const std::u16string& destination, FILEOP_FLAGS flags) {
    // An empty source list would make the shell complain about a file nobody chose.
    if (sources.empty()) return false;
    const std::u16string from = ShellPathList(sources);
    // The shell reads the destination as a list too: it needs its own second zero.
    std::u16string to = destination;
    to += u'\0';
    SHFILEOPSTRUCTW operationInfo{};
    operationInfo.hwnd = Explorer().mainWindow();
    operationInfo.wFunc = operation;
    operationInfo.pFrom = platform::W(from);
    operationInfo.pTo = platform::W(to);
    operationInfo.fFlags = flags;
    // Success needs both a zero return and no aborted part.
    return SHFileOperationW(&operationInfo) == 0 && !operationInfo.fAnyOperationsAborted;
}

std::vector<std::u16string> SourcesToPlace(const std::vector<std::u16string>& sources, const platform::Path& folder,
                                           OverwriteQuestions& questions) {
    std::vector<std::u16string> placed;
    for (const std::u16string& source : sources) {
        platform::Path destination;
        // A source whose destination path cannot be formed is dropped without asking.
        if (!JoinTreePath(folder, LastComponent(source), platform::Path::npos, &destination)) continue;
        if (SamePath(source, destination)) continue;
        // An existing file or folder under the destination name needs the user's agreement; a
        // refusal drops only that source.
        if (platform::GetAttributes(destination) != platform::kInvalidAttributes) {
            const std::u16string question =
                platform::FormatText(u"The file %s already exists.   Would you like to overwrite it?", {destination});
            if (!questions.Ask(platform::Truncated(question, kOverwriteTextUnits))) continue;
        }
        placed.push_back(source);
    }
    return placed;
}

bool PlaceWithShell(UINT operation, const std::vector<std::u16string>& sources, const platform::Path& folder,
                    OverwriteQuestions& questions, FILEOP_FLAGS flags) {
    const std::vector<std::u16string> placed = SourcesToPlace(sources, folder, questions);
    // When every source was dropped, the list is empty and nothing reaches the shell.
    return RunShellFileOperation(operation, placed, folder, flags | FOF_NOCONFIRMATION);
}

bool DroppedFileName(HDROP drop, UINT index, std::u16string* name) {
    constexpr UINT kNameUnits = capacity::kLongPathUnits;
    // A null buffer asks only for the name's length, without its terminator.
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    if (length == 0 || length >= kNameUnits) return false;
    std::u16string text(length + 1, u'\0');
    // The buffer has one unit more for the terminator, and the copied count must match the length
    // first reported.
    if (DragQueryFileW(drop, index, reinterpret_cast<wchar_t*>(&text[0]), length + 1) != length) return false;
    text.resize(length);
    *name = std::move(text);
    return true;
}
