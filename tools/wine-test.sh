#!/usr/bin/env bash
# Runs the Windows tests whose names match REGEX under Wine, with the display,
# prefix and drives test.sh gives them, without building or running the rest:
#   tools/wine-test.sh REGEX [extra ctest arguments]
# Run ./test.sh once first (or after a fresh clone) so the packages are there.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/wine-env.sh
source tools/xvfb.sh
cmake --build build/win32

xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
vk_start_xvfb "${VK_XVFB_FIRST:-90}"
vk_wine_prefix
tools/ui-drives.sh
wineserver -p
wine cmd /c exit >/dev/null 2>&1 </dev/null
pattern="$1"
shift
ctest --test-dir build/win32 --output-on-failure -R "$pattern" "$@"
