/*
 * Reads and writes the layout record in the program's folder on the drive. LoadLayout falls back
 * to DefaultLayout on any failure, and SaveLayout writes a temporary file beside the real one and
 * then swaps it in.
 */
#include "plan/LayoutFile.h"

#include <string>

namespace {

platform::Path InFolder(const platform::Path& folder, const char16_t* name) {
    platform::Path path = folder;
    // A separator is added only when the folder does not already end in one, so "E:\" and
    // "E:\Vault" both get exactly one before the name; an empty folder gives the bare name.
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += platform::kPathSeparator;
    return path + name;
}

}  // namespace

LayoutRecord LoadLayout(const platform::Path& folder) {
    LayoutRecord record = DefaultLayout();
    platform::File file;
    if (!file.OpenRead(InFolder(folder, kLayoutFileName))) return record;
    // One byte more than a record may have tells an overlong file from a full one.
    std::string text(kLayoutFileMaxBytes + 1, '\0');
    size_t got = 0;
    if (!file.Read(&text[0], text.size(), &got)) return record;
    text.resize(got);
    ParseLayout(text, &record);
    return record;
}

bool SaveLayout(const platform::Path& folder, const LayoutRecord& record) {
    const platform::Path path = InFolder(folder, kLayoutFileName);
    const platform::Path temp = InFolder(folder, kLayoutTempFileName);
    const std::string text = FormatLayout(record);
    platform::File file;
    if (!file.Create(temp, platform::kAttrHidden)) return false;
    const bool written = file.Write(text.data(), text.size()) && file.Flush() && file.Close();
    // If Write or Flush failed, the file is still open, so it is closed before the temporary file
    // is removed; the real file changes only through the replacement.
    if (!written || !platform::ReplaceAtomically(temp, path)) {
        file.Close();
        platform::RemoveFile(temp);
        return false;
    }
    return true;
}
