// One running copy of the program: a named event marks it.
#pragma once
#include <string>

extern const char16_t kInstanceEventName[];  // "Global\\VAULTKEEP"

// False when another copy runs: the user is told so, and that copy's main
// window, if it has one, is shown in its normal state and flashed. True when
// this process now holds the event.
bool CheckSingleInstance();
// The same check with another event name and main window class, so that
// tests do not meet a copy running in the same session.
bool CheckSingleInstance(const std::u16string& eventName, const std::u16string& windowClass);
// Gives up the event, so that a copy started from a newly initialized drive
// can run.
void CloseSingleInstance();
// Holds the event again once drive initialization is over: made anew, or
// opened when the new drive's copy made it meanwhile, so that no further
// copy from this drive starts beside this one.
void KeepSingleInstance();
void KeepSingleInstance(const std::u16string& eventName);

extern const char16_t kAlreadyRunningText[];  // "Vaultkeep is already running."
