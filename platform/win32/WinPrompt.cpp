// The Windows prompt: real message boxes.
#include <windows.h>

#include "platform/Prompt.h"

namespace platform {
namespace {

class WinPrompt : public Prompt {
public:
    int Message(WindowRef owner, const std::u16string& text, const std::u16string& caption, uint32_t style) override {
        HWND hwnd = owner == kDesktopOwner ? GetDesktopWindow() : static_cast<HWND>(owner);
        return MessageBoxW(hwnd, reinterpret_cast<const wchar_t*>(text.c_str()),
                           reinterpret_cast<const wchar_t*>(caption.c_str()), style);
    }
};

}  // namespace

Prompt& SystemPrompt() {
    static WinPrompt prompt;
    return prompt;
}

}  // namespace platform
