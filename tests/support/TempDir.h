// A fresh folder for one test, removed with everything in it afterwards.
#pragma once
#include <string>
#include <vector>

#include "platform/FileSystem.h"

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Ends in the path separator, as a drive root does.
    const platform::Path& path() const { return path_; }
    platform::Path operator/(const std::u16string& name) const { return path_ + name; }

private:
    platform::Path path_;
};

// Test helpers on whole files.
std::string ReadAll(const platform::Path& path);
void WriteAll(const platform::Path& path, const std::string& bytes);

// The names in a folder, without "." and "..".
std::vector<std::u16string> ListNames(const platform::Path& folder);
// Points the system's temporary folder of this process at `folder`.
void UseTempFolder(const platform::Path& folder);
// A file of the source tree (tests/fixtures/...), as this build's programs name it.
platform::Path SourceFile(const std::string& relative);
