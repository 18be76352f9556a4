// A library planted on the stick beside the program must not be loaded by name.
#include <windows.h>

#include <gtest/gtest.h>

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
