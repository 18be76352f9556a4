#include "tests/support/ScriptedPrompt.h"

#include "platform/Text.h"

ScriptedPrompt::ScriptedPrompt() { platform::SetPrompt(this); }
ScriptedPrompt::~ScriptedPrompt() { platform::SetPrompt(nullptr); }

int ScriptedPrompt::Message(platform::WindowRef owner, const std::u16string& text, const std::u16string& caption,
                            uint32_t style) {
    shown_.push_back({owner, text, caption, style});
    if (!answers_.empty()) {
        const int id = answers_.front();
        answers_.pop_front();
        return id;
    }
    return (style & 0x0F) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk;
}

std::string Printable(const std::u16string& text) { return platform::ToUtf8(text); }
