#include "cli/MountTable.h"

#include <sstream>
#include <vector>

namespace {

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string Unescape(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                text += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

bool Contains(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

bool FindMount(const std::string& mountinfo, const std::string& path, MountEntry* found) {
    std::istringstream lines(mountinfo);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        while (words >> word) fields.push_back(word);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        size_t dash = 0;
        for (size_t i = 6; i < fields.size(); ++i)
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        if (dash == 0 || dash + 2 >= fields.size()) continue;
        const std::string mountPoint = Unescape(fields[4]);
        if (!Contains(mountPoint, path)) continue;
        // A later line for the same or a deeper mount point hides the earlier one.
        if (any && mountPoint.size() < found->mountPoint.size()) continue;
        found->mountPoint = mountPoint;
        found->fsType = fields[dash + 1];
        found->source = Unescape(fields[dash + 2]);
        any = true;
    }
    return any;
}
