#!/usr/bin/env bash
# duplora-build --reads beside samtools mpileup -M -B (base alignment quality off, as a user
# counting modifications runs it; -Q0 keeps every base, as the calls do) on synthetic modBAMs
# written with Debian's pysam, every C with a 5mC call (C+m?):
#   - one 80-base window of a 1 Mb record covered 30 times by reads of 2 to 8 kb, from the BAM
#     and from its CRAM, beside mpileup -r of the same bases;
#   - WINDOWS windows (1,000) of that record, one every kilobase, as --regions -j 1 (a view
#     file each) beside one mpileup -l of the same BED;
#   - one 80-base window of a 300 kb record covered 100 times by reads of 20 to 50 kb.
#   - the same WINDOWS windows again with the views written to a memory file system
#     (/dev/shm, where it is one), where making them last costs nothing: beside the row above
#     it shows how much of a run is the disk's, which other programs' writes slow as well.
# Each side runs RUNS times (9), interleaved; the table gives the median wall time, the peak
# resident memory (largest of the runs) and the ratio of the medians. Both sides are single
# processes reading the same files from the page cache.
#   bench/reads.sh
#   RUNS=15 WINDOWS=3000 bench/reads.sh
#   PROGRAM=/path/to/other/duplora-build bench/reads.sh     # another build of ours
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
windows=${WINDOWS:-1000}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target TimedRun duplora-build >/dev/null
program=${PROGRAM:-$PWD/build/duplora-build}

work=$(mktemp -d /tmp/duplora-reads-bench-XXXXXX)
memory_views=
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  memory_views=$(mktemp -d /dev/shm/duplora-reads-bench-XXXXXX)
fi
trap 'rm -rf "$work" ${memory_views:+"$memory_views"}' EXIT
source bench/lib.sh

# make NAME LENGTH COVERAGE SHORTEST LONGEST: NAME.fa (record chrB) and NAME.bam with its index.
make_reads() {
  /usr/bin/python3 - "$work" "$@" <<'EOF'
import array, random, sys
import pysam
folder, name, length, coverage, shortest, longest = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
rng = random.Random(1)
reference = "".join(rng.choice("ACGT") for _ in range(length))
with open(f"{folder}/{name}.fa", "w") as fasta:
    fasta.write(">chrB\n")
    for at in range(0, length, 60):
        fasta.write(reference[at:at + 60] + "\n")
complement = str.maketrans("ACGT", "TGCA")
header = {"HD": {"VN": "1.6", "SO": "coordinate"}, "SQ": [{"SN": "chrB", "LN": length}]}
starts = []
covered = 0
while covered < coverage * length:
    span = rng.randrange(shortest, longest)
    starts.append((rng.randrange(0, length - span), span))
    covered += span
starts.sort()
with pysam.AlignmentFile(f"{folder}/{name}-unsorted.bam", "wb", header=header) as out:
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
pysam.sort("-o", f"{folder}/{name}.bam", f"{folder}/{name}-unsorted.bam")
pysam.index(f"{folder}/{name}.bam")
EOF
  rm "$work/$1-unsorted.bam"
  samtools faidx "$work/$1.fa"
}
make_reads short 1000000 30 2000 8000
make_reads long 300000 100 20000 50000
samtools view -C -T "$work/short.fa" -o "$work/short.cram" "$work/short.bam"
samtools index "$work/short.cram"
awk -v n="$windows" 'BEGIN { for (i = 0; i < n; i++) printf "chrB\t%d\t%d\n", 500 + i * 1000, 580 + i * 1000 }' \
  >"$work/windows.bed"

echo "short: 1 Mb at 30x, $(samtools view -c "$work/short.bam") reads of 2-8 kb;" \
  "long: 300 kb at 100x, $(samtools view -c "$work/long.bam") reads of 20-50 kb; $windows windows"
cat "$work"/*.bam "$work"/*.cram "$work"/*.fa >/dev/null

# The cases: a name, our command, the peer's command (words split on spaces).
names=(one-bam one-cram windows long-one)
labels=("one window, BAM" "one window, CRAM" "$windows windows -j 1, BAM" "one window, 100x 20-50 kb")
ours=(
  "$program $work/short.fa:chrB:500001-500080 --reads $work/short.bam -o $work/view.dpl"
  "$program $work/short.fa:chrB:500001-500080 --reads $work/short.cram -o $work/view.dpl"
  "$program $work/short.fa --regions $work/windows.bed --reads $work/short.bam -j 1 -o $work/views/"
  "$program $work/long.fa:chrB:150001-150080 --reads $work/long.bam -o $work/view.dpl"
)
peers=(
  "samtools mpileup -M -B -Q0 -f $work/short.fa -r chrB:500001-500080 $work/short.bam"
  "samtools mpileup -M -B -Q0 -f $work/short.fa -r chrB:500001-500080 $work/short.cram"
  "samtools mpileup -M -B -Q0 -f $work/short.fa -l $work/windows.bed $work/short.bam"
  "samtools mpileup -M -B -Q0 -f $work/long.fa -r chrB:150001-150080 $work/long.bam"
)
if [ -n "$memory_views" ]; then
  names+=(windows-memory)
  labels+=("$windows windows -j 1, BAM, views in memory")
  ours+=("$program $work/short.fa --regions $work/windows.bed --reads $work/short.bam -j 1 -o $memory_views/views/")
  peers+=("${peers[2]}")
fi

declare -A times memory
for name in "${names[@]}"; do memory[ours-$name]=0; memory[peer-$name]=0; done
for ((run = 0; run < runs; run++)); do
  for index in "${!names[@]}"; do
    name=${names[$index]}
    rm -rf "$work/views" ${memory_views:+"$memory_views/views"}
    # shellcheck disable=SC2086
    run_timed ${ours[$index]} 2>"$work/ours.err" || { cat "$work/ours.err"; exit 1; }
    times[ours-$name]+="$run_ns "
    (( run_kb > memory[ours-$name] )) && memory[ours-$name]=$run_kb
    # shellcheck disable=SC2086
    run_timed ${peers[$index]} >"$work/peer.out" 2>/dev/null
    times[peer-$name]+="$run_ns "
    (( run_kb > memory[peer-$name] )) && memory[peer-$name]=$run_kb
  done
done

printf '%-58s %12s %10s %8s\n' "" "median ms" "peak KB" "ratio"
for index in "${!names[@]}"; do
  name=${names[$index]}
  # shellcheck disable=SC2086
  mine=$(median ${times[ours-$name]})
  # shellcheck disable=SC2086
  peer=$(median ${times[peer-$name]})
  printf '%-58s %12s %10s %8s\n' "duplora-build: ${labels[$index]}" "$(div "$mine" 1000000)" \
    "${memory[ours-$name]}" "$(div "$mine" "$peer")"
  printf '%-58s %12s %10s %8s\n' "samtools mpileup -M -B: ${labels[$index]}" \
    "$(div "$peer" 1000000)" "${memory[peer-$name]}" "1.0000"
done
