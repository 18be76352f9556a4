/*
 * Holds the prompt and the main window shared by the whole process, and gives Prompt's dialog
 * defaults: a prompt without its own dialogs answers as if the user cancelled.
 */
#include "platform/Prompt.h"

#include <atomic>

namespace platform {

const WindowRef kDesktopOwner = reinterpret_cast<WindowRef>(static_cast<intptr_t>(-2));

namespace {
std::atomic<Prompt*> g_prompt{nullptr};
std::atomic<WindowRef> g_mainWindow{nullptr};
}  // namespace

WindowRef MainWindow() { return g_mainWindow; }
void SetMainWindow(WindowRef window) { g_mainWindow = window; }

Prompt& CurrentPrompt() {
    Prompt* prompt = g_prompt.load();
    // With no test prompt installed, every call falls through to SystemPrompt.
    return prompt ? *prompt : SystemPrompt();
}

void SetPrompt(Prompt* prompt) { g_prompt = prompt; }

std::vector<std::u16string> Prompt::ChooseFiles(WindowRef, const OpenFilesRequest&) { return {}; }

bool Prompt::ChooseFolder(WindowRef, const std::u16string&, std::u16string*) { return false; }

}  // namespace platform
