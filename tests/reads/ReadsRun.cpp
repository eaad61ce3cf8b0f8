/*
 * Makes input for the read tests and reads back what the builder prints. SAM text, generated here
 * or given by a test, goes through samtools into a sorted, indexed BAM. The builder then runs with
 * its pileup on standard output, and those rows are parsed into a map looked up by position,
 * strand and code. Checks here are EXPECTs, so a failed samtools run marks the test and the path
 * is still returned.
 */
#include "reads/ReadsRun.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include <gtest/gtest.h>

#include "export/ExportProcess.h"

namespace duplora {

std::string writeBam(const TempDir& folder, const std::string& name, const std::string& sam) {
    const std::string samName = folder.write(name + ".sam", sam);
    const std::string bamName = folder.file(name + ".bam");
    const std::string dir = folder.path().string();
    // Sorting comes first because samtools index needs a coordinate-sorted BAM; the index is
    // written beside it.
    ProcessResult sorted = runProcess("/usr/bin/samtools", {"sort", "-o", bamName, samName}, dir);
    EXPECT_EQ(0, sorted.status) << sorted.err;
    ProcessResult indexed = runProcess("/usr/bin/samtools", {"index", bamName}, dir);
    EXPECT_EQ(0, indexed.status) << indexed.err;
    return bamName;
}

std::map<PileupKey, PileupRow> pileupRows(const std::string& bedMethyl) {
    std::map<PileupKey, PileupRow> rows;
    std::istringstream lines(bedMethyl);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            columns.push_back(field);
        EXPECT_EQ(18u, columns.size()) << line;
        // The code below reads up to columns[17], so a row of another width is reported and left
        // out of the map.
        if (columns.size() != 18)
            continue;
        EXPECT_EQ(std::to_string(std::stol(columns[1]) + 1), columns[2]) << line;
        EXPECT_EQ(columns[1], columns[6]) << line;
        EXPECT_EQ(columns[2], columns[7]) << line;
        EXPECT_EQ(columns[4], columns[9]) << line;
        EXPECT_EQ("255,0,0", columns[8]) << line;
        PileupRow row{std::stol(columns[9]),  columns[10],
                      std::stol(columns[11]), std::stol(columns[12]),
                      std::stol(columns[13]), std::stol(columns[14]),
                      std::stol(columns[15]), std::stol(columns[16]),
                      std::stol(columns[17])};
        // A repeated key overwrites the earlier row, so the map's size counts distinct keys.
        rows[{std::stol(columns[1]), columns[5][0], columns[3]}] = row;
    }
    return rows;
}

BuildRun runPileup(const TempDir& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--pileup-out", "-", "-o", folder.file("view.dpl")});
    return runBuild(all);
}

namespace {

struct CigarStep {
    char operation;
    long length;
};

// Gives the reverse complement: AACG is reversed to GCAA and becomes CGTT.
std::string complementOf(const std::string& bases) {
    std::string reversed(bases.rbegin(), bases.rend());
    for (char& base : reversed)
        base = base == 'A' ? 'T' : base == 'C' ? 'G' : base == 'G' ? 'C' : 'A';
    return reversed;
}

// The steps of a read of a span of reference bases, by its kind.
std::vector<CigarStep> cigarOf(int kind, long span) {
    // In each kind the M and D lengths add up to span, since only these use up reference bases: a
    // span of 80 gives 7S40M2D38M, 40M3I40M5S, 26M1D26M1I27M or 80M.
    switch (kind) {
    case 1:
        return {{'S', 7}, {'M', span / 2}, {'D', 2}, {'M', span - span / 2 - 2}};
    case 2:
        return {{'M', span / 2}, {'I', 3}, {'M', span - span / 2}, {'S', 5}};
    case 3:
        return {{'M', span / 3}, {'D', 1}, {'M', span / 3}, {'I', 1}, {'M', span - 2 * (span / 3) - 1}};
    default:
        return {{'M', span}};
    }
}

}  // namespace

