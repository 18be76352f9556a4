// Where passwords and answers come from: the terminal without echo, or
// standard input one line each (--password-stdin). Never the command line.
#pragma once
#include <string>

#include "crypto/SecretText.h"

class SecretSource {
public:
    explicit SecretSource(bool fromStdin) : fromStdin_(fromStdin) {}
    // False with a reason when nothing could be read.
    bool Read(const std::string& prompt, SecretText* secret, std::string* error);

private:
    bool fromStdin_;
};
