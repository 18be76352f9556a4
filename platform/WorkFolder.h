// The folder under the temporary folder where jobs keep their work files.
#pragma once
#include "platform/FileSystem.h"

namespace platform {

// `name`'s folder of this user's own under the temporary folder, created if
// missing, ending in the separator. On Windows the temporary folder is the
// user's own already. On Linux it is shared by every user, so the folder is
// named for the user, made 0700, and used only when it is a real directory
// that this user owns and nobody else may enter; otherwise a fresh one is
// made beside it (a run that must use it cannot find what an earlier run left).
Path PrivateWorkFolder(const std::u16string& name);

}  // namespace platform
