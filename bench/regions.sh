#!/usr/bin/env bash
# Many windows at once: WINDOWS windows (30,000) of a generated genome of BASES bases (1 Gb in
# 25 records) with a bedMethyl file of LINES calls (10 million), each in the same run:
#   - duplora-build --regions with --figure BOOK.pdf at 1, 2, 4 and 8 threads: the median wall
#     time, the peak memory, and the speed-up over one thread (goal: 60 s on one thread, at
#     least 5x at 8 threads); the views of every thread count must match, and the books byte
#     for byte but for their dates;
#   - today's road for a sample of SAMPLE windows (1,000): a duplora-build and a
#     duplora-export process per window run by xargs -P at 8, scaled to all the windows; each
#     build reads the calls through their tabix index (bgzip and tabix -p bed), as a user
#     running a process per window would have them, not streamed whole;
#   - the book's size per page beside pdfunite joining the sample's one-page PDFs
#     (goal: at most 4 KB a page);
#   - the peak memory at a tenth of the windows beside all of them (it must not grow with
#     the windows beyond their views' few hundred bytes each).
# Every measure is the median of RUNS runs (5), with the ratio against its peer of the same run.
# The inputs live in a temporary folder under /tmp and are removed at the end.
#   bench/regions.sh
#   RUNS=7 WINDOWS=30000 LINES=10000000 BASES=1000000000 SAMPLE=1000 bench/regions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
windows=${WINDOWS:-30000}
lines=${LINES:-10000000}
bases=${BASES:-1000000000}
sample=${SAMPLE:-1000}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

for tool in pdfunite pdfinfo xargs samtools bgzip tabix; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian poppler-utils, findutils, samtools, tabix)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target MakeRegionInputs TimedRun duplora-build duplora-export >/dev/null
build=$PWD/build/duplora-build
export_program=$PWD/build/duplora-export

work=$(mktemp -d /tmp/duplora-regions-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

"$PWD/build/bench/MakeRegionInputs" "$work" "$bases" 25 "$lines" "$windows"
samtools faidx "$work/genome.fa"
bgzip -c "$work/calls.bed" >"$work/calls.bed.gz"
tabix -p bed "$work/calls.bed.gz"
cat "$work/genome.fa" "$work/calls.bed" "$work/calls.bed.gz" >/dev/null
echo "genome $(stat -c %s "$work/genome.fa") bytes, calls $(wc -l <"$work/calls.bed") lines, $(wc -l <"$work/windows.bed") windows"

# batch THREADS NAME: the whole run into $work/NAME, timed; sets batch_ms and batch_kb.
batch() {
  local threads=$1 name=$2 times=() kb=0
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/$name"
    run_timed "$build" "$work/genome.fa" --regions "$work/windows.bed" --marks "$work/calls.bed" \
      -j "$threads" --figure "$work/$name/book.pdf" -o "$work/$name/views/" 2>"$work/$name.err" ||
      { cat "$work/$name.err"; exit 1; }
    times+=("$run_ns"); (( run_kb > kb )) && kb=$run_kb
  done
  batch_ms=$(div "$(median "${times[@]}")" 1000000)
  batch_kb=$kb
}

one_ms=""
for threads in 1 2 4 8; do
  batch "$threads" "j$threads"
  [ -n "$one_ms" ] || one_ms=$batch_ms
  printf 'batch  -j %d  median %10.1f ms  peak %8d KB  speed-up %s  (%s)\n' "$threads" "$batch_ms" \
    "$batch_kb" "$(div "$one_ms" "$batch_ms")" "$(tail -n1 "$work/j$threads.err" | cut -c1-70)"
  if [ "$threads" != 1 ]; then
    undated() { LC_ALL=C sed -e 's/CreationDate (D:[0-9Z]*)//' "$1"; }
    diff -rq "$work/j1/views" "$work/j$threads/views" >/dev/null &&
      cmp -s <(undated "$work/j1/book.pdf") <(undated "$work/j$threads/book.pdf") ||
      { echo "the views or the book of -j $threads differ from -j 1"; exit 1; }
  fi
done
pages=$(pdfinfo "$work/j1/book.pdf" | awk '/^Pages:/ { print $2 }')
book_bytes=$(stat -c %s "$work/j1/book.pdf")
echo "book   $pages pages, $book_bytes bytes: $(div "$book_bytes" "$(( pages * 1024 ))") KB a page"

# Peak memory at a tenth of the windows.
head -n $(( windows / 10 )) "$work/windows.bed" >"$work/tenth.bed"
rm -rf "$work/tenth"
run_timed "$build" "$work/genome.fa" --regions "$work/tenth.bed" --marks "$work/calls.bed" -j 1 \
  --figure "$work/tenth/book.pdf" -o "$work/tenth/views/" 2>/dev/null
echo "memory $(( windows / 10 )) windows: peak $run_kb KB; $windows windows: peak $batch_kb KB (-j 8)"

# Today's road: a build and an export process per window, eight at a time, on a sample,
# each build reading the indexed calls.
head -n "$sample" "$work/windows.bed" |
  awk '{ printf "%s:%s:%d-%d %s\n", $1, $1, $2 + 1, $2 + 80, $4 }' >"$work/sample.txt"
cat >"$work/road.sh" <<SCRIPT
#!/bin/sh
region=\$1 name=\$2
"$build" "$work/genome.fa:\${region#*:}" --marks "$work/calls.bed.gz" -o "$work/road/\$name.DPL" 2>/dev/null &&
  "$export_program" "$work/road/\$name.DPL" "$work/road/\$name.pdf"
SCRIPT
chmod +x "$work/road.sh"
road_times=()
for ((i = 0; i < runs; i++)); do
  rm -rf "$work/road"; mkdir -p "$work/road"
  run_timed xargs -P 8 -n 2 "$work/road.sh" <"$work/sample.txt"
  road_times+=("$run_ns")
done
road_ns=$(median "${road_times[@]}")
road_ms=$(div "$road_ns" 1000000)
road_all=$(div "$(( road_ns / sample * windows ))" 1000000)
echo "road   $sample windows by xargs -P 8: median $road_ms ms, for $windows windows about $road_all ms;" \
  "batch -j 8 / road: $(div "$batch_ms" "$road_all")"
ls "$work"/road/win*.pdf | sort -V >"$work/road-pdfs"
run_timed pdfunite $(cat "$work/road-pdfs") "$work/road/united.pdf"
united=$(stat -c %s "$work/road/united.pdf")
echo "pdfunite $sample pages: $united bytes, $(div "$united" "$(( sample * 1024 ))") KB a page"
