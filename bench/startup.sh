#!/usr/bin/env bash
# duplora-build's start, where a user runs it once per window, beside its peers in the same
# run (hyperfine -N: no shell between; 5 warm-up runs, then the runs of each command in turn;
# the medians and their ratios to the peer's):
#   duplora-build --version                       beside a C program that prints a line, and
#                                                 samtools --version
#   one window of an indexed bedMethyl, the view  beside tabix giving the window's lines, the
#   on standard output, and into a file           same region
# and the shared objects each run loads (LD_DEBUG=files, the dynamic loader's own count, at
# the start and later), beside those of tabix and of samtools faidx giving the window's
# bases. The sequence and its calls are generated (chr1 of CG over and over, a bedMethyl line
# of code m per base: the Cs on +, the Gs on -; bgzip and tabix -p bed) in a temporary folder
# under /tmp, removed at the end. BEFORE=PATH times another duplora-build (an older build) in
# the same runs.
#   bench/startup.sh                     21 runs of each, 1,000,000 lines
#   RUNS=51 LINES=10000000 BEFORE=/tmp/old/build/duplora-build bench/startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-21}
lines=${LINES:-1000000}
before=${BEFORE:-}

for tool in hyperfine bgzip tabix samtools cc python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian packages hyperfine, tabix, samtools, gcc, python3)"; exit 1; }
done

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j 4 --target duplora-build >/dev/null
program=$PWD/build/duplora-build

work=$(mktemp -d /tmp/duplora-startup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

awk -v bases="$lines" 'BEGIN {
  print ">chr1 generated";
  line = "";
  for (i = 0; i < 30; i++) line = line "CG";
  for (written = 0; written + 60 <= bases; written += 60) print line;
  if (written < bases) print substr(line, 1, bases - written);
}' >"$work/genome.fa"
awk -v bases="$lines" 'BEGIN {
  OFS = "\t";
  for (start = 0; start < bases; start++) {
    strand = start % 2 ? "-" : "+";
    coverage = 10 + start % 20;
    print "chr1", start, start + 1, "m", coverage, strand, start, start + 1, "255,0,0", coverage,
          sprintf("%.2f", (start * 7) % 100), int(coverage * ((start * 7) % 100) / 100),
          coverage - int(coverage * ((start * 7) % 100) / 100), 0, 0, 0, 0, 0;
  } }' >"$work/calls.bed"
bgzip -@ 4 "$work/calls.bed"
tabix -p bed "$work/calls.bed.gz"
samtools faidx "$work/genome.fa"
printf '#include <stdio.h>\nint main(void) { puts("hello 1.0"); return 0; }\n' >"$work/hello.c"
cc -O2 -o "$work/hello" "$work/hello.c"

# The window: 80 bases ending 20 bases before the last line's base.
first=$(( lines - 99 ))
last=$(( first + 79 ))
region="chr1:$first-$last"
echo "calls.bed.gz $(stat -c %s "$work/calls.bed.gz") bytes, $lines lines; window $region; $runs runs each"
cat "$work/calls.bed.gz" "$work/calls.bed.gz.tbi" "$work/genome.fa" >/dev/null

# The view is the same whichever program builds it.
"$program" "$work/genome.fa:$region" --marks "$work/calls.bed.gz" -o "$work/view.dpl" 2>"$work/err" ||
  { cat "$work/err"; exit 1; }
if [ -n "$before" ]; then
  "$before" "$work/genome.fa:$region" --marks "$work/calls.bed.gz" -o "$work/before.dpl" 2>/dev/null
  cmp -s "$work/view.dpl" "$work/before.dpl" || { echo "BEFORE builds another view"; exit 1; }
fi

# compare NAME COMMAND...: one hyperfine run of the commands; prints each median and its
# ratio to the last command's (the peer).
compare() {
  local name=$1; shift
  hyperfine -N --style none --warmup 5 --runs "$runs" --export-json "$work/$name.json" "$@" >/dev/null 2>&1
  python3 - "$work/$name.json" "$name" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
peer = results[-1]["median"]
for result in results:
    print(f"{sys.argv[2]:<9} {result['median'] * 1000:8.3f} ms  ratio {result['median'] / peer:5.2f}  {result['command']}")
EOF
}

# loaded COMMAND...: the number of shared objects the dynamic loader opens for the run.
loaded() {
  rm -f "$work"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$@" >/dev/null 2>&1 || true
  grep -ho 'file=[^ ]*' "$work"/ld.* | sort -u | wc -l
}

window=("$work/genome.fa:$region" --marks "$work/calls.bed.gz")
ours=("$program --version")
indexed=("$program ${window[*]} -o -")
into_file=("$program ${window[*]} -o $work/out.dpl")
if [ -n "$before" ]; then
  ours+=("$before --version")
  indexed+=("$before ${window[*]} -o -")
  into_file+=("$before ${window[*]} -o $work/before-out.dpl")
fi
compare version "${ours[@]}" "samtools --version" "$work/hello"
compare window "${indexed[@]}" "tabix $work/calls.bed.gz $region"
compare file "${into_file[@]}" "tabix $work/calls.bed.gz $region"

printf 'loaded    duplora-build window %s, --version %s' "$(loaded "$program" "${window[@]}" -o -)" \
  "$(loaded "$program" --version)"
[ -z "$before" ] || printf '; before: window %s' "$(loaded "$before" "${window[@]}" -o -)"
# samtools --version loads htslib's network plugins to list them; faidx of the window is a
# run that does work.
printf '; tabix %s, samtools faidx %s, hello %s shared objects\n' \
  "$(loaded tabix "$work/calls.bed.gz" "$region")" "$(loaded samtools faidx "$work/genome.fa" "$region")" \
  "$(loaded "$work/hello")"
