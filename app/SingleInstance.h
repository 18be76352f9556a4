// One running vault per drive: a named event, whose name carries the drive's
// letter, marks the running instance.
#pragma once
#include <string>

#include "platform/FileSystem.h"

// "Global\VAULTKEEP-E" for "E:\": a vault on another drive is another vault,
// so initializing and starting another drive needs no release of this one.
std::u16string InstanceEventName(const platform::Path& driveRoot);

// False when another instance runs on the drive: the user is told so, and
// that instance's main window, if it has one, is shown in its normal state
// and flashed. True when this process now holds the event.
bool CheckSingleInstance(const platform::Path& driveRoot);
// The same check with another event name and main window (class, and title
// when not empty), so tests do not meet a vault running in the same session.
bool CheckSingleInstance(const std::u16string& eventName, const std::u16string& windowClass,
                         const std::u16string& windowTitle = u"");
// Gives up the event (initializer mode holds no drive).
void CloseSingleInstance();

extern const char16_t kAlreadyRunningText[];  // "Vaultkeep is already running on this drive."
