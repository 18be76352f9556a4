#include "commands/DragDropCommand.h"

#include "commands/ExplorerView.h"
#include "commands/ShellFileOperation.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "plan/CopyRoom.h"
#include "platform/Capacities.h"
#include "rules/TreePaths.h"

void MoveDraggedItems(const std::vector<std::u16string>& sources, const platform::Path& target) {
    // A move is undone by dragging back, but a file it replaced is gone:
    // that is asked about first.
    OverwriteQuestions questions(Explorer().mainWindow());
    PlaceWithShell(FO_MOVE, sources, target, questions, 0);
}

void CopyDroppedFiles(HDROP drop, const platform::Path& target) {
    // Longest destination a dropped file may have, in units: a cut one would name another file.
    constexpr size_t kDestinationUnits = capacity::kLongPathUnits - 1;
    OverwriteQuestions questions(Explorer().mainWindow());
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::u16string source;
        if (!DroppedFileName(drop, index, &source)) continue;
        if (!HasRoomToCopy(source, target)) continue;
        platform::Path destination;
        if (!JoinTreePath(target, LastComponent(source), kDestinationUnits, &destination)) continue;
        // A file of that name in the folder is the user's: asked about first.
        if (SourcesToPlace({source}, target, questions).empty()) continue;
        RunShellFileOperation(FO_COPY, {source}, destination, FOF_NOCONFIRMATION);
    }
}
