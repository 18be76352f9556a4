// Where passwords and answers come from: the terminal without echo, or
// standard input one line each (--password-stdin). Never the command line.
#pragma once
#include <string>

class SecretSource {
public:
    explicit SecretSource(bool fromStdin) : fromStdin_(fromStdin) {}
    // False with a reason when nothing could be read.
    bool Read(const std::string& prompt, std::u16string* secret, std::string* error);

private:
    bool fromStdin_;
};
