// The splitter control (window class "W32Splitter1.0"): two panes side by
// side or stacked, with a bar between them that the user drags.
#pragma once
#include <windows.h>

#include <cstdint>

// Sent to the splitter. SPM_ATTACH takes a SplitterInfo* in lParam and
// returns 0, or -1 on failure; SPM_GETFIRST and SPM_GETSECOND return a pane
// (0 when nothing is attached); SPM_SETPOS takes the position in wParam and
// the from-far-side flag in lParam and lays the panes out again.
constexpr UINT SPM_ATTACH = 1025;
constexpr UINT SPM_GETFIRST = 1026;
constexpr UINT SPM_GETSECOND = 1027;
constexpr UINT SPM_SETPOS = 1028;
// Returns the stored position (0 when nothing is attached), as the user last
// left it: what the explorer remembers between runs.
constexpr UINT SPM_GETPOS = 1029;

constexpr int32_t kSplitStacked = 1;     // horizontal bar, first pane on top
constexpr int32_t kSplitSideBySide = 2;  // vertical bar, first pane on the left
constexpr int kSplitterBarSize = 4;
constexpr int kSplitterId = 95;

struct SplitterInfo {
    int32_t orientation;
    HWND firstPane;
    HWND secondPane;
    // Width (height) of the pane on the measured side, in pixels.
    int32_t position;
    // 0: the position measures the first pane from the left (top) edge;
    // otherwise the second pane from the right (bottom) edge.
    int32_t fromFarSide;
};

bool RegisterSplitterClass(HINSTANCE instance);

// Creates the splitter as child 95 of parent and moves both panes into it.
// Null for an orientation other than 1 or 2, or when the panes cannot be
// attached (they then stay with their previous parent).
HWND CreateSplitter(const SplitterInfo& info, HINSTANCE instance, HWND parent);
