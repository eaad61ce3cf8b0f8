#!/usr/bin/env bash
# duplora-build --structure beside the same contacts computed with Biopython (its PDB parser
# and NeighborSearch, tests/structures/contacts_oracle.py, Debian's /usr/bin/python3): the
# whole process of each, from the file to the contacts, on 3MHT (a DNA methyltransferase on
# its DNA, 3,000 atoms, from python3-prody-tests) and on a generated complex of 50,000 atoms:
# copies of 3MHT's protein and DNA side by side, each copy its own chains, so that every
# protein atom is searched against the duplex and the file is read whole. For each: the
# median wall time of several interleaved runs, the peak resident memory (largest of the
# runs) and the ratio to Biopython.
#   bench/structures.sh             9 runs each
#   RUNS=15 ATOMS=100000 bench/structures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-9}
atoms=${ATOMS:-50000}
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
mht=/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb3mht.pdb
[ -f "$mht" ] || { echo "bench/structures.sh needs $mht (python3-prody-tests)"; exit 1; }

cmake -S . -B build -DDUPLORA_BENCH=ON >/dev/null
cmake --build build -j "$jobs" --target TimedRun duplora-build >/dev/null
program=$PWD/build/duplora-build
oracle=$PWD/tests/structures/contacts_oracle.py

work=$(mktemp -d /tmp/duplora-structures-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh

cp "$mht" "$work/3mht.pdb"
/usr/bin/python3 - "$mht" "$work/complex.pdb" "$atoms" <<'EOF2'
import sys
source, target, wanted = sys.argv[1], sys.argv[2], int(sys.argv[3])
lines = [l for l in open(source) if l.startswith("ATOM")]
names = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
chains = sorted({l[21] for l in lines})
written, copy, serial = 0, 0, 1
with open(target, "w") as out:
    while written < wanted:
        rename = {c: names[(copy * len(chains) + i) % len(names)] for i, c in enumerate(chains)}
        for line in lines:
            if written == wanted:
                break
            x = float(line[30:38]) + 120.0 * (copy % 8)
            y = float(line[38:46]) + 120.0 * (copy // 8)
            out.write("%s%5d%s%s%s%8.3f%8.3f%s" % (line[:6], serial % 100000, line[11:21],
                      rename[line[21]], line[22:30], x, y, line[46:]))
            serial += 1
            written += 1
        out.write("TER\n")
        copy += 1
    out.write("END\n")
print(f"generated complex: {written} atoms in {copy} copies of 3MHT", file=sys.stderr)
EOF2

names=(3mht complex)
declare -A times memory
for name in "${names[@]}"; do memory[ours-$name]=0; memory[bio-$name]=0; done
for ((run = 0; run < runs; run++)); do
  for name in "${names[@]}"; do
    run_timed "$program" --structure "$work/$name.pdb" -o "$work/view.dpl" \
      --contacts-out "$work/$name.tsv" 2>/dev/null
    times[ours-$name]+="$run_ns "
    (( run_kb > memory[ours-$name] )) && memory[ours-$name]=$run_kb
    run_timed /usr/bin/python3 "$oracle" "$work/$name.pdb" >"$work/$name.oracle"
    times[bio-$name]+="$run_ns "
    (( run_kb > memory[bio-$name] )) && memory[bio-$name]=$run_kb
  done
done

printf '%-44s %10s %10s %10s %8s\n' "" "contacts" "median ms" "peak KB" "ratio"
for name in "${names[@]}"; do
  ours=$(median ${times[ours-$name]})
  peer=$(median ${times[bio-$name]})
  ourCount=$(( $(wc -l <"$work/$name.tsv") - 1 ))
  peerCount=$(grep -c '^contact' "$work/$name.oracle")
  printf '%-44s %10s %10s %10s %8s\n' "duplora-build --structure ($name)" "$ourCount" \
    "$(div "$ours" 1000000)" "${memory[ours-$name]}" "$(div "$ours" "$peer")"
  printf '%-44s %10s %10s %10s %8s\n' "Biopython NeighborSearch ($name)" "$peerCount" \
    "$(div "$peer" 1000000)" "${memory[bio-$name]}" "1.0000"
done
