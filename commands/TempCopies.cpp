/*
 * Keeps deciphered copies of opened containers in the work folder, one slot per opening. A slot is
 * a record file named with "Opened-", eight hex digits and ".rec", beside a folder of the same
 * stem that holds the copy under its stored name. The record, which holds the key id, vault root,
 * container and copy name, is written before the folder is made. It is deleted only after the copy
 * and the folder are gone. A slot that could not be cleared therefore keeps its record, and a
 * later scan with the same key finds it again.
 */
#include "commands/TempCopies.h"

#include <windows.h>

#include "engine/ContainerIo.h"
#include "engine/WipeFile.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/Wide.h"
#include "rules/StoredName.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

constexpr char16_t kPrefix[] = u"Opened-";
constexpr char16_t kRecordSuffix[] = u".rec";
// Subtracting 1 drops the terminating zero from the count.
constexpr size_t kPrefixUnits = sizeof kPrefix / sizeof(char16_t) - 1;
constexpr size_t kRecordSuffixUnits = sizeof kRecordSuffix / sizeof(char16_t) - 1;
constexpr size_t kTagUnits = 8;
constexpr int kNameAttempts = 16;

// The tag is the first four bytes of a new GUID written as eight lower-case hex digits; a byte
// 0x3c gives "3c".
std::u16string RandomTag() {
    uint8_t bytes[16] = {};
    platform::NewGuid(bytes);
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string tag;
    for (int i = 0; i < 4; ++i) {
        tag += kDigits[bytes[i] >> 4];
        tag += kDigits[bytes[i] & 15];
    }
    return tag;
}

// Upper-case digits are accepted too, since records are found by a case-blind match.
bool IsTag(const std::u16string& text) {
    if (text.size() != kTagUnits) return false;
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

// With tag "0a1b2c3d" and name "x.doc", the record is the work folder plus "Opened-0a1b2c3d.rec",
// and the copy is "x.doc" inside the folder "Opened-0a1b2c3d\".
TempCopy SlotFor(const platform::Path& workFolder, const std::u16string& tag, const std::u16string& copyName) {
    TempCopy slot;
    slot.record = workFolder + kPrefix + tag + kRecordSuffix;
    slot.folder = workFolder + kPrefix + tag + u"\\";
    slot.copy = slot.folder + copyName;
    return slot;
}

// CREATE_NEW: a record that exists belongs to another opening, perhaps of
// another run, and is never overwritten.
bool WriteNewRecord(const platform::Path& path, const std::string& bytes) {
    const platform::KernelHandle file(
        CreateFileW(platform::W(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // The record counts only when every byte is written and flushed; a partial one is deleted.
    const bool ok = WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(file.get());
    if (!ok) DeleteFileW(platform::W(path));
    return ok;
}

bool ReadRecord(const platform::Path& path, OpenedCopyRecord* record) {
    platform::File file;
    uint64_t size = 0;
    // Anything over 4096 bytes is not taken as a record.
    if (!file.OpenRead(path) || !file.Size(&size) || size > 4096) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t got = 0;
    if (!file.Read(&bytes[0], bytes.size(), &got) || got != bytes.size()) return false;
    return DecodeOpenedCopyRecord(bytes, record);
}

}  // namespace

PrepareResult PrepareTempCopy(const platform::Path& container, const std::u16string& storedName, TempCopy* out) {
    if (!IsSafeStoredName(storedName)) return PrepareResult::kNameUnusable;
    const platform::Path workFolder = WorkFolder();
    // Every tag has eight units, so the path length checked with one tag holds for all of them.
    if (SlotFor(workFolder, RandomTag(), storedName).copy.size() >= kTempCopyPathUnits)
        return PrepareResult::kPathTooLong;

    OpenedCopyRecord record;
    record.keyId = KeyIdOf(g_vaultKey);
    record.vaultRoot = g_config.root();
    record.container = container;
    record.copyName = storedName;
    const std::string bytes = EncodeOpenedCopyRecord(record);
    // A tag already in use makes CREATE_NEW fail, and a new tag is drawn, up to 16 times.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        TempCopy slot = SlotFor(workFolder, RandomTag(), storedName);
        if (!WriteNewRecord(slot.record, bytes)) continue;
        if (!CreateDirectoryW(platform::W(slot.folder), nullptr)) {
            // A folder without its record: not ours to use.
            DeleteFileW(platform::W(slot.record));
            continue;
        }
        slot.container = container;
        *out = slot;
        return PrepareResult::kReady;
    }
    return PrepareResult::kFailed;
}

namespace {

// The folder was the application's working directory: a process that has
// just ended may let go of it a moment later (Wine takes about 150 ms).
bool RemoveCopyFolder(const platform::Path& folder) {
    constexpr int kTries = 40;
    constexpr DWORD kPauseMs = 50;
    for (int i = 0; i < kTries; ++i) {
        if (RemoveDirectoryW(platform::W(folder))) return true;
        if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
        Sleep(kPauseMs);
    }
    return false;
}

}  // namespace

bool RemoveTempCopy(const TempCopy& copy) {
    // A copy that cannot be wiped still lets the rest be cleared, but the record is then kept.
    bool allGone = WipeFile(copy.copy);
    std::vector<platform::FolderEntry> entries;
    platform::ReadFolder(copy.folder, &entries);
    for (const platform::FolderEntry& entry : entries) {
        // The copy's folder is the program's own: whatever the application left there goes too.
        if (entry.isFolder)
            allGone = false;
        else if (!WipeFile(copy.folder + entry.name))
            allGone = false;
    }
    const DWORD folderAttributes = GetFileAttributesW(platform::W(copy.folder));
    // A folder that is already gone counts as removed.
    if (folderAttributes != INVALID_FILE_ATTRIBUTES && !RemoveCopyFolder(copy.folder)) allGone = false;
    if (!allGone) return false;
    // A record that is already gone also counts as success.
    return DeleteFileW(platform::W(copy.record)) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::vector<TempCopy> FindLeftTempCopies(uint32_t keyId, const platform::Path& root) {
    std::vector<TempCopy> left;
    const platform::Path workFolder = WorkFolder();
    std::vector<platform::FolderEntry> entries;
    if (!platform::ReadFolder(workFolder, &entries)) return left;
    for (const platform::FolderEntry& entry : entries) {
        const std::u16string& name = entry.name;
        if (entry.isFolder) continue;
        // Only names of 7 + 8 + 4 = 19 units can be records.
        if (name.size() != kPrefixUnits + kTagUnits + kRecordSuffixUnits) continue;
        // The system's pattern match ignored letter case; so does this one.
        if (platform::UpperCase(name.substr(0, kPrefixUnits)) != platform::UpperCase(kPrefix) ||
            platform::UpperCase(name.substr(kPrefixUnits + kTagUnits)) != platform::UpperCase(kRecordSuffix))
            continue;
        const std::u16string tag = name.substr(kPrefixUnits, kTagUnits);
        if (!IsTag(tag)) continue;
        OpenedCopyRecord record;
        // Records that cannot be read, or that belong to another key, are skipped.
        if (!ReadRecord(workFolder + name, &record) || record.keyId != keyId) continue;
        if (!IsSafeStoredName(record.copyName)) continue;
        TempCopy copy = SlotFor(workFolder, tag, record.copyName);
        copy.container = ContainerUnderRoot(record, root);
        // A record whose container does not lie under the given root is not offered.
        if (copy.container.empty()) continue;
        left.push_back(copy);
    }
    return left;
}
