// A password or recovery answer, held in one buffer that is cleared when the
// text is dropped. A secret in a plain string leaves copies in freed memory
// whenever the string grows or is copied, and those outlive the session.
#pragma once
#include <cstddef>
#include <string>

#include "crypto/SecureZero.h"

class SecretText {
public:
    // Every entry the program takes fits, so the buffer never moves.
    static constexpr size_t kReservedUnits = 1024;

    SecretText() { text_.reserve(kReservedUnits); }
    ~SecretText() { SecureClear(text_); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Copies the units in without letting the buffer move; a text too long
    // for it is cut, which no entry field of the program reaches.
    void Assign(const char16_t* units, size_t count) {
        SecureClear(text_);
        text_.append(units, count < text_.capacity() ? count : text_.capacity());
    }
    void Assign(const std::u16string& from) { Assign(from.data(), from.size()); }
    // Keeps the text as an entry of `capacity` units (terminator included) holds it.
    void Truncate(size_t capacity) {
        if (capacity == 0) {
            SecureClear(text_);
        } else if (text_.size() >= capacity) {
            text_.resize(capacity - 1);
        }
    }
    const std::u16string& str() const { return text_; }

private:
    std::u16string text_;
};
