#!/usr/bin/env bash
# The web report of many windows: WINDOWS windows (30,000) of a generated genome of BASES
# bases (100 Mb in 25 records) with a bedMethyl file of LINES calls (1 million), in one run:
#   - duplora-build --regions with --figure REPORT.html beside --figure BOOK.pdf, the same
#     windows and threads: median wall time and peak memory of RUNS runs (5), and the ratio;
#   - the bytes of the report per window beside the book's bytes per page;
#   - in headless chromium (a fresh profile each run): the median time to first contentful
#     paint, to the page loaded, to filter the table to one window's name (until the next
#     frame), and to open that window's figure from its row; the same in headless firefox-esr
#     where it is installed.
# The inputs live in a temporary folder under /tmp and are removed at the end.
#   bench/report.sh
#   RUNS=5 WINDOWS=30000 LINES=1000000 BASES=100000000 bench/report.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
windows=${WINDOWS:-30000}
lines=${LINES:-1000000}
bases=${BASES:-100000000}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

for tool in /usr/bin/chromium /usr/bin/chromedriver samtools; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian chromium, chromium-driver, samtools)"; exit 1; }
done
/usr/bin/python3 -c 'import selenium' 2>/dev/null || { echo "python3-selenium is missing"; exit 1; }

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target MakeRegionInputs TimedRun duplora-build >/dev/null
build=$PWD/build/duplora-build

work=$(mktemp -d /tmp/duplora-report-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

"$PWD/build/bench/MakeRegionInputs" "$work" "$bases" 25 "$lines" "$windows"
samtools faidx "$work/genome.fa"
cat "$work/genome.fa" "$work/calls.bed" >/dev/null
echo "genome $(stat -c %s "$work/genome.fa") bytes, calls $(wc -l <"$work/calls.bed") lines, $(wc -l <"$work/windows.bed") windows, -j $jobs"

# figure NAME: the whole run with --figure $work/NAME, in turn with the other form; sets
# the medians NAME_ms and the peaks NAME_kb.
declare -A times kb
for ((i = 0; i < runs; i++)); do
  for name in book.pdf report.html; do
    rm -rf "$work/views"
    run_timed "$build" "$work/genome.fa" --regions "$work/windows.bed" --marks "$work/calls.bed" \
      -j "$jobs" --figure "$work/$name" -o "$work/views/" 2>"$work/$name.err" ||
      { cat "$work/$name.err"; exit 1; }
    times[$name]+="$run_ns "
    (( run_kb > ${kb[$name]:-0} )) && kb[$name]=$run_kb
  done
done
# shellcheck disable=SC2086
book_ms=$(div "$(median ${times[book.pdf]})" 1000000)
# shellcheck disable=SC2086
report_ms=$(div "$(median ${times[report.html]})" 1000000)
book_bytes=$(stat -c %s "$work/book.pdf")
report_bytes=$(stat -c %s "$work/report.html")
printf 'build  book.pdf     median %10.1f ms  peak %8d KB  %12d bytes  %8.1f bytes a page\n' \
  "$book_ms" "${kb[book.pdf]}" "$book_bytes" "$(div "$book_bytes" "$windows")"
printf 'build  report.html  median %10.1f ms  peak %8d KB  %12d bytes  %8.1f bytes a window\n' \
  "$report_ms" "${kb[report.html]}" "$report_bytes" "$(div "$report_bytes" "$windows")"
echo "report / book: time $(div "$report_ms" "$book_ms"), bytes $(div "$report_bytes" "$book_bytes")"

# A name from the middle of the BED.
name=$(sed -n "$(( windows / 2 ))p" "$work/windows.bed" | cut -f4)
[ -n "$name" ] || name=$(sed -n "$(( windows / 2 ))p" "$work/windows.bed" | awk '{ print $1 "_" $2 + 1 }')
read -r paint loaded filtered opened < <(/usr/bin/python3 bench/report_paint.py "$work/report.html" "$name" "$runs")
echo "chromium  first paint $paint ms, loaded $loaded ms, filter to '$name' $filtered ms, open its figure $opened ms (medians of $runs)"
if [ -x /usr/bin/firefox-esr ]; then
  read -r paint loaded filtered opened < <(/usr/bin/python3 bench/report_paint.py "$work/report.html" "$name" "$runs" firefox)
  echo "firefox   first paint $paint ms, loaded $loaded ms, filter to '$name' $filtered ms, open its figure $opened ms (medians of $runs)"
fi
