#include "cli/CliPrompt.h"

#include <cstdio>

#include "cli/Terminal.h"
#include "platform/Text.h"

std::string ConsoleText(const std::u16string& text) {
    std::string out;
    for (char c : platform::ToUtf8(text))
        if (c != '\r') out += c;
    return out;
}

int CliPrompt::Message(platform::WindowRef, const std::u16string& text, const std::u16string& caption,
                       uint32_t style) {
    const bool question = (style & 0x0F) == platform::kMbYesNo;
    // A progress bar may stand on the line: wipe it first.
    if (StderrIsTerminal()) std::fprintf(stderr, "\r%*s\r", TerminalColumns() - 1, "");
    std::fprintf(stderr, "%s: %s\n", ConsoleText(caption).c_str(), ConsoleText(text).c_str());
    if (!question) {
        ++notices_;
        return platform::kIdOk;
    }
    if (answerYes_) {
        std::fprintf(stderr, "  -> Yes (--yes)\n");
        return platform::kIdYes;
    }
    ++declined_;
    std::fprintf(stderr, "  -> No (give --yes to answer Yes)\n");
    return platform::kIdNo;
}
