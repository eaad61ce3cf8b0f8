#!/usr/bin/python3
"""Writes a synthetic modBAM and the truth it was made from, with Debian's pysam.

    synthetic_modbam.py FOLDER [READS ERROR_RATE]

FOLDER gets ref.fa (chrS, 2,000 bases with CpGs), reads.bam with reads.bam.bai, and
truth.tsv: for each position and strand with calls, the 5mC calls made modified and
unmodified, as 0-based start, strand, modified, canonical.

Reads lie on both strands, with soft clips, an insertion, a deletion and a mismatch each;
READS of them (400 when not given), and with ERROR_RATE each other aligned base is replaced
by another at that rate, as a sequencer's errors are (none when not given).
Every CpG has a state of its own on each strand, so some are hemimethylated. Half the reads
list every C (C+m?), the other half list only their CpG Cs and leave the rest unmodified
(C+m.). ML values stay away from 127 and 128, so every call is plainly one or the other. A
secondary, a duplicate and a supplementary read are there to be passed by.
"""
import array
import random
import sys

import pysam

NAME = "chrS"
LENGTH = 2000
COMPLEMENT = str.maketrans("ACGT", "TGCA")


def reverse_complement(bases):
    return bases.translate(COMPLEMENT)[::-1]


def main(folder, read_count=400, error_rate=0.0):
    rng = random.Random(20231225)
    reference = "".join(rng.choice("ACGT") for _ in range(LENGTH))
    # More CpGs than chance gives: every 20th base starts one.
    reference = "".join("CG" if i % 20 == 10 else reference[i:i + 2] for i in range(0, LENGTH, 2))
    assert len(reference) == LENGTH
    with open(f"{folder}/ref.fa", "w") as fasta:
        fasta.write(f">{NAME}\n")
        for at in range(0, LENGTH, 60):
            fasta.write(reference[at:at + 60] + "\n")

    # The chance that a CpG C is methylated, per strand: the forward C at p, the reverse
    # strand's C at p + 1 (0-based positions).
    methylated = {}
    for p in range(LENGTH - 1):
        if reference[p:p + 2] == "CG":
            methylated[(p, "+")] = rng.choice([0.0, 0.9, 1.0])
            methylated[(p + 1, "-")] = rng.choice([0.0, 0.9, 1.0])

    truth = {}
    header = {"HD": {"VN": "1.6", "SO": "coordinate"}, "SQ": [{"SN": NAME, "LN": LENGTH}]}
    records = []
    for number in range(read_count):
        start = rng.randrange(0, LENGTH - 160)
        span = rng.randrange(80, 150)
        reverse = number % 2 == 1
        listed_all = number % 4 < 2
        # The aligned part: the reference with one mismatch, an insertion of two bases after
        # the first third, and a deletion of three bases after the second.
        third = span // 3
        piece = list(reference[start:start + span])
        mismatch = rng.randrange(span)
        piece[mismatch] = rng.choice([b for b in "ACGT" if b != piece[mismatch]])
        if error_rate > 0:
            for at in range(span):
                if at != mismatch and rng.random() < error_rate:
                    piece[at] = rng.choice([b for b in "ACGT" if b != piece[at]])
        inserted = "".join(rng.choice("AT") for _ in range(2))
        query = piece[:third] + list(inserted) + piece[third:2 * third] + piece[2 * third + 3:]
        # Which query base stands at which reference position (None: inserted).
        positions = (list(range(start, start + third)) + [None, None] +
                     list(range(start + third, start + 2 * third)) +
                     list(range(start + 2 * third + 3, start + span)))
        clip_left = "".join(rng.choice("ACGT") for _ in range(5))
        clip_right = "".join(rng.choice("ACGT") for _ in range(4))
        seq = clip_left + "".join(query) + clip_right
        positions = [None] * 5 + positions + [None] * 4
        cigar = [(4, 5), (0, third), (1, 2), (0, third), (2, 3), (0, span - 2 * third - 3), (4, 4)]

        # The read as sequenced: reversed and complemented when it maps to the reverse strand.
        strand = "-" if reverse else "+"
        sequenced = reverse_complement(seq) if reverse else seq
        index_of_sequenced = list(range(len(seq)))[::-1] if reverse else list(range(len(seq)))
        deltas, probabilities = [], []
        skipped = 0
        for at, base in enumerate(sequenced):
            if base != "C":
                continue
            stored = index_of_sequenced[at]
            position = positions[stored]
            cpg = position is not None and (position, strand) in methylated
            if not listed_all and not cpg:
                skipped += 1
                if position is not None:
                    truth.setdefault((position, strand), [0, 0])[1] += 1
                continue
            chance = methylated.get((position, strand), 0.0) if position is not None else 0.0
            value = rng.randrange(200, 256) if rng.random() < chance else rng.randrange(0, 60)
            deltas.append(skipped)
            probabilities.append(value)
            skipped = 0
            if position is not None:
                counts = truth.setdefault((position, strand), [0, 0])
                counts[0 if value >= 128 else 1] += 1
        mode = "?" if listed_all else "."
        record = pysam.AlignedSegment()
        record.query_name = f"read{number}"
        record.query_sequence = seq
        record.flag = 16 if reverse else 0
        record.reference_id = 0
        record.reference_start = start
        record.mapping_quality = 60
        record.cigartuples = cigar
        record.query_qualities = pysam.qualitystring_to_array("I" * len(seq))
        record.set_tag("MM", f"C+m{mode}" + "".join(f",{d}" for d in deltas) + ";", "Z")
        record.set_tag("ML", array.array("B", probabilities))
        records.append(record)

    # Reads that do not count: all calls modified, at the start of the reference.
    for name, flag in (("secondary", 256), ("duplicate", 1024), ("supplementary", 2048)):
        record = pysam.AlignedSegment()
        record.query_name = name
        record.query_sequence = reference[0:100]
        record.flag = flag
        record.reference_id = 0
        record.reference_start = 0
        record.mapping_quality = 60
        record.cigartuples = [(0, 100)]
        record.query_qualities = pysam.qualitystring_to_array("I" * 100)
        cs = reference[0:100].count("C")
        record.set_tag("MM", "C+m?" + ",0" * cs + ";", "Z")
        record.set_tag("ML", array.array("B", [250] * cs))
        records.append(record)

    records.sort(key=lambda r: r.reference_start)
    unsorted = f"{folder}/unsorted.bam"
    with pysam.AlignmentFile(unsorted, "wb", header=header) as out:
        for record in records:
            out.write(record)
    pysam.sort("-o", f"{folder}/reads.bam", unsorted)
    pysam.index(f"{folder}/reads.bam")
    with open(f"{folder}/truth.tsv", "w") as table:
        for (position, strand), (modified, canonical) in sorted(truth.items()):
            table.write(f"{position}\t{strand}\t{modified}\t{canonical}\n")


if __name__ == "__main__":
    if len(sys.argv) == 4:
        main(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]))
    else:
        main(sys.argv[1])
