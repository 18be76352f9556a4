// The simulated drives the UI tests run the program from (made by
// tools/ui-drives.sh) and the files on them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

constexpr wchar_t kDriveR = L'R';  // removable, serial 1234ABCD
constexpr wchar_t kDriveQ = L'Q';  // removable, serial 5678DCBA
constexpr wchar_t kDriveF = L'F';  // fixed disk

std::wstring Root(wchar_t letter);
std::wstring OnDrive(wchar_t letter, const std::wstring& name);

// The freshly built Vaultkeep.exe, next to which these tests are built.
std::wstring ProgramPath();

UINT DriveType(wchar_t letter);
// Removes every file and folder from the drive except the names beginning
// with '.', which hold the volume's serial number.
bool CleanDrive(wchar_t letter);

// The files and folders on the drive that some process still has open, found
// by opening each with no sharing, as ejecting the drive needs them all free.
std::vector<std::wstring> HeldOnDrive(wchar_t letter);

bool Exists(const std::wstring& path);
DWORD Attributes(const std::wstring& path);
LONGLONG FileSize(const std::wstring& path);
std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool CopyTo(const std::wstring& from, const std::wstring& to);

}  // namespace ui
