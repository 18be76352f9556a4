/*
 * A record encodes as a four-byte marker, the key id as four little-endian bytes, then three
 * zero-terminated UTF-16LE texts. Decoding demands that exact layout with nothing left over.
 * ContainerUnderRoot rebases the recorded container path onto the root the drive has now.
 */
#include "engine/OpenedCopyRecord.h"

#include "engine/WorkItems.h"

namespace {

constexpr char kMagic[4] = {'V', 'K', 'O', 'C'};

// Low byte first; for example, 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::string* out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Each unit is written low byte first, and two zero bytes end the text.
void PutText(std::string* out, const std::u16string& text) {
    for (char16_t unit : text) {
        out->push_back(static_cast<char>(unit & 0xFF));
        out->push_back(static_cast<char>(unit >> 8));
    }
    out->append(2, '\0');
}

// One zero-terminated UTF-16LE text starting at *at; false when it runs off
// the end, is empty or is longer than `limit`.
bool TakeText(const std::string& bytes, size_t* at, size_t limit, std::u16string* out) {
    out->clear();
    for (;;) {
        if (*at + 2 > bytes.size()) return false;
        const char16_t unit =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[*at]) | static_cast<uint8_t>(bytes[*at + 1]) << 8);
        *at += 2;
        if (unit == 0) return !out->empty();
        // At most `limit` units are accepted before the terminator.
        if (out->size() == limit) return false;
        out->push_back(unit);
    }
}

bool HasSeparator(const std::u16string& name) {
    return name.find(u'\\') != std::u16string::npos || name.find(u'/') != std::u16string::npos;
}

}  // namespace

std::string EncodeOpenedCopyRecord(const OpenedCopyRecord& record) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(&out, record.keyId);
    PutText(&out, record.vaultRoot);
    PutText(&out, record.container);
    PutText(&out, record.copyName);
    return out;
}

bool DecodeOpenedCopyRecord(const std::string& bytes, OpenedCopyRecord* out) {
    // Eight bytes cover the marker and the key id, the least any record can have.
    if (bytes.size() < 8 || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) return false;
    OpenedCopyRecord record;
    for (int i = 0; i < 4; ++i) record.keyId |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 + i])) << (8 * i);
    size_t at = 8;
    // The final check rejects any bytes left after the third text.
    if (!TakeText(bytes, &at, kRecordPathUnits, &record.vaultRoot) ||
        !TakeText(bytes, &at, kRecordPathUnits, &record.container) ||
        !TakeText(bytes, &at, kRecordPathUnits, &record.copyName) || at != bytes.size())
        return false;
    // A name with a separator would lead the clean-up out of the copy's own folder.
    if (HasSeparator(record.copyName) || record.copyName == u"." || record.copyName == u"..") return false;
    *out = record;
    return true;
}

platform::Path ContainerUnderRoot(const OpenedCopyRecord& record, const platform::Path& root) {
    const size_t n = record.vaultRoot.size();
    // The container must be strictly longer than the recorded root and begin with it. For example,
    // root "E:\", container "E:\Docs\a" and new root "F:\" give "F:\Docs\a".
    if (record.container.size() <= n || !SamePath(record.container.substr(0, n), record.vaultRoot)) return {};
    return root + record.container.substr(n);
}
