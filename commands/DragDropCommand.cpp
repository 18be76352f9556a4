#include "commands/DragDropCommand.h"

#include "commands/ShellFileOperation.h"
#include "plan/CopyRoom.h"
#include "platform/Capacities.h"
#include "rules/TreePaths.h"

void MoveDraggedItems(const std::vector<std::u16string>& sources, const platform::Path& target) {
    // No question of our own: a move inside the drive is undone by dragging
    // back, and the shell already asks before it replaces anything.
    RunShellFileOperation(FO_MOVE, sources, target, 0);
}

void CopyDroppedFiles(HDROP drop, const platform::Path& target) {
    // Longest destination a dropped file may have, in units: a cut one would name another file.
    constexpr size_t kDestinationUnits = capacity::kLongPathUnits - 1;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        std::u16string source;
        if (!DroppedFileName(drop, index, &source)) continue;
        if (!HasRoomToCopy(source, target)) continue;
        platform::Path destination;
        if (!JoinTreePath(target, LastComponent(source), kDestinationUnits, &destination)) continue;
        RunShellFileOperation(FO_COPY, {source}, destination, 0);
    }
}
