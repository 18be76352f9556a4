#include "rules/DeletePaths.h"

bool DeleteEntryPath(const platform::Path& path, const std::u16string& name, platform::Path* out) {
    const size_t cut = path.find_last_of(u'\\');
    if (cut == platform::Path::npos) return false;
    platform::Path entry = path.substr(0, cut + 1) + name;
    if (entry.size() > kDeletePathUnits) return false;
    *out = std::move(entry);
    return true;
}

bool DeleteContentsPattern(const platform::Path& folder, platform::Path* out) {
    platform::Path pattern = folder + u"\\*.*";
    if (pattern.size() > kDeletePathUnits) return false;
    *out = std::move(pattern);
    return true;
}

DeleteKind DeleteKindOf(uint32_t attributes) {
    if (attributes & kAttrReparsePoint) return DeleteKind::kLink;
    if (attributes & platform::kAttrDirectory) return DeleteKind::kFolder;
    return DeleteKind::kFile;
}
