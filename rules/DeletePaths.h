// The paths the delete command's walk builds. They are refused rather than
// cut when they do not fit: a cut path names another file, which the walk
// would then delete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

// The walk's path buffers hold 260 units with the terminator.
constexpr size_t kDeletePathUnits = capacity::kPathUnits - 1;

// The entry `name` found by enumerating `path` (a file, a folder or a
// "<folder>\*.*" pattern): `path` cut after its last backslash, then `name`.
// False when `path` has no backslash or the result does not fit.
bool DeleteEntryPath(const platform::Path& path, const std::u16string& name, platform::Path* out);
// "<folder>\*.*", the pattern that enumerates a folder's contents; false when
// it does not fit.
bool DeleteContentsPattern(const platform::Path& folder, platform::Path* out);

// The attribute a file system sets on a link or junction (a reparse point).
constexpr uint32_t kAttrReparsePoint = 0x400;

// How the walk removes an entry it found, by the attributes its listing gave.
enum class DeleteKind {
    kFile,    // deleted as a file
    kLink,    // a link or junction, removed itself: its target lies outside what was chosen
    kFolder,  // emptied first, then removed
};
DeleteKind DeleteKindOf(uint32_t attributes);
