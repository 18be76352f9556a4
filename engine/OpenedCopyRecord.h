// The note kept in the temporary folder beside each decrypted copy of an
// opened container, naming the container it belongs to, so that a copy left
// behind by a crash can be put back into it at the next start.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

struct OpenedCopyRecord {
    // The vault the container belongs to: several drives share one temporary
    // folder, and a copy must never be enciphered under another drive's key.
    uint32_t keyId = 0;
    // The drive root the container lay under; the drive may come back under another letter.
    platform::Path vaultRoot;
    platform::Path container;
    // The copy's file name, which is the container's stored name.
    std::u16string copyName;
};

// Longest path a record holds, in UTF-16 units.
constexpr size_t kRecordPathUnits = capacity::kLongPathUnits - 1;

std::string EncodeOpenedCopyRecord(const OpenedCopyRecord& record);
// False for anything but a whole, well-formed record.
bool DecodeOpenedCopyRecord(const std::string& bytes, OpenedCopyRecord* out);

// The container's path with the recorded root replaced by `root`; empty when
// the container does not lie under the recorded root.
platform::Path ContainerUnderRoot(const OpenedCopyRecord& record, const platform::Path& root);
