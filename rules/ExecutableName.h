// Which files run code when they are opened: programs, and the types whose
// application carries out what the file says (scripts, shortcuts,
// installers, control-panel items). Opening one from a drive runs whatever
// was put there, so the user is asked first.
#pragma once
#include <string>

// `name` is a file name or a path; `pathExt` is the system's list of program
// extensions (";.COM;.EXE;..."), which is taken in addition to the fixed list.
// Letter case does not matter, nor trailing dots and spaces, which the
// system drops when it opens the file.
bool IsExecutableName(const std::u16string& name, const std::u16string& pathExt);

// Bidirectional controls reorder what follows them: "report\u202Etxt.exe"
// shows as "reportexe.txt".
bool HasBidiControl(const std::u16string& name);

// The name as a message may show it: control and bidirectional-control
// characters become '?', so that what is shown is what is there.
std::u16string ShownName(const std::u16string& name);
