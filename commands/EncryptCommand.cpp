/*
 * Turns plain files into containers, either for the list's selection or for files picked in an
 * open-file dialog. Both branches build an EncryptPlan over a CEncryptJob, with the
 * name-scrambling option read fresh from the config, and then run the job. The plan gets a
 * PlanObserver that either keeps the window responsive while scanning or asks overwrite questions
 * through the window's dialog. For the selection, every path is scanned first under busy states
 * with messages pumped. After the job, the rows of both sources and destinations are reread unless
 * names were scrambled.
 */
#include "commands/EncryptCommand.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "commands/ExplorerView.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "engine/EncryptJob.h"
#include "plan/EncryptPlan.h"
#include "plan/PathLimits.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "rules/TreePaths.h"
#include "vault/VaultConfig.h"

namespace {

// The capacity, in units, of the dialog's result, which must hold every chosen file.
constexpr size_t kOpenResultUnits = 280000;

// The window stays alive while a large tree is scanned.
class ScanningWindow : public PlanObserver {
public:
    void Scanning(const platform::Path& path) override {
        // The busy state shows each scanned path only for one pump of messages.
        BusyScope scanning(true, platform::FormatText(u"Scanning %s", {path}));
        PumpMessages();
    }
};

// Asks in the window's own overwrite dialog, once for all remaining files
// when the user says so.
class ImportWindow : public PlanObserver {
public:
    ImportWindow() : questions_(Explorer().mainWindow()) {}
    bool ConfirmOverwrite(const std::u16string& question) override { return questions_.Ask(question); }

private:
    OverwriteQuestions questions_;
};

// The option may have changed on disk since start-up.
bool ScrambleOptionNow() {
    // The config is reloaded on every call.
    g_config.Load();
    // Only the value 1 turns scrambling on.
    return g_config.scrambleNames() == 1;
}

void UpdateListRows(CEncryptJob& job) {
    for (const EncryptWorkItem& item : job.items()) {
        // Either path may still be a row, so both are looked up. Paths outside the current folder
        // give -1 and are skipped.
        for (const platform::Path* path : {&item.destination, &item.source}) {
            const int index = Explorer().findRow(*path);
            if (index != -1) Explorer().updateRow(*path, index);
        }
    }
}

}  // namespace

void EncryptCommand() {
    if (Explorer().selectedCount() > 0) {
        EncryptSelection();
    } else {
        ImportFiles();
    }
}

void EncryptSelection() {
    // An empty selection does nothing, even when this is called directly.
    if (Explorer().selectedCount() == 0) return;
    EncryptPaths(Explorer().selection());
}

void EncryptPaths(const std::vector<std::u16string>& paths) {
    if (paths.empty()) return;
    CEncryptJob job;
    ScanningWindow window;
    EncryptPlan plan(job, ScrambleOptionNow(), window);
    BusyScope busy(true, u"Scanning for files");
    PumpMessages();
    for (const std::u16string& path : paths) {
        const platform::Path full = platform::FullPath(path);
        {
            // The row's name is shown under the current folder, cut to kSourcePathUnits. This
            // inner state ends before the next pump, so the outer text comes back.
            BusyScope entry(true,
                            platform::Truncated(Explorer().currentFolder() + LastComponent(full), kSourcePathUnits));
            PumpMessages();
            plan.Add(full);
        }
        PumpMessages();
    }

    plan.NoteDestinations();
    if (HWND main = Explorer().mainWindow()) EnableWindow(main, TRUE);
    job.Run();
    plan.FinishAfterJob();
    // With scrambled names the rows are not updated one by one.
    if (!plan.scrambleNames()) UpdateListRows(job);
}

void ImportFiles() {
    platform::OpenFilesRequest request;
    request.title = u"Select files for encryption";
    request.filters = {{u"All Files", u"*.*"}, {u"Image Files", u"*.jpg;*.gif;*.bmp"}};
    request.resultCapacity = kOpenResultUnits;
    const std::vector<std::u16string> chosen = platform::ChooseFiles(platform::MainWindow(), request);
    // A cancelled dialog yields no files, and nothing is planned.
    if (chosen.empty()) return;

    CEncryptJob job;
    ImportWindow window;
    EncryptPlan plan(job, ScrambleOptionNow(), window);
    // Every chosen file goes into the current folder, and overwrite questions come in the order of
    // the chosen files.
    for (const std::u16string& source : chosen) plan.AddImported(source, Explorer().currentFolder());
    job.Run();
}
