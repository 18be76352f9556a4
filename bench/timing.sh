# Sourced by the bench scripts: best_of_3 PREPARE COMMAND... prints the seconds
# of the fastest of three runs of COMMAND; PREPARE (a shell snippet) runs
# before each, untimed.
best_of_3() {
  local prepare=$1 best="" t
  shift
  for _ in 1 2 3; do
    eval "$prepare"
    t=$( { TIMEFORMAT=%R; time "$@" >/dev/null 2>&1; } 2>&1 )
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}
