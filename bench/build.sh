#!/usr/bin/env bash
# duplora-build's marks readers on a generated bedMethyl file of 10 million lines (one base
# per line on chr1, about 740 MB), for a window of 80 bases near its end, each beside a peer
# that selects the same lines, in the same run:
#   the streamed read of the plain file   beside  the awk a user would write for the window
#                                                 (no -F), with mawk and with gawk, and
#                                                 beside the floor: a memchr line count of
#                                                 the file and cat
#   the indexed read of the bgzip file    beside  the tabix command for the window
# Every line of the streamed file is still checked, as the program checks it. For each: the
# median wall time of several runs (interleaved), the peak resident memory (largest of the
# runs) and the ratios. The files live in a temporary folder under /tmp and are removed at
# the end. Where the sequence readers know FASTA regions, the whole program is timed as
# well, on a region of a generated chr1, beside the same peers.
#   bench/build.sh                       5 streamed runs, 11 indexed runs
#   RUNS=9 INDEXED_RUNS=21 LINES=10000000 bench/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
indexed_runs=${INDEXED_RUNS:-11}
lines=${LINES:-10000000}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

for tool in mawk gawk bgzip tabix; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian packages mawk, gawk, tabix)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target MarksReadDriver TimedRun duplora-build >/dev/null
driver=$PWD/build/bench/MarksReadDriver
program=$PWD/build/duplora-build

work=$(mktemp -d /tmp/duplora-build-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$driver" --generate "$work/calls.bed" "$lines"
bgzip -@ "$jobs" -k "$work/calls.bed"
tabix -p bed "$work/calls.bed.gz"

# The window: 80 bases ending 20 bases before the last line's base.
first=$(( lines - 99 ))
last=$(( first + 79 ))
echo "$(stat -c %s "$work/calls.bed") bytes, $lines lines; window chr1:$first-$last"

source bench/lib.sh

# measure NAME RUNS -- OURS... -- THEIRS...: one row each and the ratios, runs interleaved.
# The peer's row is named peer= when set, else by its program; with peer_out=FILE its output
# goes there instead of being counted.
measure() {
  local name=$1 count=$2; shift 3
  local -a ours_cmd=() theirs_cmd=()
  while [ "$1" != "--" ]; do ours_cmd+=("$1"); shift; done; shift
  theirs_cmd=("$@")
  local -a ours=() theirs=()
  local ours_kb=0 theirs_kb=0 ours_out theirs_out
  for ((i = 0; i < count; i++)); do
    run_timed "${ours_cmd[@]}" >"$work/out" 2>"$work/err"
    ours+=("$run_ns"); (( run_kb > ours_kb )) && ours_kb=$run_kb
    # The driver prints its counts; the program's summary is its first line on stderr.
    ours_out=$(cat "$work/out")
    [ -n "$ours_out" ] || ours_out=$(head -n1 "$work/err" | sed 's/.*): //')

    run_timed "${theirs_cmd[@]}" >"${peer_out:-$work/out}"
    theirs+=("$run_ns"); (( run_kb > theirs_kb )) && theirs_kb=$run_kb
    theirs_out="$(wc -l <"$work/out") lines selected"
    [ -z "${peer_out:-}" ] || theirs_out="output to $peer_out"
  done
  local ours_median theirs_median label=${peer:-${theirs_cmd[0]##*/}}
  ours_median=$(median "${ours[@]}")
  theirs_median=$(median "${theirs[@]}")
  printf '%-10s %-14s %3d runs  median %10.2f ms  peak %8d KB  %s\n' \
    "$name" duplora "$count" "$(div "$ours_median" 1000000)" "$ours_kb" "$ours_out"
  printf '%-10s %-14s %3d runs  median %10.2f ms  peak %8d KB  %s\n' \
    "$name" "$label" "$count" "$(div "$theirs_median" 1000000)" "$theirs_kb" "$theirs_out"
  printf '%-10s duplora / %s: time %s, memory %s\n' "$name" "$label" \
    "$(div "$ours_median" "$theirs_median")" "$(div "$ours_kb" "$theirs_kb")"
}

# The awk a user would write for the window's lines (whitespace columns, BED's 0-based start).
select_window='$1 == "chr1" && $2 >= '$(( first - 1 ))' && $2 < '$last

cat "$work/calls.bed" >/dev/null  # every reader starts from the page cache
measure streamed "$runs" -- "$driver" "$work/calls.bed" chr1 "$first" 80 -- \
  mawk "$select_window" "$work/calls.bed"
measure streamed "$runs" -- "$driver" "$work/calls.bed" chr1 "$first" 80 -- \
  gawk "$select_window" "$work/calls.bed"
# The floor of any streamed read: finding the line ends, and reading the bytes at all.
peer=memchr measure streamed "$runs" -- "$driver" "$work/calls.bed" chr1 "$first" 80 -- \
  "$driver" --lines "$work/calls.bed"
peer_out=/dev/null measure streamed "$runs" -- "$driver" "$work/calls.bed" chr1 "$first" 80 -- \
  cat "$work/calls.bed"
measure indexed "$indexed_runs" -- "$driver" "$work/calls.bed.gz" chr1 "$first" 80 -- \
  tabix "$work/calls.bed.gz" "chr1:$first-$last"

# The whole program, when it reads FASTA regions: the sequence is a region of chr1.
"$driver" --fasta "$work/genome.fa" "$lines"
if "$program" "$work/genome.fa:chr1:1-80" -o "$work/probe.dpl" 2>/dev/null; then
  region="$work/genome.fa:chr1:$first-$last"
  measure program "$runs" -- "$program" "$region" --marks "$work/calls.bed" -o "$work/streamed.dpl" -- \
    mawk "$select_window" "$work/calls.bed"
  measure program "$indexed_runs" -- "$program" "$region" --marks "$work/calls.bed.gz" -o "$work/indexed.dpl" -- \
    tabix "$work/calls.bed.gz" "chr1:$first-$last"
  cmp -s "$work/streamed.dpl" "$work/indexed.dpl" && echo "program    the streamed and the indexed read wrote the same view" \
    || { echo "program    the streamed and the indexed views differ"; exit 1; }
else
  echo "program    not timed: the sequence reader does not read FASTA regions yet"
fi
