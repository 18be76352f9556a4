// One running vault per session: a named event marks the running instance.
#pragma once
#include <string>

// False when another instance runs; its main window, if it has one, is then
// shown in its normal state and flashed. True when this process now holds
// the event.
bool CheckSingleInstance();
// The same check with another event name and main window class, so tests do
// not meet a vault running in the same session.
bool CheckSingleInstance(const std::u16string& eventName, const std::u16string& windowClass);
// Lets a copy started later (from a newly initialized drive) pass the check.
void CloseSingleInstance();
