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

    // The next open-file dialogs answer these files in turn (an empty list
    // cancels); without a scripted answer the dialog is cancelled.
    void AnswerFiles(std::vector<std::u16string> files) { fileAnswers_.push_back(std::move(files)); }
    // The next folder browsers choose these folders in turn (empty cancels).
    void AnswerFolder(std::u16string folder) { folderAnswers_.push_back(std::move(folder)); }
    // Every open-file request and folder-browser title, in order.
    const std::vector<platform::OpenFilesRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<std::u16string>& folderTitles() const { return folderTitles_; }

    int Message(platform::WindowRef owner, const std::u16string& text, const std::u16string& caption,
                uint32_t style) override;
    std::vector<std::u16string> ChooseFiles(platform::WindowRef owner,
                                            const platform::OpenFilesRequest& request) override;
    bool ChooseFolder(platform::WindowRef owner, const std::u16string& title, std::u16string* folder) override;

private:
    std::deque<int> answers_;
    std::vector<ShownMessage> shown_;
    std::deque<std::vector<std::u16string>> fileAnswers_;
    std::deque<std::u16string> folderAnswers_;
    std::vector<platform::OpenFilesRequest> fileRequests_;
    std::vector<std::u16string> folderTitles_;
};

// Lets gtest print UTF-16 text readably in failure messages.
std::string Printable(const std::u16string& text);
