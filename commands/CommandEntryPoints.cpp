/*
 * Shows an information box on the main window saying the named command is not built yet.
 */
#include "commands/CommandEntryPoints.h"

#include "platform/Prompt.h"

void ShowNotAvailable(const std::u16string& command) {
    platform::ShowMessage(platform::MainWindow(), command + u" is not available yet.", u"Vaultkeep",
                          platform::kMbOk | platform::kMbIconInformation);
}
