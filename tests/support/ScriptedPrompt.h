// A prompt that records every message and answers from a script, installed
// for the lifetime of the object.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/Prompt.h"

struct ShownMessage {
    platform::WindowRef owner;
    std::u16string text;
    std::u16string caption;
    uint32_t style;
};

class ScriptedPrompt : public platform::Prompt {
public:
    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // The next questions are answered in this order; a message without a
    // scripted answer gets OK (or No for a question).
    void Answer(int id) { answers_.push_back(id); }
    const std::vector<ShownMessage>& shown() const { return shown_; }
    void Clear() { shown_.clear(); }

    int Message(platform::WindowRef owner, const std::u16string& text, const std::u16string& caption,
                uint32_t style) override;

private:
    std::deque<int> answers_;
    std::vector<ShownMessage> shown_;
};

// Lets gtest print UTF-16 text readably in failure messages.
std::string Printable(const std::u16string& text);
