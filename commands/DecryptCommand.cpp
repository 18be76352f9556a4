#include "commands/DecryptCommand.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "commands/ExplorerView.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "engine/DecryptJob.h"
#include "plan/DecryptPlan.h"
#include "platform/Capacities.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "res/resource.h"

namespace {

constexpr size_t kTitleUnits = 1000;
constexpr size_t kBusyTextUnits = 300;
constexpr int kResourceTextUnits = capacity::kPathUnits;

constexpr size_t kMessageUnits = 1024;

// The window asks in its own overwrite dialog, shows what it is doing, and
// keeps its messages flowing while a tree is walked. One window serves a
// whole command, so an answer given for all remaining files holds to its end.
class DecryptWindow : public PlanObserver {
public:
    DecryptWindow() : questions_(Explorer().mainWindow()) {}

    // The folder the next tree is mirrored into, for the busy text.
    void SetDestinationRoot(const platform::Path& destRoot) { destRoot_ = destRoot; }

    void Scanning(const platform::Path& path) override {
        BusyScope busy(true,
                       platform::Truncated(platform::FormatText(u"Please Wait: Checking %s %s", {destRoot_, path}),
                                           kBusyTextUnits));
        PumpMessages();
    }
    void Copying(const platform::Path& from, const platform::Path& to) override {
        Explorer().showStatus(platform::Truncated(
            platform::FormatText(u"Please Wait: Copying non encrypted %s to %s", {from, to}), kBusyTextUnits));
    }
    bool ConfirmOverwrite(const std::u16string& question) override { return questions_.Ask(question); }
    void CopyFailed(const platform::Path& from, const platform::Path& to, uint32_t error) override {
        const std::u16string text =
            platform::FormatText(u"The file %s could not be copied to %s.\r\n\r\nWindows message: %s",
                                 {from, to, platform::SystemMessage(error)});
        platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, kMessageUnits), u"Copy Error",
                              platform::kMbOk);
    }
    // The planning words what it left undone as a line of the command line's
    // report; the window shows it as a sentence.
    void Failed(const std::u16string& what) override {
        std::u16string text = what;
        if (!text.empty() && text[0] >= u'a' && text[0] <= u'z') text[0] = static_cast<char16_t>(text[0] - u'a' + u'A');
        text += u'.';
        platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, kMessageUnits), u"Vaultkeep Error",
                              platform::kMbOk);
    }
    void NotEncrypted() override {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        wchar_t text[kResourceTextUnits] = {};
        LoadStringW(instance, IDS_NOT_ENCRYPTED, text, kResourceTextUnits);
        platform::ShowMessage(platform::MainWindow(), reinterpret_cast<const char16_t*>(text), u"Vaultkeep Error",
                              platform::kMbOk);
    }

private:
    OverwriteQuestions questions_;
    platform::Path destRoot_;
};

bool ChooseDestination(const std::u16string& title, platform::Path* folder) {
    return platform::ChooseFolder(platform::MainWindow(), platform::Truncated(title, kTitleUnits), folder);
}

void DecryptFolderWith(const platform::Path& folderPath, DecryptWindow& window) {
    platform::Path chosen;
    if (!ChooseDestination(platform::FormatText(u"Select the destination folder to decrypt %s", {folderPath}), &chosen))
        return;
    CDecryptJob job;
    window.SetDestinationRoot(chosen);
    DecryptPlan plan(job, window);
    if (plan.AddFolder(folderPath, chosen)) job.Run();
}

void DecryptInPlace(const std::vector<std::u16string>& paths) {
    BusyScope busy(true, u"Decrypting");
    DecryptWindow window;
    // Folders and files alike, each in its turn: a folder is mirrored into a
    // folder the user chooses, and the rows after it still follow.
    for (const std::u16string& path : paths) {
        if (platform::IsFolder(path)) {
            DecryptFolderWith(path, window);
            continue;
        }
        // Each file is asked about and decrypted before the next is looked at.
        CDecryptJob job;
        DecryptPlan plan(job, window);
        if (plan.AddInPlace(path, true)) job.Run();
    }
}

void DecryptInto(const std::vector<std::u16string>& paths) {
    const std::u16string title =
        u"Select the destination folder to decrypt " + platform::FromUtf8(std::to_string(paths.size())) + u" files.";
    platform::Path chosen;
    if (!ChooseDestination(title, &chosen)) return;

    CDecryptJob job;
    DecryptWindow window;
    DecryptPlan plan(job, window);
    for (const std::u16string& path : paths) plan.AddInto(path, chosen);
    if (!job.items().empty()) job.Run();
}

}  // namespace

void DecryptSelection() { DecryptCommand(true); }
void DecryptSelectionTo() { DecryptCommand(false); }

void DecryptCommand(bool inPlace) {
    Explorer().syncCurrentFolder();
    if (Explorer().selectedCount() == 0 || Explorer().focusInTree()) {
        DecryptFolder(Explorer().currentFolder());
        return;
    }
    const std::vector<std::u16string> paths = Explorer().selection();
    if (inPlace) {
        DecryptInPlace(paths);
    } else {
        DecryptInto(paths);
    }
}

void DecryptFolder(const platform::Path& folderPath) {
    DecryptWindow window;
    DecryptFolderWith(folderPath, window);
}
