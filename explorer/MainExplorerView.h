// The explorer as its commands see it, and the owner its panes report to:
// both over the one main window, its list and its tree.
#pragma once

// Hands the explorer to the command table and makes it the owner of the
// list's and the tree's drags, drops and renames. Called once before the
// main window is made (a stand-in window's host calls it too).
void ConnectExplorer();
