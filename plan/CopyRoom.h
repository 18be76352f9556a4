// Whether a plain file copied out of the drive (or into it) fits on its destination.
#pragma once
#include "platform/FileSystem.h"

// True when the volume of `destination` has room for the file at `source`.
// Not enough room is reported as a copy error; a source whose size cannot be read
// gives false without a message.
bool HasRoomToCopy(const platform::Path& source, const platform::Path& destination);
