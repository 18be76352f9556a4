// The text buffers the program's limits are measured against, in UTF-16
// units with the terminator. Every stated limit derives from one of these
// three, so that a path or an entry is judged by the same length everywhere.
#pragma once
#include <cstddef>

namespace capacity {

// The system's classic path buffer, and a container header's name field.
constexpr size_t kPathUnits = 260;
// The program's own path buffers: work items, the current folder, labels.
constexpr size_t kLongPathUnits = 280;
// A dialog's entry, the recovery question, the part of a name a header keeps.
constexpr size_t kEntryUnits = 128;

}  // namespace capacity
