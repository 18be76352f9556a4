#include "tests/support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path ToFs(const platform::Path& path) {
#ifdef _WIN32
    return fs::path(std::wstring(path.begin(), path.end()));
#else
    return fs::u8path(std::string(path.begin(), path.end()));
#endif
}

platform::Path FromFs(const fs::path& path) {
#ifdef _WIN32
    const std::wstring text = path.wstring();
    return platform::Path(text.begin(), text.end());
#else
    return path.u16string();
#endif
}

// Test folders may hold read-only files, which a plain remove refuses on Windows.
void MakeWritable(const fs::path& root) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
        platform::SetAttributes(FromFs(it->path()), platform::kAttrNormal);
    }
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    std::ostringstream name;
    name << "vk-test-" << std::hex << entropy() << "-" << counter++;
    const fs::path dir = fs::temp_directory_path() / name.str();
    fs::create_directories(dir);
    path_ = FromFs(dir) + platform::kPathSeparator;
}

TempDir::~TempDir() {
    const fs::path dir = ToFs(path_);
    MakeWritable(dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string ReadAll(const platform::Path& path) {
    std::ifstream in(ToFs(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const platform::Path& path, const std::string& bytes) {
    std::ofstream out(ToFs(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
