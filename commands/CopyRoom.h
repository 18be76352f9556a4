// Whether a file copied into the drive (or out of it) fits on its destination.
#pragma once
#include <string>

// True when the drive of `destination` has room for the file at `source`.
// Not enough room is reported ("Copy Error") to the user; a source whose
// attributes cannot be read gives false without a message.
bool HasRoomToCopy(const std::u16string& source, const std::u16string& destination);
