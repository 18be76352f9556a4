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

// The window asks in its own overwrite dialog, shows what it is doing, and
// keeps its messages flowing while a tree is walked.
class DecryptWindow : public PlanObserver {
public:
    explicit DecryptWindow(const platform::Path& destRoot = platform::Path()) : destRoot_(destRoot) {}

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
    bool ConfirmOverwrite(const std::u16string& question) override {
        return ::ConfirmOverwrite(Explorer().mainWindow(), question);
    }
    void NotEncrypted() override {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        wchar_t text[kResourceTextUnits] = {};
        LoadStringW(instance, IDS_NOT_ENCRYPTED, text, kResourceTextUnits);
        platform::ShowMessage(platform::MainWindow(), reinterpret_cast<const char16_t*>(text), u"Vaultkeep Error",
                              platform::kMbOk);
    }

private:
    platform::Path destRoot_;
};

bool ChooseDestination(const std::u16string& title, platform::Path* folder) {
    return platform::ChooseFolder(platform::MainWindow(), platform::Truncated(title, kTitleUnits), folder);
}

void DecryptInPlace(const std::vector<std::u16string>& paths) {
    BusyScope busy(true, u"Decrypting");
    DecryptWindow window;
    for (const std::u16string& path : paths) {
        if (platform::IsFolder(path)) {
            DecryptFolder(path);
            return;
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
    platform::Path chosen;
    if (!ChooseDestination(platform::FormatText(u"Select the destination folder to decrypt %s", {folderPath}), &chosen))
        return;
    CDecryptJob job;
    DecryptWindow window(chosen);
    DecryptPlan plan(job, window);
    if (plan.AddFolder(folderPath, chosen, Explorer().currentFolder())) job.Run();
}
