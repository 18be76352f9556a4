// Disk names of containers when names are scrambled: a stable hash of the
// plain name, so the same name in the same folder meets its container again.
#pragma once
#include <string>

#include "engine/WorkItems.h"

constexpr char16_t kScrambledExtension[] = u".vxx";

// 24 hexadecimal digits from the Tiger digest of the upper-cased name, then ".vxx".
std::u16string ScrambledFileName(const std::u16string& fileName);

// With the option on, replaces the file part of the item's destination by
// its scrambled name. The path is kept whole.
void ScrambleDestination(EncryptWorkItem& item, bool scrambleNames);
