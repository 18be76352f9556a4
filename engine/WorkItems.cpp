#include "engine/WorkItems.h"

EncryptWorkItem MakeEncryptWorkItem(bool removeSource, const platform::Path& source, const platform::Path& destination,
                                    const std::u16string& name) {
    EncryptWorkItem item;
    item.source = source;
    item.destination = destination;
    item.name = name;
    item.removeSource = removeSource && !SamePath(source, destination);
    return item;
}

DecryptWorkItem MakeDecryptWorkItem(bool removeSource, const platform::Path& source,
                                    const platform::Path& destination) {
    DecryptWorkItem item;
    item.source = source;
    item.destination = destination;
    item.removeSource = removeSource;
    return item;
}

platform::Path PathKey(const platform::Path& path) {
    return platform::kNamesIgnoreCase ? platform::UpperCase(path) : path;
}

bool SamePath(const platform::Path& a, const platform::Path& b) {
    if (platform::kNamesIgnoreCase) return a.size() == b.size() && platform::UpperCase(a) == platform::UpperCase(b);
    if (a == b) return true;
    // A FAT stick mounted here still takes a name in any letter case: two
    // spellings that reach one existing file are one path, or a job would
    // remove the file it has just written under the other spelling.
    const platform::FileIdentity first = platform::IdentityOf(a);
    return first.exists && first.index != 0 && first == platform::IdentityOf(b);
}
