// Tells the shell that ".vxx" files are this program's locked files, with
// its icon. Best-effort: without write access to the classes hive nothing
// is registered and nothing else changes.
#pragma once

void RegisterFileType();
