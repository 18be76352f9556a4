// What a command's planning tells the front that runs it, and asks of it:
// the window shows busy text, keeps its messages flowing and asks in its own
// dialog; the command line reports on its console and measures its paths as
// the window would see them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

class PlanObserver {
public:
    virtual ~PlanObserver() = default;
    // A folder or file is about to be looked at.
    virtual void Scanning(const platform::Path& path);
    // A plain file is about to be copied.
    virtual void Copying(const platform::Path& from, const platform::Path& to);
    // Whether an existing file may be overwritten; `question` is the whole text.
    virtual bool ConfirmOverwrite(const std::u16string& question);
    // A file selected by name for decryption is no container.
    virtual void NotEncrypted();
    // Something left undone that no message told of.
    virtual void Failed(const std::u16string& what);
    // A plain file could not be copied; `error` is the system's code.
    virtual void CopyFailed(const platform::Path& from, const platform::Path& to, uint32_t error);
    // The length a path has on Windows: the length rules are the window's.
    virtual size_t WindowsLength(const platform::Path& path);
};

// The observer of a front that needs nothing but the prompt.
PlanObserver& PlainObserver();
