/*
 * Examines files that may be containers of the open vault and says in words what is wrong with
 * them. CheckHeader opens the file, reads the fixed-size header and checks the magic, the key id
 * against g_config, the format value, the repeated size, the stored name and the payload length in
 * that order, stopping at the first fault. CheckContainerHeader stops there, while
 * CheckWholeContainer goes on to read the payload through a cipher keyed from g_vaultKey.
 * CollectListedFiles gathers the files to check from a folder tree.
 */
#include "cli/ContainerCheck.h"

#include <algorithm>
#include <cstdio>

#include "cli/Session.h"
#include "crypto/ByteOrder.h"
#include "crypto/Rijndael.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "platform/Text.h"
#include "rules/ListTexts.h"
#include "rules/StoredName.h"
#include "vault/VaultConfig.h"
#include "vault/VaultKey.h"

namespace {

// The payload is read and deciphered 64 KiB at a time, so memory use stays fixed whatever the
// container's size.
constexpr size_t kVerifyChunk = 1 << 16;

bool EndsWithContainerExtension(const std::u16string& name) {
    return name.size() >= 4 && platform::UpperCase(name.substr(name.size() - 4)) == u".VXX";
}

std::string Hex32(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

std::string Unreadable() {
    return "cannot be read: " + platform::ToUtf8(platform::SystemMessage(platform::LastError()));
}

// Leaves `file` just past the header when the header is sound; `payload` is
// then the length of the enciphered data.
ContainerFinding CheckHeader(const platform::Path& path, platform::File& file, uint64_t* payload) {
    ContainerFinding finding;
    finding.candidate = EndsWithContainerExtension(FileNameOf(path));
    uint64_t length = 0;
    // A file that cannot be opened or sized counts as a candidate whatever its name, so callers
    // that skip non-candidates still report it.
    if (!file.OpenRead(path) || !file.Size(&length)) {
        finding.candidate = true;
        finding.problem = Unreadable();
        return finding;
    }
    uint8_t bytes[kContainerHeaderBytes];
    size_t got = 0;
    if (!file.Read(bytes, sizeof bytes, &got)) {
        finding.problem = "cannot be read";
        return finding;
    }
    // The magic alone makes a candidate, so a container renamed away from .vxx is still checked; a
    // file with neither is left alone with no problem.
    if (got >= 4 && GetLe32(bytes + kHeaderMagic) == kContainerMagic) finding.candidate = true;
    if (!finding.candidate) return finding;
    if (got < kContainerHeaderBytes) {
        finding.problem = "shorter than a container header (" + std::to_string(got) + " bytes)";
        return finding;
    }
    ContainerHeader header;
    ReadContainerHeader(bytes, got, &header);
    if (header.magic != kContainerMagic) {
        finding.problem = "has no container header";
    } else if (header.keyId != g_config.keyId()) {
        finding.problem = "belongs to another vault (key id " + Hex32(header.keyId) + ", this vault's is " +
                          Hex32(g_config.keyId()) + ")";
    } else if (GetLe32(bytes + kHeaderFormatValue) != kContainerFormatValue ||
               GetLe32(bytes + kHeaderSecondSize) != header.plainSize) {
        finding.problem = "header damaged: its format value or second size is wrong";
    } else if (!IsSafeStoredName(DecipherStoredName(header))) {
        finding.problem = "header damaged: the stored name is not a file name";
    } else {
        *payload = PaddedSize(header.plainSize);
        if (length < kContainerHeaderBytes + *payload)
            finding.problem = "payload too short: " + std::to_string(length - kContainerHeaderBytes) + " bytes where " +
                              std::to_string(header.plainSize) + " plain bytes need " + std::to_string(*payload);
    }
    return finding;
}

}  // namespace

ContainerFinding CheckContainerHeader(const platform::Path& path) {
    platform::File file;
    uint64_t payload = 0;
    return CheckHeader(path, file, &payload);
}

ContainerFinding CheckWholeContainer(const platform::Path& path, const std::function<void(double)>& progress) {
    platform::File file;
    uint64_t payload = 0;
    ContainerFinding finding = CheckHeader(path, file, &payload);
    if (!finding.candidate || !finding.problem.empty()) return finding;

    CRijndael cipher;
    cipher.SetKey(g_vaultKey.fileKey, g_vaultKey.fileKey, 16);
    std::vector<uint8_t> in(kVerifyChunk), out(kVerifyChunk);
    uint64_t remaining = payload;
    while (remaining > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, kVerifyChunk));
        size_t got = 0;
        // A short read counts as unreadable just like a failed one, since the header promised this
        // many bytes.
        if (!file.Read(in.data(), want, &got) || got != want) {
            finding.problem = Unreadable();
            return finding;
        }
        // The deciphered bytes in out are not used; the pass shows that the whole payload can be
        // read and put through the cipher.
        cipher.DecryptBuffer(in.data(), out.data(), want, CRijndael::CBC);
        remaining -= want;
        // The share done so far: for a 150000-byte payload, 84464 bytes remain after the first
        // chunk and 0.437 is reported.
        progress(payload ? 1.0 - static_cast<double>(remaining) / static_cast<double>(payload) : 1.0);
    }
    return finding;
}

void CollectListedFiles(const platform::Path& folder, std::vector<platform::Path>* files, int* unreadable) {
    std::vector<platform::FolderEntry> entries;
    std::vector<platform::Path> unreachable;
    if (!platform::ReadFolder(folder, &entries, &unreachable)) {
        ReportError("cannot read the folder " + Shown(folder));
        ++*unreadable;
        return;
    }
    // A name no path reaches cannot be checked; checked in silence, it would pass.
    for (const platform::Path& path : unreachable) {
        ReportError(Shown(path) + ": its name is not UTF-8, so it can not be reached or checked");
        ++*unreadable;
    }
    for (const platform::FolderEntry& entry : entries) {
        // Links are not followed, so the walk cannot loop through them. The folder path must end
        // in the separator because names are appended to it directly, and the recursion passes it
        // on that way.
        if (entry.isLink || IsHiddenListName(entry.name)) continue;
        const platform::Path path = folder + entry.name;
        if (entry.isFolder)
            CollectListedFiles(path + platform::kPathSeparator, files, unreadable);
        else
            files->push_back(path);
    }
}
