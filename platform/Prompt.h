// Every message box, file dialog and folder browser goes through one Prompt,
// so tests can answer them and read their exact text and caption.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A window handle (HWND on Windows); nullptr means no owner.
using WindowRef = void*;
// Stands for the desktop window, which the Windows prompt looks up when shown.
extern const WindowRef kDesktopOwner;

// Styles and answers carry the values of the Windows message box.
enum : uint32_t {
    kMbOk = 0x00,
    kMbYesNo = 0x04,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdYes = 6,
    kIdNo = 7,
};

// What the open-file dialog is asked for.
struct OpenFilesRequest {
    std::u16string title;
    // Pairs of a label and its patterns ("All Files", "*.*"); the first is selected.
    std::vector<std::pair<std::u16string, std::u16string>> filters;
    // Longest answer the caller accepts, in UTF-16 units, as the dialog's buffer.
    size_t resultCapacity = 280000;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual int Message(WindowRef owner, const std::u16string& text, const std::u16string& caption, uint32_t style) = 0;
    // Several existing files, chosen in the system's open-file dialog; each
    // answer is a full path. Empty when cancelled or failed. A prompt without
    // a dialog cancels.
    virtual std::vector<std::u16string> ChooseFiles(WindowRef owner, const OpenFilesRequest& request);
    // A folder chosen in the system's folder browser (new style, with an edit
    // box); false when cancelled.
    virtual bool ChooseFolder(WindowRef owner, const std::u16string& title, std::u16string* folder);
};

// The explorer's main window once it exists, the owner of most messages.
WindowRef MainWindow();
void SetMainWindow(WindowRef window);

// The platform's own prompt unless a test installed another.
Prompt& CurrentPrompt();
// nullptr restores the platform's own prompt.
void SetPrompt(Prompt* prompt);
Prompt& SystemPrompt();

inline int ShowMessage(WindowRef owner, const std::u16string& text, const std::u16string& caption, uint32_t style) {
    return CurrentPrompt().Message(owner, text, caption, style);
}

inline std::vector<std::u16string> ChooseFiles(WindowRef owner, const OpenFilesRequest& request) {
    return CurrentPrompt().ChooseFiles(owner, request);
}

inline bool ChooseFolder(WindowRef owner, const std::u16string& title, std::u16string* folder) {
    return CurrentPrompt().ChooseFolder(owner, title, folder);
}

}  // namespace platform
