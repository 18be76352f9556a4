/*
 * Stands in for the platform's prompts for as long as it lives: the constructor installs it and
 * the destructor removes it. Each dialog call first records what was asked, then takes the next
 * scripted answer from the front of its queue, or falls back to a default when that queue is
 * empty.
 */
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
    // Only the low four bits of the style, which hold the button set, are compared, so icon and
    // default-button flags do not change the fallback.
    return (style & 0x0F) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk;
}

std::vector<std::u16string> ScriptedPrompt::ChooseFiles(platform::WindowRef,
                                                        const platform::OpenFilesRequest& request) {
    fileRequests_.push_back(request);
    if (fileAnswers_.empty()) return {};
    std::vector<std::u16string> files = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return files;
}

bool ScriptedPrompt::ChooseFolder(platform::WindowRef, const std::u16string& title, std::u16string* folder) {
    folderTitles_.push_back(title);
    if (folderAnswers_.empty()) return false;
    std::u16string answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
    // An empty scripted folder is used up but cancels the dialog, leaving *folder untouched.
    if (answer.empty()) return false;
    *folder = answer;
    return true;
}

std::string Printable(const std::u16string& text) { return platform::ToUtf8(text); }
