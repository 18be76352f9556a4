// "Confirmation Required" (dialog 322): may an existing file be overwritten?
#pragma once
#include <windows.h>

#include <string>

// True when the user answers Yes. The text is cut to 1024 characters.
bool ConfirmOverwrite(HWND owner, const std::u16string& text);
