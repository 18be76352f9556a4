// Build step: writes vaultkeep.1, the bash completion and the zsh completion
// into the folder it is given.
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/Documentation.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out.good()) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vaultkeep_documentation FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool written = Write(folder + "vaultkeep.1", ManPage()) &&
                         Write(folder + "vaultkeep.bash", BashCompletion()) &&
                         Write(folder + "_vaultkeep", ZshCompletion());
    return written ? 0 : 1;
}
