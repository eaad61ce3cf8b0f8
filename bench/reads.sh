#!/usr/bin/env bash
# duplora-build --reads on a synthetic modBAM: a 1 Mb record covered 30 times by reads of
# 2 to 8 kb on both strands, every C with a 5mC call (C+m?), written with Debian's pysam.
# One 80-base window in the middle is read end to end (the sequence region, the index, the
# reads' calls, the view written) beside samtools mpileup -M for the same 80 bases, in the
# same run, from the BAM and from its CRAM. For each: the median wall time of several runs
# (interleaved), the peak resident memory (largest of the runs) and the ratio to mpileup.
#   bench/reads.sh                      9 runs each
#   RUNS=15 COVERAGE=60 bench/reads.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
coverage=${COVERAGE:-30}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target TimedRun duplora-build >/dev/null
program=$PWD/build/duplora-build

work=$(mktemp -d /tmp/duplora-reads-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

/usr/bin/python3 - "$work" "$coverage" <<'EOF'
import array, random, sys
import pysam
folder, coverage = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
length = 1_000_000
reference = "".join(rng.choice("ACGT") for _ in range(length))
with open(f"{folder}/ref.fa", "w") as fasta:
    fasta.write(">chrB\n")
    for at in range(0, length, 60):
        fasta.write(reference[at:at + 60] + "\n")
complement = str.maketrans("ACGT", "TGCA")
header = {"HD": {"VN": "1.6", "SO": "coordinate"}, "SQ": [{"SN": "chrB", "LN": length}]}
starts = []
covered = 0
while covered < coverage * length:
    span = rng.randrange(2000, 8000)
    starts.append((rng.randrange(0, length - span), span))
    covered += span
starts.sort()
with pysam.AlignmentFile(f"{folder}/unsorted.bam", "wb", header=header) as out:
    for number, (start, span) in enumerate(starts):
        seq = reference[start:start + span]
        reverse = number % 2 == 1
        sequenced = seq.translate(complement)[::-1] if reverse else seq
        cs = sequenced.count("C")
        record = pysam.AlignedSegment()
        record.query_name = f"r{number}"
        record.query_sequence = seq
        record.flag = 16 if reverse else 0
        record.reference_id = 0
        record.reference_start = start
        record.mapping_quality = 60
        record.cigartuples = [(0, span)]
        record.query_qualities = pysam.qualitystring_to_array("I" * span)
        record.set_tag("MM", "C+m?" + ",0" * cs + ";", "Z")
        record.set_tag("ML", array.array("B", (rng.randrange(256) for _ in range(cs))))
        out.write(record)
pysam.sort("-o", f"{folder}/reads.bam", f"{folder}/unsorted.bam")
pysam.index(f"{folder}/reads.bam")
EOF
rm "$work/unsorted.bam"
samtools faidx "$work/ref.fa"
samtools view -C -T "$work/ref.fa" -o "$work/reads.cram" "$work/reads.bam"
samtools index "$work/reads.cram"

region=chrB:500001-500080
echo "1 Mb record at ${coverage}x: $(samtools view -c "$work/reads.bam") reads;" \
  "BAM $(stat -c %s "$work/reads.bam") bytes, CRAM $(stat -c %s "$work/reads.cram") bytes;" \
  "window $region"

declare -A times memory
for name in build-bam mpileup-bam build-cram mpileup-cram; do memory[$name]=0; done
for ((run = 0; run < runs; run++)); do
  for form in bam cram; do
    run_timed "$program" "$work/ref.fa:chrB:500001-500080" --reads "$work/reads.$form" \
      -o "$work/view.dpl" 2>/dev/null
    times[build-$form]+="$run_ns "
    (( run_kb > memory[build-$form] )) && memory[build-$form]=$run_kb
    run_timed samtools mpileup -M -Q0 --no-output-ins-mods -f "$work/ref.fa" -r "$region" \
      "$work/reads.$form" >/dev/null 2>&1
    times[mpileup-$form]+="$run_ns "
    (( run_kb > memory[mpileup-$form] )) && memory[mpileup-$form]=$run_kb
  done
done

"$program" "$work/ref.fa:chrB:500001-500080" --reads "$work/reads.bam" -o "$work/view.dpl" \
  --pileup-out "$work/counts.bed"
printf '%-34s %12s %10s %8s\n' "" "median ms" "peak KB" "ratio"
for form in bam cram; do
  # shellcheck disable=SC2086
  ours=$(median ${times[build-$form]})
  # shellcheck disable=SC2086
  peer=$(median ${times[mpileup-$form]})
  printf '%-34s %12s %10s %8s\n' "duplora-build --reads ($form)" "$(div "$ours" 1000000)" \
    "${memory[build-$form]}" "$(div "$ours" "$peer")"
  printf '%-34s %12s %10s %8s\n' "samtools mpileup -M ($form)" "$(div "$peer" 1000000)" \
    "${memory[mpileup-$form]}" "1.0000"
done
