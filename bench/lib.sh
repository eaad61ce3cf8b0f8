# Helpers the whole-run benchmark scripts share; each script sources this file from the
# top of the checkout after making its temporary folder $work and building the TimedRun
# target (cmake --build build --target TimedRun).

# run_timed COMMAND...: runs the command with the caller's redirections and gives its status;
# sets run_ns (wall time in nanoseconds) and run_kb (peak resident memory in KB). The clock
# is read by TimedRun around the child alone, so no shell work is counted.
run_timed() {
  local status=0
  "$PWD/build/bench/TimedRun" "$work/timed" "$@" || status=$?
  read -r run_ns run_kb <"$work/timed"
  return "$status"
}
# a / b to four decimals.
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
# The median of the arguments (integers); the lower middle one of an even count.
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
