#!/usr/bin/env bash
# Whole-process import of two GCG files: a file of 32,767 bases written by seqret, beside
# EMBOSS seqret reading the same file in the same run (the median wall time of several runs,
# interleaved, the peak resident memory, the largest of the runs, and the ratio of the
# medians); and a generated file of 1 GB, which the import must refuse with error 5 after
# reading only its beginning. No peer does that work (seqret would convert the whole file),
# so the refusal is timed alone, beside the time cat takes to read the whole file, which
# shows that it was not read.
#   bench/import.sh            7 runs of the small file, 5 of the large one
#   RUNS=11 LARGE_RUNS=5 bench/import.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
large_runs=${LARGE_RUNS:-5}

for tool in seqret; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package emboss)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target SequenceImportBench TimedRun >/dev/null
driver=$PWD/build/bench/SequenceImportBench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 32,767 bases, A C G T in turn, through seqret's GCG writer.
awk 'BEGIN { print ">EXACT 32,767 bases"; s = "";
             for (i = 0; i < 32767; i++) { s = s substr("ACGT", i % 4 + 1, 1);
               if (length(s) == 60) { print s; s = "" } }
             if (s != "") print s }' > "$work/exact.fa"
seqret -sequence "$work/exact.fa" -osformat gcg -outseq "$work/exact.gcg" -auto 2>/dev/null
"$driver" --generate "$work/large.gcg" 1000000000

source bench/lib.sh

# measure NAME RUNS FILE -> one table row for duplora and one for seqret, runs interleaved.
measure() {
  local name=$1 count=$2 file=$3
  cat "$file" >/dev/null  # both programs read from the page cache
  local -a ours=() theirs=()
  local ours_kb=0 theirs_kb=0 ours_out
  for ((i = 0; i < count; i++)); do
    run_timed "$driver" "$file" >"$work/out" 2>/dev/null
    ours+=("$run_ns"); (( run_kb > ours_kb )) && ours_kb=$run_kb
    ours_out=$(cat "$work/out")

    run_timed seqret -sequence "$file" -sformat gcg \
      -outseq /dev/null -osformat fasta -auto >"$work/out" 2>&1
    theirs+=("$run_ns"); (( run_kb > theirs_kb )) && theirs_kb=$run_kb
  done
  local ours_median theirs_median
  ours_median=$(median "${ours[@]}")
  theirs_median=$(median "${theirs[@]}")
  printf '%-22s %-8s %5d runs  median %10.2f ms  peak %8d KB  %s\n' \
    "$name" duplora "$count" "$(div "$ours_median" 1000000)" "$ours_kb" "$ours_out"
  printf '%-22s %-8s %5d runs  median %10.2f ms  peak %8d KB  file of %s bytes\n' \
    "$name" seqret "$count" "$(div "$theirs_median" 1000000)" "$theirs_kb" "$(stat -c %s "$file")"
  printf '%-22s duplora / seqret time %.4f, memory %.4f\n' "$name" \
    "$(div "$ours_median" "$theirs_median")" "$(div "$ours_kb" "$theirs_kb")"
}

# refusal NAME RUNS FILE -> the import's refusal timed alone, beside cat reading the file.
refusal() {
  local name=$1 count=$2 file=$3
  cat "$file" >/dev/null
  local -a ours=() reads=()
  local ours_kb=0 ours_out
  for ((i = 0; i < count; i++)); do
    run_timed "$driver" "$file" >"$work/out" 2>/dev/null
    ours+=("$run_ns"); (( run_kb > ours_kb )) && ours_kb=$run_kb
    ours_out=$(cat "$work/out")
    run_timed cat "$file" >/dev/null
    reads+=("$run_ns")
  done
  printf '%-22s %-8s %5d runs  median %10.2f ms  peak %8d KB  %s\n' \
    "$name" duplora "$count" "$(div "$(median "${ours[@]}")" 1000000)" "$ours_kb" "$ours_out"
  printf '%-22s %-8s %5d runs  median %10.2f ms  (the whole file read, for scale)\n' \
    "$name" cat "$count" "$(div "$(median "${reads[@]}")" 1000000)"
}

measure "32,767 bases" "$runs" "$work/exact.gcg"
refusal "1 GB" "$large_runs" "$work/large.gcg"
