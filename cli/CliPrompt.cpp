#include "cli/CliPrompt.h"

#include <cstdio>

#include "cli/ShownText.h"
#include "cli/Terminal.h"
#include "platform/Text.h"

std::string ConsoleText(const std::u16string& text) {
    // Line ends stay; every other control character, which may come from a
    // name on the drive, does not reach the terminal.
    std::string out;
    size_t start = 0;
    for (size_t end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1) {
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        out += Shown(line) + "\n";
    }
    std::u16string last = text.substr(start);
    if (!last.empty() && last.back() == u'\r') last.pop_back();
    return out + Shown(last);
}

namespace {

// Where the window's text speaks of windows, buttons or restarting the
// program, the command line says what happened in its own words.
const struct {
    const char16_t* caption;
    const char16_t* textStart;  // empty: any text under that caption
    const char16_t* said;
} kCommandLineWording[] = {
    {u"Password Change Complete", u"",
     u"The password of this drive has been changed; the next command asks for the new one."},
    {u"Password Change", u"Your password has been changed.",
     u"The password of this drive has been changed; the next command asks for the new one."},
    {u"Directory Error", u"", u"A folder cannot be decrypted into itself: give another folder with --to."},
    {u"Vaultkeep Error", u"The file you have selected is not encrypted.", u"This file is not encrypted."},
};

std::u16string CommandLineWording(const std::u16string& text, const std::u16string& caption) {
    for (const auto& entry : kCommandLineWording) {
        const std::u16string start = entry.textStart;
        if (caption == entry.caption && text.compare(0, start.size(), start) == 0) return entry.said;
    }
    return text;
}

}  // namespace

int CliPrompt::Message(platform::WindowRef, const std::u16string& shownText, const std::u16string& caption,
                       uint32_t style) {
    const std::u16string text = CommandLineWording(shownText, caption);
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
