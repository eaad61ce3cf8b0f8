# Helpers the whole-run benchmark scripts share; each script sources this file.

# Wall clock in nanoseconds.
now_ns() { date +%s%N; }
# a / b to four decimals.
div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
# The median of the arguments (integers); the lower middle one of an even count.
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
