# Sourced by the bench scripts: best_of N PREPARE COMMAND... prints the
# seconds of the fastest of N runs of COMMAND; PREPARE (a shell snippet) runs
# before each, untimed. The clock is the shell's own in microseconds: `time`
# rounds to milliseconds, too coarse for a command that takes a few.
best_of() {
  local runs=$1 prepare=$2 best="" t start end
  shift 2
  for _ in $(seq "$runs"); do
    eval "$prepare"
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    t=$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.6f", b - a}')
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}
best_of_3() { best_of 3 "$@"; }
