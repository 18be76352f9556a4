// The status bar's summary of the file list when no command runs: how many
// items it shows, how many of them are selected and what the selected files
// weigh ("12 items, 3 selected (1.2 MB)").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// "512 bytes", "1 byte", "1.2 KB", "3.4 MB", "5.0 GB": one decimal from a
// kilobyte on, in units of 1024.
std::u16string ByteSizeText(uint64_t bytes);

// `selectedFiles` counts the selected items that are files: folders have no
// size in the list, so a selection of folders alone shows no size.
std::u16string ListSummaryText(size_t items, size_t selected, size_t selectedFiles, uint64_t selectedBytes);
