// What the file list shows: which directory entries it hides, the record of
// one item, the texts of its five columns, the columns themselves and the
// lookup of an item by path. No window is needed for any of it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"

// One item of the list.
struct ListEntry {
    platform::Path path;
    std::u16string displayName;  // the stored name of a container, else the last path component
    bool isFolder = false;
    bool isEncrypted = false;  // a container of the logged-in vault
    uint64_t size = 0;         // 0 for folders
    uint64_t modified = 0;     // last-write time as a local file time
    uint32_t attributes = 0;
};

enum ListColumn : int {
    kColumnName = 0,
    kColumnEncrypted = 1,
    kColumnSize = 2,
    kColumnModified = 3,
    kColumnAttributes = 4,
};
constexpr int kListColumnCount = 5;

struct ListColumnInfo {
    const char16_t* header;
    int initialWidth;
    bool rightAligned;
};
// In the order the columns are created.
extern const std::array<ListColumnInfo, kListColumnCount> kListColumns;

// Widths set on every refresh: the Attributes column is hidden at width 0
// when the option is off, and the Filename column takes the rest of the
// client width, never less than 0.
std::array<int, kListColumnCount> ListColumnWidths(int clientWidth, bool showAttributes);

// Widths for a refresh once the columns may have been resized: Encrypted,
// Size, Last Modified and Attributes keep the `chosen` width but never less
// than `least` (what their header and texts need), Attributes is 0 when
// hidden, and Filename takes the client width the others and `slack` leave,
// never less than its own least width. With the initial widths as chosen,
// no least widths and a slack of 50 this is ListColumnWidths.
std::array<int, kListColumnCount> FittedColumnWidths(int clientWidth, bool showAttributes,
                                                     const std::array<int, kListColumnCount>& chosen,
                                                     const std::array<int, kListColumnCount>& least, int slack);

// The program file, its configuration file, the drive's autorun file (whatever
// the case of its first letter), dot-names and our own staging files. The
// tests for the program's names are case-sensitive.
bool IsHiddenListName(const std::u16string& name);

// Every container is at least a header long and a multiple of 17 bytes; only
// such files are worth opening.
bool MayBeContainer(uint64_t size);

// Answers whether the file is a container of this vault and gives its stored
// name; normally ProbeContainer with a capacity of 260.
using ContainerProbe = std::function<bool(const platform::Path& path, std::u16string* storedName)>;
constexpr size_t kProbeNameUnits = capacity::kPathUnits;

// Sets the display name and the encrypted mark from the path and size,
// asking the probe only for a file whose size allows a container.
void IdentifyListEntry(ListEntry* entry, const ContainerProbe& probe);

std::u16string EncryptedText(bool isEncrypted);
// "Folder", or the size in whole KiB as "<n>  KB", where 0 shows as 1.
std::u16string SizeText(bool isFolder, uint64_t size);
// Four places: A archive, R read-only, H hidden, S system; a space when absent.
std::u16string AttributesText(uint32_t attributes);

// The date and time texts of a local file time. The program passes the
// system's short date and time of the user's locale; FixedDateTimeTexts is a
// locale-free stand-in ("2024-03-05", "14:07:09").
struct DateTimeTexts {
    std::u16string date;
    std::u16string time;
};
using DateTimeFormatter = std::function<DateTimeTexts(uint64_t localFileTime)>;
DateTimeTexts FixedDateTimeTexts(uint64_t localFileTime);
// Date and time joined by three spaces, at most 31 units.
constexpr size_t kModifiedTextUnits = 32;
std::u16string ModifiedText(const DateTimeTexts& texts);

// The texts of all five columns; a folder shows only its name and "Folder".
std::array<std::u16string, kListColumnCount> ListColumnTexts(const ListEntry& entry,
                                                             const DateTimeFormatter& formatter);

// The index of the item that stands for `path` in the list of `currentFolder`
// (which ends in a separator), or -1. The folder must match exactly; the name
// matches an item's display name regardless of case. Containers are passed
// over unless `acceptEncrypted`.
int FindListEntry(const std::vector<ListEntry>& entries, const platform::Path& currentFolder,
                  const platform::Path& path, bool acceptEncrypted);

// The icon cache key of a file name: its last three units packed into 32 bits,
// 0 for names of three units or fewer. Names ending alike share an icon.
uint32_t IconCacheKey(const std::u16string& fileName);
