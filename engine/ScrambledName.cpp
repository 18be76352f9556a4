/*
 * Gives each container a disk name derived from its plain name. The name is upper-cased, each
 * UTF-16 unit is fed to a Tiger hash, and the first 12 digest bytes become 24 hex digits followed
 * by the scrambled extension. ScrambleDestination rewrites only the file part of an item's
 * destination, and only when scrambling is on.
 */
#include "engine/ScrambledName.h"

#include <cstdio>

#include "crypto/Tiger.h"
#include "platform/FileSystem.h"

std::u16string ScrambledFileName(const std::u16string& fileName) {
    const std::u16string upper = platform::UpperCase(fileName);
    CTiger tiger;
    for (char16_t unit : upper) {
        // Low byte first, so the hash sees the name as little-endian UTF-16 whatever the host's
        // byte order.
        const uint8_t bytes[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        tiger.Update(bytes, sizeof bytes);
    }
    uint8_t digest[CTiger::kDigestBytes] = {};
    tiger.Final(digest);

    // The digit case alternates by byte, not by digit: existing disk names depend on it.
    char hex[32];
    // Twelve bytes give 24 digits, which fit the 32-unit buffer with its terminator.
    std::snprintf(hex, sizeof hex, "%02x%02X%02x%02X%02x%02X%02x%02X%02x%02X%02x%02X", digest[0], digest[1], digest[2],
                  digest[3], digest[4], digest[5], digest[6], digest[7], digest[8], digest[9], digest[10], digest[11]);
    std::u16string name;
    // The digits are ASCII, so widening each char gives the same text in UTF-16.
    for (const char* p = hex; *p != '\0'; ++p) name += static_cast<char16_t>(*p);
    return name + kScrambledExtension;
}

void ScrambleDestination(EncryptWorkItem& item, bool scrambleNames) {
    if (!scrambleNames) return;

    const platform::Path full = platform::FullPath(item.destination);
    // Both separators count, so a name after the last backslash is found even where the platform's
    // own separator differs.
    const char16_t separators[] = {platform::kPathSeparator, u'\\', u'\0'};
    const size_t cut = full.find_last_of(separators);
    // With no separator the whole path is the name; with "C:\docs\a.txt" the cut is the last
    // backslash and only "a.txt" is hashed.
    const size_t nameStart = cut == platform::Path::npos ? 0 : cut + 1;
    item.destination = full.substr(0, nameStart) + ScrambledFileName(full.substr(nameStart));
}
