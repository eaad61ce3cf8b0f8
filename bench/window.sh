#!/usr/bin/env bash
# Enter to the window for a record as long as chromosome 1 (248,956,422 bases), beside
# samtools faidx giving the same 80 bases, in the same run:
#   - the program in an 80x25 pseudo-terminal (WindowPtyBench): duplora FILE:chr1, the start
#     of the last window typed, the time from Enter to the bases on the screen;
#   - duplora-build FILE:chr1 --start ... -o -, a whole process each;
#   - samtools faidx FILE chr1:START-END, a whole process each;
# for a plain FASTA with its .fai and for bgzip with its .fai and .gzi. Medians of the runs
# (interleaved), the peak resident memory (the largest of the runs) and the ratios of the
# medians. The genome is generated in a temporary folder under /tmp and removed at the end.
#   bench/window.sh             9 runs
#   RUNS=21 bench/window.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
length=248956422
start=$(( length - 79 ))

for tool in samtools bgzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian packages samtools, tabix)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j 4 --target duplora duplora-build TimedRun WindowPtyBench >/dev/null
build=$PWD/build

work=$(mktemp -d /tmp/duplora-window-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

# One record chr1 of $length bases in lines of 60: ACGT with runs of N and IUPAC codes.
awk -v length_="$length" 'BEGIN {
  print ">chr1 generated, as long as GRCh38 chr1";
  unit = "";
  for (i = 0; i < 1000; i++) unit = unit substr("ACGTACGTACGTNNRYKMacgt", 1 + (i * 7) % 22, 1);
  line = ""; written = 0;
  while (written < length_) {
    n = length_ - written < 60 ? length_ - written : 60;
    print substr(unit unit, 1 + written % 1000, n);
    written += n;
  } }' >"$work/genome.fa"
samtools faidx "$work/genome.fa"
bgzip -@ 2 -c "$work/genome.fa" >"$work/genome.fa.gz"
samtools faidx "$work/genome.fa.gz"
region="chr1:$start-$length"
expected=$(samtools faidx "$work/genome.fa" "$region" | sed 1d | tr -d '\n' | tr a-z A-Z)
echo "genome.fa $(stat -c %s "$work/genome.fa") bytes, genome.fa.gz $(stat -c %s "$work/genome.fa.gz") bytes, window $region"

for file in genome.fa genome.fa.gz; do
  cat "$work/$file" >/dev/null  # every program reads from the page cache
  taken=$("$build/duplora-build" "$work/$file:chr1" --start "$start" -o - 2>/dev/null | sed -n 1p | tr -d '"\r')
  [ "$taken" = "$expected" ] || { echo "$file: duplora-build took $taken, samtools gives $expected"; exit 1; }
  read -r pty_ms pty_kb < <(cd "$work" && "$build/bench/WindowPtyBench" "$file:chr1" "$start" "$expected" "$runs")
  build_ns=() samtools_ns=() build_kb=0 samtools_kb=0
  for ((i = 0; i < runs; i++)); do
    run_timed "$build/duplora-build" "$work/$file:chr1" --start "$start" -o - >/dev/null 2>&1
    build_ns+=("$run_ns"); (( run_kb > build_kb )) && build_kb=$run_kb
    run_timed samtools faidx "$work/$file" "$region" >/dev/null 2>&1
    samtools_ns+=("$run_ns"); (( run_kb > samtools_kb )) && samtools_kb=$run_kb
  done
  build_median=$(median "${build_ns[@]}")
  samtools_median=$(median "${samtools_ns[@]}")
  printf '%-13s %-32s median %9.3f ms  peak %7d KB\n' "$file" "duplora, Enter to the window" "$pty_ms" "$pty_kb"
  printf '%-13s %-32s median %9.3f ms  peak %7d KB\n' "$file" "duplora-build, whole process" "$(div "$build_median" 1000000)" "$build_kb"
  printf '%-13s %-32s median %9.3f ms  peak %7d KB\n' "$file" "samtools faidx, whole process" "$(div "$samtools_median" 1000000)" "$samtools_kb"
  printf '%-13s ratios of the medians to samtools faidx: duplora %s, duplora-build %s\n' "$file" \
    "$(div "$(awk -v m="$pty_ms" 'BEGIN { printf "%d", m * 1000000 }')" "$samtools_median")" \
    "$(div "$build_median" "$samtools_median")"
done
