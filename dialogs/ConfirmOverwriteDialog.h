// "Confirmation Required" (dialog 322): may an existing file be overwritten?
#pragma once
#include <windows.h>

#include <string>

struct OverwriteAnswer {
    bool yes = false;
    // "Apply this action to all remaining files" was ticked.
    bool forAll = false;
};

// The user's answer; No when the dialog ends any other way. The text is cut
// to 1024 characters.
OverwriteAnswer AskOverwrite(HWND owner, const std::u16string& text);
// True when the user answers Yes.
bool ConfirmOverwrite(HWND owner, const std::u16string& text);

// The overwrite questions of one command: once an answer is given for all
// remaining files, it stands for the rest of the command without asking.
class OverwriteQuestions {
public:
    explicit OverwriteQuestions(HWND owner) : owner_(owner) {}
    bool Ask(const std::u16string& text);

private:
    HWND owner_;
    bool answered_ = false;
    bool answer_ = false;
};
