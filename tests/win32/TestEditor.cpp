// A small application the open tests register for their own file types:
//   vk_test_editor append FILE   adds " edited as NAME" (NAME: the file name it was given) and saves
//   vk_test_editor view FILE     reads the file, shows it a few seconds and changes nothing
//   vk_test_editor hold FILE     waits for the event "VaultkeepTestEditorGo", then appends
//   vk_test_editor where FILE    adds " edited in FOLDER" (FOLDER: its working directory) and saves
//   vk_test_editor launch FILE   starts "vk_test_editor hold FILE" and ends at once, as a launcher does
//   vk_test_editor FILE          as append (how a chosen program is started)
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string ReadWhole(const wchar_t* path, bool* ok) {
    std::string bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    *ok = file != INVALID_HANDLE_VALUE;
    if (!*ok) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// Saves as most editors do: the file is written anew from its start.
bool WriteWhole(const wchar_t* path, const std::string& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::string NameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    char narrow[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

int Append(const wchar_t* path, const std::string& words) {
    bool ok = false;
    std::string bytes = ReadWhole(path, &ok);
    if (!ok) return 2;
    bytes += words;
    return WriteWhole(path, bytes) ? 0 : 3;
}

int Append(const wchar_t* path) { return Append(path, " edited as " + NameOf(path)); }

std::string WorkingDirectory() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    char narrow[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, folder, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 2) return 1;
    if (count == 2) return Append(args[1]);
    const std::wstring mode = args[1];
    const wchar_t* path = args[2];
    if (mode == L"append") return Append(path);
    if (mode == L"where") return Append(path, " edited in " + WorkingDirectory());
    if (mode == L"view") {
        bool ok = false;
        ReadWhole(path, &ok);
        // Longer than a launcher lives: a person looks at the file a moment.
        Sleep(2500);
        return ok ? 0 : 2;
    }
    if (mode == L"launch") {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" hold \"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
            return 5;
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return 0;
    }
    if (mode == L"hold") {
        HANDLE go = CreateEventW(nullptr, TRUE, FALSE, L"VaultkeepTestEditorGo");
        const DWORD waited = WaitForSingleObject(go, 60000);
        CloseHandle(go);
        return waited == WAIT_OBJECT_0 ? Append(path) : 4;
    }
    return 1;
}
