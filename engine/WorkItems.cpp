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

bool SamePath(const platform::Path& a, const platform::Path& b) {
    if (!platform::kNamesIgnoreCase) return a == b;
    return a.size() == b.size() && platform::UpperCase(a) == platform::UpperCase(b);
}
