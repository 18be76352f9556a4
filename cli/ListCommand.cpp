// A folder of the drive as the window's file list shows it: stored names of
// containers, "Yes" in the Encrypted column, sizes in whole KB, folders first.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCodes.h"
#include "cli/Session.h"
#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "platform/Text.h"
#include "rules/ListSort.h"
#include "rules/ListTexts.h"

namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx). For example
// "Größe" is 7 bytes but width 5, so columns still line up for non-ASCII names.
size_t Width(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Text already as wide as the column or wider is returned uncut, so a long cell pushes its row out
// of line rather than losing characters.
std::string Padded(const std::string& text, size_t width) {
    const size_t shown = Width(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

}  // namespace

// Checks that the folder lies on the drive and behind no link, reads its entries and identifies
// containers. It then sorts them with a fresh ListSortState and prints aligned columns.
int RunList(CommandContext& context) {
    DriveFacts drive;
    const int opened = OpenVault(context.args, context.secrets, &drive);
    if (opened != kExitOk) return opened;

    // Without a path the drive's root is listed.
    platform::Path folder = context.args.paths.empty() ? drive.root : ResolvePath(context.args.paths[0]);
    if (!IsOnDrive(drive.root, folder)) {
        ReportError(Shown(folder) + " is not on the drive " + Shown(drive.root));
        return kExitUsage;
    }
    platform::Path link;
    if (PassesALink(drive.root, folder, &link)) {
        ReportError(Shown(folder) + " lies behind the link " + Shown(link) + ", which is not followed");
        return kExitUsage;
    }
    // The folder read and each entry's path, built as folder + name, both need the trailing
    // separator.
    if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
    std::vector<platform::FolderEntry> found;
    if (!platform::IsFolder(folder) || !platform::ReadFolder(folder, &found)) {
        ReportError("cannot read the folder " + Shown(folder));
        return kExitFailed;
    }

    // Each entry is probed for a container, with kProbeNameUnits passed as the limit for the
    // stored name.
    const ContainerProbe probe = [](const platform::Path& path, std::u16string* name) {
        return ProbeContainer(path, name, kProbeNameUnits);
    };
    std::vector<ListEntry> entries;
    for (const platform::FolderEntry& item : found) {
        // Program-owned list files never appear in the listing.
        if (IsHiddenListName(item.name)) continue;
        ListEntry entry;
        entry.path = folder + item.name;
        entry.isFolder = item.isFolder;
        entry.size = item.size;
        entry.attributes = item.attributes;
        IdentifyListEntry(&entry, probe);
        entries.push_back(entry);
    }
    SortAfterFill(&entries, ListSortState());

    std::vector<std::array<std::string, 4>> rows;
    // The heading row goes through the same width measurement, so each column is at least as wide
    // as its heading.
    rows.push_back({"Name", "Encrypted", "Size", "On disk"});
    for (const ListEntry& entry : entries)
        rows.push_back({Shown(entry.displayName), platform::ToUtf8(EncryptedText(entry.isEncrypted)),
                        platform::ToUtf8(SizeText(entry.isFolder, entry.size)), Shown(FileNameOf(entry.path))});
    size_t nameWidth = 0;
    size_t sizeWidth = 0;
    for (const auto& row : rows) {
        nameWidth = std::max(nameWidth, Width(row[0]));
        sizeWidth = std::max(sizeWidth, Width(row[2]));
    }
    for (const auto& row : rows) {
        // Sizes line up on the right, as numbers do.
        const std::string size = std::string(sizeWidth - Width(row[2]), ' ') + row[2];
        // The Encrypted column is padded to 9, the width of its heading.
        std::string line = Padded(row[0], nameWidth) + "  " + Padded(row[1], 9) + "  " + size;
        // The name the entry has on disk is shown only in the long listing.
        if (context.args.longList) line += "  " + row[3];
        std::printf("%s\n", line.c_str());
    }
    return kExitOk;
}
