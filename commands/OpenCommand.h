// Open, Run and Open With of the list's selection: a container through a
// temporary decrypted copy that a watcher puts back, a plain file as it is.
#pragma once

// Opens or runs each selected file; a selected folder is shown instead.
void OpenSelection();
// The one selected file, with a program the user chooses.
void OpenSelectionWith();
