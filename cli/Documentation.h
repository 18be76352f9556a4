// The manual page and the shell completions, made from the same table as
// `vaultkeep help` so that none of them can fall behind the parser.
#pragma once
#include <string>

std::string ManPage();
std::string BashCompletion();
std::string ZshCompletion();
