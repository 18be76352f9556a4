// A library planted on the stick beside the program must not be loaded by name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commands/ContextMenu.h"
#include "win/LibrarySearch.h"

TEST(LibrarySearchTest, ALibraryBesideTheProgramIsNotLoadedByName) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    // Two copies, so that the one loaded before the change is not reused after it.
    const std::wstring planted = folder + L"vk_planted.dll";
    const std::wstring second = folder + L"vk_planted_too.dll";
    ASSERT_TRUE(CopyFileW(planted.c_str(), second.c_str(), FALSE)) << "vk_planted.dll is built beside the test";

    HMODULE before = LoadLibraryW(L"vk_planted.dll");
    EXPECT_NE(before, nullptr) << "the search found the planted library before the change";
    if (before) FreeLibrary(before);

    LoadLibrariesFromTheSystemOnly();
    HMODULE after = LoadLibraryW(L"vk_planted_too.dll");
    EXPECT_EQ(after, nullptr) << "a library beside the program was loaded by name";
    if (after) FreeLibrary(after);
    EXPECT_NE(LoadLibraryW(L"version.dll"), nullptr) << "system libraries still load";
    DeleteFileW(second.c_str());
}

namespace {

// The libraries a program names in its import table, read from the file. The
// system loads them before the program's first line runs, searching the
// program's own folder first for any library it does not keep as known.
std::vector<std::string> ImportedLibraries(const std::wstring& program) {
    std::vector<std::string> names;
    HANDLE file = CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return names;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    auto at = [&](size_t offset, size_t size) { return offset + size <= bytes.size() ? &bytes[offset] : nullptr; };
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
    if (!dos) return names;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(at(dos->e_lfanew, sizeof(IMAGE_NT_HEADERS32)));
    if (!nt || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return names;
    const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        at(dos->e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader,
           nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER)));
    if (!sections) return names;
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
            if (rva >= sections[i].VirtualAddress && rva < sections[i].VirtualAddress + sections[i].SizeOfRawData)
                return rva - sections[i].VirtualAddress + sections[i].PointerToRawData;
        return bytes.size();
    };
    const DWORD imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (size_t entry = fileOffset(imports);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* descriptor =
            reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(entry, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
        if (!descriptor || descriptor->Name == 0) break;
        const char* name = at(fileOffset(descriptor->Name), 1);
        if (!name) break;
        std::string lower(name, strnlen(name, bytes.size() - fileOffset(descriptor->Name)));
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        names.push_back(lower);
    }
    return names;
}

}  // namespace

TEST(LibrarySearchTest, TheProgramImportsOnlyLibrariesTheSystemKeepsAsKnown) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\'));
    const std::wstring program = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Vaultkeep.exe";
    const std::vector<std::string> imported = ImportedLibraries(program);
    ASSERT_FALSE(imported.empty()) << "no import table read from the program beside the tests";
    // The known libraries always come from the system's folder, and the
    // common controls from the side-by-side store the manifest names; any
    // other library (version.dll, say) is loaded by the program itself, by
    // full path, when it is needed.
    const std::set<std::string> known = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
                                         "msvcrt.dll",   "ole32.dll",    "shell32.dll",  "user32.dll"};
    for (const std::string& name : imported)
        EXPECT_TRUE(known.count(name)) << name << " is imported: a copy planted beside Vaultkeep.exe would be loaded";
}

// version.dll is no longer imported: the context menu loads it itself, and
// still reads a program's description (this test carries the program's
// version information).
TEST(LibrarySearchTest, AProgramsDescriptionIsStillRead) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(ProgramName(reinterpret_cast<const char16_t*>(path)), u"Vaultkeep");
}
