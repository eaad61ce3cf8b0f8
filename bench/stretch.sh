#!/usr/bin/env bash
# duplora-build over a stretch of 10,000 bases (125 windows) with a generated bedMethyl file
# of 10 million lines (one call per base of chr1, about 740 MB), beside the same 125 windows
# built one by one, a process each, as a user without stretches would build them
# (duplora-build FASTA:chr1 --start N), in the same run:
#   the plain file   streamed: once for the stretch, once per window one by one
#   the bgzip file   through its tabix index: by window in both
# The stretch also writes its figure in rows (PDF, 180 mm wide) in a third timing, so that
# the cost of the figure shows apart. The views of both roads are compared byte for byte.
# For each: the median wall time of several runs (interleaved), the peak resident memory
# (largest of the runs; for the windows one by one, the largest of their processes) and the
# ratios. The reference is CG repeated, so that every call sits on the base it modifies. The
# files live in a temporary folder under /tmp and are removed at the end.
#   bench/stretch.sh                  5 runs of each
#   RUNS=7 LINES=10000000 bench/stretch.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
lines=${LINES:-10000000}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

for tool in bgzip tabix; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package tabix)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target MarksReadDriver TimedRun duplora-build >/dev/null
driver=$PWD/build/bench/MarksReadDriver
program=$PWD/build/duplora-build

work=$(mktemp -d /tmp/duplora-stretch-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$driver" --generate "$work/calls.bed" "$lines"
bgzip -@ "$jobs" -k "$work/calls.bed"
tabix -p bed "$work/calls.bed.gz"
# chr1 as long as the calls reach, in lines of 60 bases: C at odd positions, G at even ones.
awk -v bases="$lines" 'BEGIN {
  line = ""; for (i = 0; i < 30; i++) line = line "CG"
  print ">chr1 generated"; for (i = 0; i < int(bases / 60); i++) print line }' >"$work/genome.fa"
fasta_bases=$(( lines / 60 * 60 ))
last=$(( fasta_bases - 100 ))
first=$(( last - 9999 ))
echo "$(stat -c %s "$work/calls.bed") bytes, $lines lines; stretch chr1:$first-$last, 125 windows"

source bench/lib.sh

# The 125 windows of the stretch, a process each, into $work/one/.
cat >"$work/one-by-one.sh" <<EOF
#!/usr/bin/env bash
set -e
mkdir -p "$work/one"
for (( start = $first; start <= $last; start += 80 )); do
  "$program" "$work/genome.fa:chr1" --start "\$start" --marks "\$1" \
    -o "$work/one/chr1_\$start.DPL" 2>/dev/null
done
EOF
chmod +x "$work/one-by-one.sh"

# measure NAME MARKS [FIGURE-ARGS...]: the stretch beside the windows one by one.
measure() {
  local name=$1 marks=$2; shift 2
  local -a ours=() theirs=()
  local ours_kb=0 theirs_kb=0
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/stretch" "$work/one"
    run_timed "$program" "$work/genome.fa:chr1:$first-$last" --marks "$marks" \
      -o "$work/stretch/" "$@" >/dev/null 2>"$work/err"
    ours+=("$run_ns"); (( run_kb > ours_kb )) && ours_kb=$run_kb
    run_timed "$work/one-by-one.sh" "$marks" >/dev/null
    theirs+=("$run_ns"); (( run_kb > theirs_kb )) && theirs_kb=$run_kb
  done
  local mismatched=0
  for view in "$work"/one/*.DPL; do
    cmp -s "$view" "$work/stretch/${view##*/}" || mismatched=$(( mismatched + 1 ))
  done
  local ours_median theirs_median
  ours_median=$(median "${ours[@]}")
  theirs_median=$(median "${theirs[@]}")
  printf '%-16s %-14s %3d runs  median %10.2f ms  peak %8d KB\n' \
    "$name" stretch "$runs" "$(div "$ours_median" 1000000)" "$ours_kb"
  printf '%-16s %-14s %3d runs  median %10.2f ms  peak %8d KB\n' \
    "$name" "one by one" "$runs" "$(div "$theirs_median" 1000000)" "$theirs_kb"
  printf '%-16s stretch / one by one: time %s, memory %s; %d of 125 views differ\n' "$name" \
    "$(div "$ours_median" "$theirs_median")" "$(div "$ours_kb" "$theirs_kb")" "$mismatched"
  tail -n 1 "$work/err"
  [ "$mismatched" -eq 0 ] || exit 1
}

cat "$work/calls.bed" "$work/genome.fa" >/dev/null  # every reader starts from the page cache
measure streamed "$work/calls.bed"
measure indexed "$work/calls.bed.gz"
measure "indexed, figure" "$work/calls.bed.gz" --figure "$work/stretch.pdf" --width 180mm
