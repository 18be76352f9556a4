#!/usr/bin/env bash
# Builds Vaultkeep and starts it on a demo removable drive under Wine.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f app/CMakeLists.txt ]; then
  echo "Vaultkeep.exe does not exist yet: only the core library and its tests are built so far. Run ./test.sh." >&2
  exit 1
fi
