#!/usr/bin/env bash
# The FASTA region road beside samtools faidx, both measured in the same run:
#   - one window of 80 bases near the end of a generated genome (1 GB in four records), a
#     whole process each: duplora-build FILE:REGION -o - beside samtools faidx FILE REGION;
#   - 1,000 windows in one process beside samtools faidx -r, which shows what each window
#     costs a batch once the process has started: through the sequence import, file opened
#     and told apart each time (FastaWindowsDriver), and each record found once and its
#     windows read from it (FastaWindowsDriver --one-open, the windows sorted by record);
#   - the last record of a FASTA of a million short records: through its index, streamed
#     (from a folder that takes no index, as an ordinary user), and samtools faidx.
# For each: the median wall time of the runs (interleaved), the peak resident memory (the
# largest of the runs) and the ratio of the medians. Inputs are made in a temporary folder
# under /tmp and removed at the end.
#   bench/fasta-index.sh                     21 runs, a genome of 1 GB
#   RUNS=41 GENOME_BYTES=200000000 bench/fasta-index.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-21}
genome_bytes=${GENOME_BYTES:-1000000000}

command -v samtools >/dev/null || { echo "samtools is missing (Debian package samtools)"; exit 1; }

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j 4 --target duplora-build TimedRun MakeSequenceFiles FastaWindowsDriver >/dev/null
build=$PWD/build

work=$(mktemp -d /tmp/duplora-fasta-index-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

# measure NAME RUNS OURS... -- THEIRS...: one row per program and the ratio of the medians.
measure() {
  local name=$1 count=$2; shift 2
  local -a ours_cmd=() theirs_cmd=()
  while [ "$1" != "--" ]; do ours_cmd+=("$1"); shift; done; shift
  theirs_cmd=("$@")
  local -a ours=() theirs=()
  local ours_kb=0 theirs_kb=0
  for ((i = 0; i < count; i++)); do
    run_timed "${ours_cmd[@]}" >/dev/null 2>&1
    ours+=("$run_ns"); (( run_kb > ours_kb )) && ours_kb=$run_kb
    run_timed "${theirs_cmd[@]}" >/dev/null 2>&1
    theirs+=("$run_ns"); (( run_kb > theirs_kb )) && theirs_kb=$run_kb
  done
  local ours_median theirs_median
  ours_median=$(median "${ours[@]}")
  theirs_median=$(median "${theirs[@]}")
  printf '%-40s %-20s %3d runs  median %9.3f ms  peak %7d KB\n' "$name" \
    "${ours_cmd[0]##*/}" "$count" "$(div "$ours_median" 1000000)" "$ours_kb"
  printf '%-40s %-20s %3d runs  median %9.3f ms  peak %7d KB\n' "$name" \
    "${theirs_cmd[0]##*/}" "$count" "$(div "$theirs_median" 1000000)" "$theirs_kb"
  printf '%-40s ratio of the medians %s\n' "$name" "$(div "$ours_median" "$theirs_median")"
}

"$build/bench/MakeSequenceFiles" --fasta "$work/genome.fa" "$genome_bytes" 4
length=$(( genome_bytes / 4 * 60 / 61 ))
region="chr4:$(( length - 1079 ))-$(( length - 1000 ))"
awk -v bases="$length" 'BEGIN { srand(7); for (i = 0; i < 1000; i++) {
    begin = 1 + int(rand() * (bases - 100)); print "chr" (1 + i % 4) ":" begin "-" begin + 79 } }' \
  >"$work/regions.txt"
samtools faidx "$work/genome.fa"
cat "$work/genome.fa" >/dev/null  # both programs read from the page cache

# The window must be the nucleotide letters of what samtools gives for the region, upper-cased.
expected=$(samtools faidx "$work/genome.fa" "$region" | sed 1d | tr -d '\n' |
  tr -cd 'ACGTUNRYKMSWBDHVXacgtunrykmswbdhvx' | tr a-z A-Z | tr UX TN)
taken=$("$build/duplora-build" "$work/genome.fa:$region" -o - 2>/dev/null | sed -n 1p | tr -d '"\r')
[ "$taken" = "$expected" ] || { echo "duplora-build took $taken, samtools gives $expected"; exit 1; }
echo "genome.fa $(stat -c %s "$work/genome.fa") bytes, region $region"

measure "one window, a process each" "$runs" \
  "$build/duplora-build" "$work/genome.fa:$region" -o - -- samtools faidx "$work/genome.fa" "$region"
measure "1,000 windows, import each" "$(( (runs + 1) / 2 ))" \
  "$build/bench/FastaWindowsDriver" "$work/genome.fa" "$work/regions.txt" -- \
  samtools faidx "$work/genome.fa" -r "$work/regions.txt"
sort -t: -k1,1 -s "$work/regions.txt" >"$work/sorted.txt"
measure "1,000 windows, each record once" "$runs" \
  "$build/bench/FastaWindowsDriver" --one-open "$work/genome.fa" "$work/sorted.txt" -- \
  samtools faidx "$work/genome.fa" -r "$work/sorted.txt"
rm -f "$work/genome.fa"*

# A million records of 80 bases; the last one asked for, through the index beside the file
# and streamed from a folder that takes no index (a second name of the same file).
mkdir "$work/many" "$work/readonly"
awk 'BEGIN { for (i = 1; i <= 1000000; i++)
    printf ">r%d record %d\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n", i, i }' \
  >"$work/many/many.fa"
ln "$work/many/many.fa" "$work/readonly/many.fa"
"$build/duplora-build" "$work/many/many.fa:r1" -o - >/dev/null 2>&1
chmod 755 "$work"; chmod 644 "$work/many/many.fa"; chmod 555 "$work/readonly"
measure "last of 10^6 records, ours / samtools" 5 \
  "$build/duplora-build" "$work/many/many.fa:r1000000" -o - -- \
  samtools faidx "$work/many/many.fa" r1000000
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if "${as_user[@]}" "$build/duplora-build" "$work/readonly/many.fa:r1" -o - >/dev/null 2>&1 &&
   [ ! -e "$work/readonly/many.fa.fai" ]; then
  measure "last of 10^6 records, index / streamed" 5 \
    "$build/duplora-build" "$work/many/many.fa:r1000000" -o - -- \
    "${as_user[@]}" "$build/duplora-build" "$work/readonly/many.fa:r1000000" -o -
else
  echo "last of 10^6 records, streamed: skipped (no user here who cannot write the folder)"
fi
chmod 755 "$work/readonly"
