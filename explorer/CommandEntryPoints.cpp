/*
 * Each command entry point shows one shared informational message saying its command is not
 * available yet. The entry points differ only in the command name they pass, which is put in front
 * of the fixed text.
 */
#include "explorer/CommandEntryPoints.h"

#include <string>

#include "platform/Prompt.h"

namespace {

void ShowNotAvailable(const std::u16string& command) {
    // Shown over the main window with only an OK button, so the box just informs and asks nothing.
    platform::ShowMessage(platform::MainWindow(), command + u" is not available yet.", u"Vaultkeep",
                          platform::kMbOk | platform::kMbIconInformation);
}

}  // namespace

void EncryptSelection() { ShowNotAvailable(u"Encrypt"); }
void ImportFiles() { ShowNotAvailable(u"Import"); }
void DecryptSelection() { ShowNotAvailable(u"Decrypt"); }
void DecryptSelectionTo() { ShowNotAvailable(u"Decrypt to"); }
void CreateNewFolder() { ShowNotAvailable(u"Create Folder"); }
void OpenSelection() { ShowNotAvailable(u"Open"); }
void OpenSelectionWith() { ShowNotAvailable(u"Open With"); }
void DeleteSelection() { ShowNotAvailable(u"Delete"); }
void RenameFocused() { ShowNotAvailable(u"Rename"); }
void CutSelection() { ShowNotAvailable(u"Cut"); }
void CopySelection() { ShowNotAvailable(u"Copy"); }
void PasteFiles() { ShowNotAvailable(u"Paste"); }
