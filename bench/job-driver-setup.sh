# Sourced by the bench scripts that run the job driver. job_driver_setup NAME
# [--windows] builds it natively, and with --windows also for Windows under
# Wine (then windows=1); it makes the scratch folder $dir on a tmpfs, so that
# no run waits for a disk, and removes it (and stops the Wine server) at exit.
job_driver_setup() {
  cmake --build build/native --target job_driver >/dev/null
  windows=0
  if [ "${2:-}" = "--windows" ]; then
    windows=1
    cmake --build build/win32 --target job_driver >/dev/null
    source tools/wine-env.sh
    vk_wine_prefix
    wineserver -p 2>/dev/null || true  # already running is fine
  fi
  dir=/dev/shm/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  trap 'rm -rf "$dir"; [ "$windows" = 1 ] && wineserver -k 2>/dev/null || true' EXIT
}
