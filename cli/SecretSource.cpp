#include "cli/SecretSource.h"

#include <iostream>

#include "cli/Terminal.h"
#include "crypto/SecureZero.h"
#include "platform/Text.h"

bool SecretSource::Read(const std::string& prompt, SecretText* secret, std::string* error) {
    // Reserved up front so that reading never moves a part of the secret
    // into a buffer that is freed without being cleared.
    std::string line;
    line.reserve(4 * SecretText::kReservedUnits);
    bool read;
    if (fromStdin_) {
        read = static_cast<bool>(std::getline(std::cin, line));
        if (!read) *error = "standard input ended before the " + prompt.substr(0, prompt.find(':')) + " was given";
        if (!line.empty() && line.back() == '\r') line.pop_back();
    } else {
        read = ReadTerminalSecret(prompt, &line, error);
    }
    if (read) {
        std::u16string units = platform::FromUtf8(line);
        secret->Assign(units);
        SecureClear(units);
    }
    SecureClear(line);
    return read;
}
