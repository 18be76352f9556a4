// Checks every container of the drive without writing anything: the header
// is sane, the key id is this vault's, the stored name deciphers to a file
// name, and the payload is long enough to decipher to the stated size.
// Candidates are the files that start with the container magic and the
// files whose names end in ".vxx".
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/ProgressBar.h"
#include "cli/Session.h"
#include "cli/Terminal.h"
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

constexpr size_t kVerifyChunk = 1 << 16;

bool EndsWithContainerExtension(const std::u16string& name) {
    return name.size() >= 4 && platform::UpperCase(name.substr(name.size() - 4)) == u".VXX";
}

void Collect(const platform::Path& folder, std::vector<platform::Path>* files, int* unreadable) {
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
        if (entry.isLink || IsHiddenListName(entry.name)) continue;
        const platform::Path path = folder + entry.name;
        if (entry.isFolder)
            Collect(path + platform::kPathSeparator, files, unreadable);
        else
            files->push_back(path);
    }
}

std::string Hex32(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// Empty when the container is sound, else what is wrong with it. `isCandidate`
// is false for a file that is no container and does not claim to be one.
std::string Check(const platform::Path& path, const std::function<void(double)>& progress, bool* isCandidate) {
    *isCandidate = EndsWithContainerExtension(FileNameOf(path));
    platform::File file;
    uint64_t length = 0;
    if (!file.OpenRead(path) || !file.Size(&length)) {
        *isCandidate = true;
        return "cannot be read: " + platform::ToUtf8(platform::SystemMessage(platform::LastError()));
    }
    uint8_t bytes[kContainerHeaderBytes];
    size_t got = 0;
    if (!file.Read(bytes, sizeof bytes, &got)) return "cannot be read";
    if (got >= 4 && GetLe32(bytes + kHeaderMagic) == kContainerMagic) *isCandidate = true;
    if (!*isCandidate) return std::string();
    if (got < kContainerHeaderBytes) return "shorter than a container header (" + std::to_string(got) + " bytes)";
    ContainerHeader header;
    ReadContainerHeader(bytes, got, &header);
    if (header.magic != kContainerMagic) return "has no container header";
    if (header.keyId != g_config.keyId())
        return "belongs to another vault (key id " + Hex32(header.keyId) + ", this vault's is " +
               Hex32(g_config.keyId()) + ")";
    if (GetLe32(bytes + kHeaderFormatValue) != kContainerFormatValue ||
        GetLe32(bytes + kHeaderSecondSize) != header.plainSize)
        return "header damaged: its format value or second size is wrong";
    const std::u16string name = DecipherStoredName(header);
    if (!IsSafeStoredName(name)) return "header damaged: the stored name is not a file name";

    const uint64_t payload = PaddedSize(header.plainSize);
    if (length < kContainerHeaderBytes + payload)
        return "payload too short: " + std::to_string(length - kContainerHeaderBytes) + " bytes where " +
               std::to_string(header.plainSize) + " plain bytes need " + std::to_string(payload);

    CRijndael cipher;
    cipher.SetKey(g_vaultKey.fileKey, g_vaultKey.fileKey, 16);
    std::vector<uint8_t> in(kVerifyChunk), out(kVerifyChunk);
    uint64_t remaining = payload;
    while (remaining > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(remaining, kVerifyChunk));
        if (!file.Read(in.data(), want, &got) || got != want)
            return "cannot be read: " + platform::ToUtf8(platform::SystemMessage(platform::LastError()));
        cipher.DecryptBuffer(in.data(), out.data(), want, CRijndael::CBC);
        remaining -= want;
        progress(payload ? 1.0 - static_cast<double>(remaining) / static_cast<double>(payload) : 1.0);
    }
    return std::string();
}

}  // namespace

int RunVerify(CommandContext& context) {
    DriveFacts drive;
    const int opened = OpenVault(context.args, context.secrets, &drive);
    if (opened != kExitOk) return opened;

    std::vector<platform::Path> files;
    int problems = 0;
    Collect(drive.root, &files, &problems);
    ProgressBar bar(context.showProgress);
    int containers = 0;
    for (size_t i = 0; i < files.size() && !Interrupted(); ++i) {
        const platform::Path& path = files[i];
        const std::string shown = Shown(path.substr(drive.root.size()));
        bool isCandidate = false;
        const std::string problem = Check(
            path,
            [&](double fraction) {
                // The whole walk's share, so that the bar never goes back at the next file.
                bar.Show("Verifying", static_cast<unsigned>(i + 1), static_cast<unsigned>(files.size()),
                         (static_cast<double>(i) + fraction) / static_cast<double>(files.size()), shown);
            },
            &isCandidate);
        if (!isCandidate) continue;
        ++containers;
        if (problem.empty()) continue;
        bar.Clear();
        std::printf("%s: %s\n", shown.c_str(), problem.c_str());
        ++problems;
    }
    bar.Clear();
    if (Interrupted()) {
        ReportError("interrupted");
        return kExitInterrupted;
    }
    std::printf("%d containers checked, %d %s.\n", containers, problems, problems == 1 ? "problem" : "problems");
    return problems == 0 ? kExitOk : kExitFailed;
}
