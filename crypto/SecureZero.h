// Clearing secrets so that the compiler cannot drop the stores as dead.
#pragma once
#include <cstddef>

void SecureZero(void* p, size_t n);

// Clears every unit a string's buffer holds, its spare capacity included,
// and leaves it empty; the buffer stays allocated, so no copy is left behind.
template <class String>
void SecureClear(String& text) {
    text.resize(text.capacity());
    if (!text.empty()) SecureZero(&text[0], text.size() * sizeof(text[0]));
    text.clear();
}
