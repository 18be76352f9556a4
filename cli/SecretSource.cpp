#include "cli/SecretSource.h"

#include <iostream>

#include "cli/Terminal.h"
#include "platform/Text.h"

bool SecretSource::Read(const std::string& prompt, std::u16string* secret, std::string* error) {
    std::string line;
    if (fromStdin_) {
        if (!std::getline(std::cin, line)) {
            *error = "standard input ended before the " + prompt.substr(0, prompt.find(':')) + " was given";
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
    } else if (!ReadTerminalSecret(prompt, &line, error)) {
        return false;
    }
    *secret = platform::FromUtf8(line);
    return true;
}
