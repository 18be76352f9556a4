/*
 * Gives the default front, which drops progress and failures and puts overwrite questions and the
 * not-encrypted error in message boxes owned by the main window; PlainObserver hands out one
 * shared instance created on first use.
 */
#include "plan/PlanObserver.h"

#include "platform/Prompt.h"

void PlanObserver::Scanning(const platform::Path&) {}

void PlanObserver::Copying(const platform::Path&, const platform::Path&) {}

bool PlanObserver::ConfirmOverwrite(const std::u16string& question) {
    // Only a Yes answer allows the overwrite; No or any other result of the box refuses it.
    return platform::ShowMessage(platform::MainWindow(), question, u"Confirmation Required", platform::kMbYesNo) ==
           platform::kIdYes;
}

void PlanObserver::NotEncrypted() {
    platform::ShowMessage(platform::MainWindow(),
                          u"The file you have selected is not encrypted.   Please select an encrypted file before "
                          u"pressing the decrypt button.",
                          u"Vaultkeep Error", platform::kMbOk);
}

void PlanObserver::Failed(const std::u16string&) {}

void PlanObserver::CopyFailed(const platform::Path& from, const platform::Path& to, uint32_t error) {
    // Goes through Failed, so a front that overrides only Failed still hears of copy failures.
    Failed(u"cannot copy " + from + u" to " + to + u": " + platform::SystemMessage(error));
}

size_t PlanObserver::WindowsLength(const platform::Path& path) { return path.size(); }

PlanObserver& PlainObserver() {
    static PlanObserver observer;
    return observer;
}
