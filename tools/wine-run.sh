#!/usr/bin/env bash
# Runs one Windows program under Wine; ctest uses it as the emulator of the
# cross build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
vk_wine_prefix
exec wine "$@"
