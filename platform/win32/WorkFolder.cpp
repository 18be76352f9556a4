#include "platform/WorkFolder.h"

namespace platform {

Path PrivateWorkFolder(const std::u16string& name) {
    const Path folder = TempFolder() + name;
    CreateFolder(folder);
    return folder + kPathSeparator;
}

}  // namespace platform
