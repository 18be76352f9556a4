// Base of the UI scenarios: prepared drives, the program's window titles and
// the steps several scenarios share (setting up a vault, logging in).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/Drives.h"
#include "tests/ui/Process.h"
#include "tests/ui/Windows.h"

namespace ui {

extern const wchar_t kSetupTitle[];
extern const wchar_t kLoginTitle[];
extern const wchar_t kInitDriveTitle[];
extern const wchar_t kMainClass[];
std::wstring MainTitle(wchar_t letter);

// Ends the program through File > Exit and returns its exit code. Exit is
// ignored while a command still runs; a person clicks it again.
DWORD ExitByMenu(const Process& program, HWND main);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the built program onto the drive under `name`.
    void Install(wchar_t letter, const std::wstring& name = L"Vaultkeep.exe");
    // Starts it from the drive, the drive's root as working directory.
    Process Launch(wchar_t letter, const std::wstring& name = L"Vaultkeep.exe");

    // Waits for a window of the process; on failure records what the
    // process shows instead and returns null.
    HWND Await(const Process& process, const std::wstring& title, const wchar_t* className = L"#32770");

    // Fills the setup dialog with valid entries and confirms it.
    void CompleteSetup(HWND setup, const std::wstring& password, bool scrambleNames = false);
    // A first-run setup on the drive, left at the login dialog.
    void CreateVault(wchar_t letter, const std::wstring& password, bool scrambleNames = false);
    // A vault on the drive with two folders at the root, one inside them, and
    // files at the root and in a folder.
    void CreateVaultWithFolders(wchar_t letter, const std::wstring& password);
    // Logs in through the login dialog and returns the main window.
    HWND LogIn(const Process& process, wchar_t letter, const std::wstring& password);
};

}  // namespace ui