ManyReads manyReads(bool badRead) {
    // Bases, spans and call values all draw from this one sequence, so a draw added or dropped
    // changes everything made after it.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    ManyReads made;
    for (auto [name, length] : {std::pair<const char*, long>{"chrA", 1200}, {"chrB", 700}}) {
        std::string bases;
        for (long index = 0; index < length; ++index)
            bases += "ACGT"[next() % 4];
        made.records.emplace_back(name, bases);
        made.fasta += ">" + std::string(name) + "\n";
        for (long at = 0; at < length; at += 60)
            made.fasta += bases.substr(static_cast<std::size_t>(at), 60) + "\n";
    }
    made.sam = "@HD\tVN:1.6\tSO:coordinate\n";
    for (const auto& [name, bases] : made.records)
        made.sam += "@SQ\tSN:" + name + "\tLN:" + std::to_string(bases.size()) + "\n";
    // The count runs on over both records and picks each read's features by remainder. Even
    // numbers are reverse reads, so kinds 0 and 2 are reverse and 1 and 3 forward.
    long number = 0;
    for (const auto& [name, bases] : made.records) {
        const long length = static_cast<long>(bases.size());
        for (long start = 0; start + 60 < length; start += 23) {
            ++number;
            const bool bad = badRead && name == "chrB" && start == 299;
            // Near the record's end the span is cut to what is left, 73 for chrA's last read. The
            // bad read draws nothing for its span, so the reads after it differ between the two
            // settings of badRead.
            const long span = bad ? 80 : std::min<long>(80 + next() % 300, length - start);
            const std::vector<CigarStep> steps = cigarOf(static_cast<int>(number % 4), span);
            std::string sequence;
            std::string cigar;
            long reference = start;
            for (const CigarStep& step : steps) {
                cigar += std::to_string(step.length) + step.operation;
                for (long index = 0; index < step.length; ++index) {
                    if (step.operation == 'M') {
                        char base = bases[static_cast<std::size_t>(reference++)];
                        // With reference already advanced, this is the base's 1-based position, so
                        // the mismatches fall at 53, 106 and so on in whichever reads align a base
                        // there.
                        if (reference % 53 == 0)
                            base = base == 'A' ? 'C' : 'A';
                        sequence += base;
                    } else if (step.operation == 'D') {
                        ++reference;
                    } else {
                        sequence += "ACGT"[next() % 4];
                    }
                }
            }
            const bool reverse = number % 2 == 0;
            // SAM stores a reverse read's bases on the reference's strand, while MM counts Cs
            // along the read as sequenced, so the bases are turned back before counting.
            const std::string sequenced = reverse ? complementOf(sequence) : sequence;
            const long cs = static_cast<long>(std::count(sequenced.begin(), sequenced.end(), 'C'));
            std::string mm = "MM:Z:";
            std::vector<long> ml;
            if (number % 3 == 0) {
                // Every other C listed, those between unmodified.
                mm += "C+m.";
                // Each 1 passes over one C and calls the next: 7 Cs give calls on the 2nd, 4th and
                // 6th.
                for (long index = 0; index < cs / 2; ++index) {
                    mm += ",1";
                    ml.push_back(static_cast<long>(next() % 256));
                }
                mm += ";";
            } else {
                mm += "C+m?";
                for (long index = 0; index < cs; ++index) {
                    mm += ",0";
                    ml.push_back(static_cast<long>(next() % 256));
                }
                mm += ";";
            }
            if (number % 5 == 0) {
                mm += "C+h?";
                // Takes every second C from the first: of 7 Cs the 1st, 3rd, 5th and 7th. Their
                // values follow all the C+m ones, as ML keeps the order of MM.
                for (long index = 0; index < cs; index += 2) {
                    mm += index == 0 ? ",0" : ",1";
                    ml.push_back(static_cast<long>(next() % 64));
                }
                mm += ";";
            }
            // The bad read is number 64: plain, reverse, of mapping quality 60 and neither
            // secondary nor duplicate. MM now lists one call more than ML has values.
            if (bad && !ml.empty())
                ml.pop_back();
            std::string mlText = "ML:B:C";
            for (long value : ml)
                mlText += "," + std::to_string(value);
            int flag = reverse ? 16 : 0;
            if (number % 17 == 0)
                flag |= 256;
            if (number % 19 == 0)
                flag |= 1024;
            const int mapq = number % 13 == 0 ? 5 : 60;
            made.sam += "read" + std::to_string(number) + "\t" + std::to_string(flag) + "\t" +
                        name + "\t" + std::to_string(start + 1) + "\t" + std::to_string(mapq) +
                        "\t" + cigar + "\t*\t0\t0\t" + sequence + "\t*\t" + mm +
                        (ml.empty() ? "" : "\t" + mlText) + "\n";
        }
    }
    return made;
}

}  // namespace duplora
