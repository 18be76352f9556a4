// Where the program looks for libraries it loads by name.
#pragma once

// From now on only the system's folder: the program runs from a stick that
// anyone may have put a library on, beside it or in the current directory.
void LoadLibrariesFromTheSystemOnly();
