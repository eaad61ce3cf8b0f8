#!/usr/bin/env bash
# Whole-process imports of the sequence formats beside the tools biologists use, in the same
# run, each from Enter on the name to the accepted window:
#   - a generated FASTA of 1 GB in four records, a region of 80 bases in the last record:
#     through its index beside `samtools faidx` for the same region; then the first use
#     without an index (ours makes it) beside `samtools faidx` making one;
#   - a generated GenBank entry of 5 MB, the last 80 bases, beside `seqret` reading it;
#   - where a read-only bind mount can be made (root): the FASTA region streamed from a
#     folder that cannot take an index, beside `wc -l` reading the file once.
# For each: the median wall time of the runs, the peak resident memory (largest of the runs)
# and the ratio of the medians. The inputs are made in a temporary folder under /tmp and
# removed at the end.
#   bench/formats.sh                 9 runs, 3 of the index builds
#   RUNS=15 BUILD_RUNS=5 bench/formats.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
build_runs=${BUILD_RUNS:-3}

for tool in samtools seqret; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian samtools, emboss)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j 8 --target SequenceImportBench MakeSequenceFiles TimedRun >/dev/null
driver=$PWD/build/bench/SequenceImportBench

work=$(mktemp -d /tmp/duplora-formats-bench-XXXXXX)
trap 'umount "$work/readonly" 2>/dev/null || true; rm -rf "$work"' EXIT

"$PWD/build/bench/MakeSequenceFiles" --fasta "$work/genome.fa" 1000000000 4
"$PWD/build/bench/MakeSequenceFiles" --genbank "$work/entry.gb" 5000000
chr4=$(awk 'BEGIN { print int(1000000000 / 4 * 60 / 61) }')
region_end=$(( chr4 - 1000 ))
region_begin=$(( region_end - 79 ))
region="chr4:$region_begin-$region_end"
entry_length=$(awk '/^LOCUS/ { print $3; exit }' "$work/entry.gb")
entry_region="BIG:$(( entry_length - 79 ))-$entry_length"
echo "genome.fa $(stat -c %s "$work/genome.fa") bytes, region $region"
echo "entry.gb $(stat -c %s "$work/entry.gb") bytes, region $entry_region"

source bench/lib.sh

# measure NAME RUNS PREPARE OURS... -- THEIRS...: runs interleaved, PREPARE before each run
# of either program (a shell command, ":" for none).
measure() {
  local name=$1 count=$2 prepare=$3; shift 3
  local -a ours_cmd=() theirs_cmd=()
  while [ "$1" != "--" ]; do ours_cmd+=("$1"); shift; done; shift
  theirs_cmd=("$@")
  local -a ours=() theirs=()
  local ours_kb=0 theirs_kb=0 ours_out theirs_out
  for ((i = 0; i < count; i++)); do
    eval "$prepare"
    run_timed "${ours_cmd[@]}" >"$work/out" 2>&1
    ours+=("$run_ns"); (( run_kb > ours_kb )) && ours_kb=$run_kb
    ours_out=$(sed 's/: .*//' "$work/out" | head -c 200)

    eval "$prepare"
    run_timed "${theirs_cmd[@]}" >"$work/out" 2>&1
    theirs+=("$run_ns"); (( run_kb > theirs_kb )) && theirs_kb=$run_kb
    theirs_out=$(tr '\n' ' ' <"$work/out" | head -c 100)
  done
  local ours_median theirs_median
  ours_median=$(median "${ours[@]}")
  theirs_median=$(median "${theirs[@]}")
  printf '%-34s %-10s %3d runs  median %10.2f ms  peak %8d KB  %s\n' \
    "$name" duplora "$count" "$(div "$ours_median" 1000000)" "$ours_kb" "$ours_out"
  printf '%-34s %-10s %3d runs  median %10.2f ms  peak %8d KB  %s\n' \
    "$name" "${theirs_cmd[0]##*/}" "$count" "$(div "$theirs_median" 1000000)" "$theirs_kb" "$theirs_out"
  printf '%-34s duplora / %s time %s, memory %s\n' "$name" "${theirs_cmd[0]##*/}" \
    "$(div "$ours_median" "$theirs_median")" "$(div "$ours_kb" "$theirs_kb")"
}

cat "$work/genome.fa" "$work/entry.gb" >/dev/null  # both programs read from the page cache

# The window the import takes must be the nucleotide letters of what samtools gives for the
# region, upper-cased.
expected=$(samtools faidx "$work/genome.fa" "$region" | sed 1d | tr -d '\n' |
  tr -cd 'ACGTUNRYKMSWBDHVXacgtunrykmswbdhvx' | tr a-z A-Z | tr UX TN | cut -c 1-80)
taken=$("$driver" "$work/genome.fa:$region" | sed 's/.*: //')
[ "$taken" = "$expected" ] || { echo "the import took $taken, samtools gives $expected"; exit 1; }

measure "1 GB FASTA, no index yet" "$build_runs" 'rm -f "$work/genome.fa.fai"' \
  "$driver" "$work/genome.fa:$region" -- samtools faidx "$work/genome.fa" "$region"
measure "1 GB FASTA, through its index" "$runs" ':' \
  "$driver" "$work/genome.fa:$region" -- samtools faidx "$work/genome.fa" "$region"
measure "5 MB GenBank entry" "$runs" ':' \
  "$driver" "$work/entry.gb:$entry_region" -- \
  seqret -sequence "$work/entry.gb" -outseq /dev/null -osformat fasta -auto

# Without an index and without a folder to make one in, the file is read once, streaming;
# beside wc -l reading the same file once. Needs a read-only bind mount (root).
mkdir "$work/readonly"
if mount --bind "$work" "$work/readonly" 2>/dev/null &&
   mount -o remount,bind,ro "$work/readonly" 2>/dev/null; then
  rm -f "$work/genome.fa.fai"
  measure "1 GB FASTA, read-only, streaming" "$build_runs" ':' \
    "$driver" "$work/readonly/genome.fa:$region" -- wc -l "$work/readonly/genome.fa"
  umount "$work/readonly"
else
  umount "$work/readonly" 2>/dev/null || true
  echo "1 GB FASTA, read-only, streaming: skipped (a read-only bind mount needs root)"
fi
