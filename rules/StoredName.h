// Whether the name kept inside a container may become a file name. The name
// comes from the drive, so it is hostile: a container can carry any text
// there, and a name that climbs out of its folder, names a device or hides
// its real extension must never reach a path.
#pragma once
#include <string>

#include "platform/FileSystem.h"

// A single, ordinary file name: not empty, not all dots, none of \ / : * ? " < > |,
// no control or bidirectional-control character, no half of a surrogate pair
// alone, no trailing dot or space,
// and no reserved device name with any extension.
bool IsSafeStoredName(const std::u16string& name);

// `folder` joined with the stored name, when the name is safe and the
// joined path still lies directly in `folder`; false and nothing written otherwise.
bool JoinStoredName(const platform::Path& folder, const std::u16string& name, platform::Path* out);
