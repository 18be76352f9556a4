// Without a window system a message goes to standard error; a question is
// answered "No".
#include <cstdio>

#include "platform/Prompt.h"
#include "platform/Text.h"

namespace platform {
namespace {

class ConsolePrompt : public Prompt {
public:
    int Message(WindowRef, const std::u16string& text, const std::u16string& caption, uint32_t style) override {
        std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
        // Nobody can answer a question here, so nothing is overwritten or removed.
        return (style & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
    }
};

}  // namespace

Prompt& SystemPrompt() {
    static ConsolePrompt prompt;
    return prompt;
}

}  // namespace platform
