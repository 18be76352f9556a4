// The console the command line runs in: whether standard error is a terminal
// (the progress bar is drawn only then), Ctrl-C, and secrets typed without echo.
#pragma once
#include <string>

bool StderrIsTerminal();
bool StdoutIsTerminal();
// Columns of the terminal on standard error; 80 when unknown.
int TerminalColumns();

// From now on Ctrl-C only sets a flag: running jobs are cancelled cleanly
// (no half-written file is left) instead of the process dying mid-write.
void WatchInterrupts();
bool Interrupted();

// Asks on the terminal itself, not standard input, with echo off. False
// with a reason when there is no terminal to ask.
bool ReadTerminalSecret(const std::string& prompt, std::string* utf8, std::string* error);

// Makes standard output and error carry UTF-8 text.
void PrepareConsoleOutput();
