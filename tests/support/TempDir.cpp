/*
 * Creates and removes per-test folders under the system temporary folder and converts between
 * platform::Path and std::filesystem paths, through wide strings on Windows and UTF-8 elsewhere.
 * The whole-file helpers, the folder listing and the source-file lookup all build on these two
 * conversions.
 */
#include "tests/support/TempDir.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

fs::path ToFs(const platform::Path& path) {
#ifdef _WIN32
    // Each UTF-16 unit is copied into one wchar_t unit, which on Windows is also 16 bits wide.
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
    // The error_code overloads keep the walk from throwing inside the destructor; the first error
    // ends it.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
        platform::SetAttributes(FromFs(it->path()), platform::kAttrNormal);
    }
}

}  // namespace

TempDir::TempDir() {
    // The random value keeps folders of separate processes apart and the counter keeps folders of
    // one process apart, giving names such as vk-test-1a2b3c-0 and then vk-test-1a2b3c-1.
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
    // Removal errors are swallowed through ec, so a folder that cannot be removed stays behind.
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

std::vector<std::u16string> ListNames(const platform::Path& folder) {
    std::vector<std::u16string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list rather than an exception.
    for (const auto& entry : fs::directory_iterator(ToFs(folder), ec)) names.push_back(FromFs(entry.path().filename()));
    return names;
}

#ifdef _WIN32
#include <windows.h>
void UseTempFolder(const platform::Path& folder) {
    // Both TMP and TEMP are set, since either may be read to find the temporary folder.
    SetEnvironmentVariableW(L"TMP", reinterpret_cast<const wchar_t*>(folder.c_str()));
    SetEnvironmentVariableW(L"TEMP", reinterpret_cast<const wchar_t*>(folder.c_str()));
}
#else
#include <cstdlib>
void UseTempFolder(const platform::Path& folder) { setenv("TMPDIR", platform::ToUtf8(folder).c_str(), 1); }
#endif

platform::Path SourceFile(const std::string& relative) {
    const std::string unixPath = std::string(VAULTKEEP_SOURCE_DIR) + "/" + relative;
#ifdef _WIN32
    // Wine shows the host's root as drive Z:.
    platform::Path path = u"Z:";
    // Forward slashes become backslashes after the Z: prefix, so /src/tests/a.bin becomes
    // Z:\src\tests\a.bin.
    for (char c : unixPath) path += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
    return path;
#else
    return platform::FromUtf8(unixPath);
#endif
}
