// The drive's layout file: read at start-up, written when the window closes.
#pragma once
#include "platform/FileSystem.h"
#include "rules/LayoutRecord.h"

// The record kept in `folder` (the program's folder on the drive). A missing,
// unreadable, overlong, damaged or foreign file gives the defaults: the
// layout is a convenience and never stops the program.
LayoutRecord LoadLayout(const platform::Path& folder);

// Writes the record to a new file under the temporary name, flushes it and
// only then puts it in the file's place, so that a pulled drive leaves the
// old record or the new one. What stands at either name (a link, say) is
// replaced, never written through. False when the record could not be saved;
// the old file is then left as it was.
bool SaveLayout(const platform::Path& folder, const LayoutRecord& record);
