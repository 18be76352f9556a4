// The entries a command's walk takes from one folder: links and reparse
// points are not followed (a link to an ancestor would never end, and one
// to elsewhere would reach files nobody chose), and dot-names and the
// program's own files are left out.
#pragma once
#include <vector>

#include "plan/PlanObserver.h"
#include "platform/FileSystem.h"

// False when the folder cannot be read. Entries no path can reach (a name
// that is not UTF-8 on a POSIX drive) go to `unreachable`, for the walk to
// report: left out in silence, a plain file among them would seem encrypted.
bool ReadWalkedEntries(const platform::Path& folder, std::vector<platform::FolderEntry>* entries,
                       std::vector<platform::Path>* unreachable = nullptr);

// A link or junction chosen itself (selected in the window, named on the
// command line) is refused with a word to the observer, as walks leave out
// the ones they meet: on a drive from someone else it leads anywhere.
bool RefusedAsLink(const platform::Path& path, PlanObserver& observer);

// Tells the observer of each entry left out as unreachable.
void ReportUnreachable(const std::vector<platform::Path>& unreachable, PlanObserver& observer);
