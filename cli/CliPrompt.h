// The messages of the core (the same texts the window shows in its boxes)
// written to standard error as "Caption: text". Questions are answered from
// the --yes option, since standard input may carry the password.
#pragma once
#include "platform/Prompt.h"

class CliPrompt : public platform::Prompt {
public:
    explicit CliPrompt(bool answerYes) : answerYes_(answerYes) {}
    int Message(platform::WindowRef owner, const std::u16string& text, const std::u16string& caption,
                uint32_t style) override;
    // Messages that were not questions: each one tells of something not done.
    int notices() const { return notices_; }
    int declined() const { return declined_; }

private:
    bool answerYes_;
    int notices_ = 0;
    int declined_ = 0;
};

// Windows line ends and the window's double blank lines as plain text lines.
std::string ConsoleText(const std::u16string& text);
