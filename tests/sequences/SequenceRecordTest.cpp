/*
 * Checks how sequence files are recognised, how a typed name is split into file, record and
 * stretch, and which bases, positions and errors come from opening one. Most tests write small
 * files into a temporary folder, open them and run a table of cases. Others take their expected
 * bases from seqret or samtools, run as oracles, and are skipped where those tools or the EMBOSS
 * test files are absent. Oracle output goes through iupacLetters before it is compared with
 * allBases, which reads a whole record or stretch in one call. FASTA cases are often run twice,
 * with FastaIndexUse::WhereItCan and FastaIndexUse::Never, and must give the same answer both
 * ways.
 */
#include "sequences/SequenceRecord.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Error.h"
#include "sequences/FastaReader.h"
#include "files/FileAccess.h"
#include "sequences/GcgReader.h"
#include "sequences/OutputFileName.h"
#include "sequences/SequenceFormat.h"
#include "sequences/SequenceName.h"
#include "files/TextLineReader.h"
#include "support/EmbossRun.h"
#include "support/TempDir.h"

namespace duplora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Tests that read from this folder skip themselves when it does not exist.
const std::string kEmbossTest = "/usr/share/EMBOSS/test";

std::string fixture(const std::string& name) {
    return std::string(DUPLORA_SOURCE_DIR) + "/tests/files/fixtures/" + name;
}

// Gives 0 when the operation ends without an Error, so 0 in a case table means success. An
// exception of another type is not caught here and fails the test.
int errorNumberOf(auto&& operation) {
    try {
        operation();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

// The standard output of a shell command, and whether it ran well.
std::pair<bool, std::string> run(const std::string& command) {
    ToolOutput output = runTool(command);
    return {output.ran, output.out};
}

// The bases of sequence text as an oracle's output gives them: its IUPAC nucleotide letters
// upper-cased, U as T, every other character left out.
std::string iupacLetters(const std::string& text) {
    // Digits, blanks, gap signs and CR are not among these letters and so drop out: "1 ac-gu"
    // becomes "ACGT". Case is lost too, so soft-masking is not compared.
    const std::string letters = "ACGTUNRYKMSWBDHV";
    std::string bases;
    for (char character : text) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
        if (character != '\0' && letters.find(upper) != std::string::npos)
            bases += upper == 'U' ? 'T' : upper;
    }
    return bases;
}

// The sequence lines of a FASTA text joined, its headers left out.
std::string fastaSequence(const std::string& fasta) {
    std::string sequence;
    std::istringstream lines(fasta);
    // Only the line feed is taken off here; a CR stays in the result until iupacLetters drops it.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with('>'))
            sequence += line;
    return sequence;
}

// Every base of a record.
std::string allBases(const SequenceRecord& record) {
    // The second argument is a count, not an end: a record opened as the stretch 3-4 is read with
    // (3, 2).
    return record.readBases(record.firstPosition, record.positionCount());
}

// Each record of a sequence file as seqret writes it in FASTA, in the file's order: its name
// and its bases. The oracle for every format.
std::vector<std::pair<std::string, std::string>> recordsThroughSeqret(const TempDir& folder,
                                                                      const std::string& file) {
    std::string output = folder.file("oracle.fa");
    // The output name is the same for every file, so an earlier result is removed first. Otherwise
    // a failed run would leave the last file's records to be read as this one's.
    fs::remove(output);
    ToolOutput seqret =
        runEmboss(folder, "seqret", file, "", "-osformat fasta -outseq oracle.fa -auto");
    EXPECT_TRUE(seqret.ran) << "seqret " << file;
    std::vector<std::pair<std::string, std::string>> records;
    std::ifstream in(output, std::ios::binary);
    // A header opens a new record and the lines after it add to the last one; lines before the
    // first header are passed over. In ">x desc" the blank is at 2, so substr(1, 1) gives "x".
    // Without a blank, find gives npos and the rest of the line is the name.
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('>'))
            records.push_back({line.substr(1, line.find(' ') - 1), ""});
        else if (!records.empty())
            records.back().second += iupacLetters(line);
    }
    return records;
}

// Recognises the format from bytes in memory, so the cases need no files and no file name can
// influence the result.
SequenceFormat formatOf(const std::string& bytes) {
    MemoryByteSource source(bytes);
    return recognizeSequenceFormat(source);
}

TEST(RecogniseSequenceFormat, ContentDecidesAndGcgDividersComeFirst) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        SequenceFormat format;
    };
    // The location 1..240 holds two dots without being a divider. The entry is used alone,
    // doubled, and with a real divider after it, which alone turns the answer to GCG.
    const std::string genBankEntry =
        "LOCUS       TESTFEAT                 240 bp    DNA     linear   SYN 01-JAN-2000\n"
        "FEATURES             Location/Qualifiers\n"
        "     source          1..240\n"
        "ORIGIN\n"
        "        1 gctaaagaca attacataac\n"
        "//\n";
    // GCG is also the answer when nothing else fits, as for the empty file and plain text. In a
    // FASTA file dots at a line's end are not enough: "cut short.." and rows of gap dots stay
    // FASTA, while a line with Length, Check and the two dots makes it GCG. The bytes with code 0
    // need the s suffix, since a plain literal would end at the first of them.
    const Case cases[] = {
        {"seqret's GCG", "!!NA_SEQUENCE 1.0\n\nX  Length: 4  Type: N  Check: 1 ..\n\n 1 acgt\n",
         SequenceFormat::Gcg},
        {"GCG from GenBank: LOCUS, FEATURES and ORIGIN, then the divider",
         "LOCUS       TESTFEAT  240 bp\nFEATURES             Location/Qualifiers\n"
         "     source          1..240\nORIGIN\n\nTESTFEAT  Length: 240  Check: 1417  ..\n\n"
         "   1 gctaaagaca\n",
         SequenceFormat::Gcg},
        {"GCG from EMBL",
         "ID   X; SV 1; linear; DNA; STD; SYN; 4 BP.\nFT   source  1..4\n"
         "SQ   Sequence 4 BP;\nX  Length: 4  Check: 1 ..\n 1 acgt\n",
         SequenceFormat::Gcg},
        {"GCG divider after the FASTA header", ">x\nx  Length: 4  Check: 1 ..\n 1 acgt\n",
         SequenceFormat::Gcg},
        {"GCG divider with bytes of code 0 between its dots, which the reader drops",
         ">x\nx  Length: 4  Check: 1 .\0\0.\n 1 acgt\n"s, SequenceFormat::Gcg},
        {"GCG header of free text", "A small test sequence\nTEST.SEQ ..\n1 acgt\n",
         SequenceFormat::Gcg},
        {"no dots anywhere, not a known format", "just some text\nacgt\n", SequenceFormat::Gcg},
        {"empty file", "", SequenceFormat::Gcg},
        {"ID with two blanks is not EMBL", "ID  X\nSQ\nacgt\n//\n", SequenceFormat::Gcg},
        {"FASTA", ">chr1 first\nACGTNNacgt\n>chr2\nAC\n", SequenceFormat::Fasta},
        {"FASTA after empty lines, CR LF", "\r\n  \r\n>chr1\r\nACGT\r\n", SequenceFormat::Fasta},
        {"FASTA header ending in dots", ">chr1 cut short..\nACGT\n", SequenceFormat::Fasta},
        {"FASTA alignment row ending in gap dots", ">a\nACGT....\nAC..\n>b\nACGTAC..\n",
         SequenceFormat::Fasta},
        {"FASTA of one long line", ">a\n" + std::string(40000, 'A') + "\n", SequenceFormat::Fasta},
        {"GenBank with feature locations", genBankEntry, SequenceFormat::GenBank},
        {"GenBank, locations only hold dots", genBankEntry + genBankEntry, SequenceFormat::GenBank},
        {"GenBank with a divider in a later entry", genBankEntry + "X  Length: 4  Check: 1 ..\n",
         SequenceFormat::Gcg},
        {"EMBL",
         "ID   X; SV 1; linear; DNA; STD; SYN; 4 BP.\nFT   source          1..4\n"
         "SQ   Sequence 4 BP;\n     acgt 4\n//\n",
         SequenceFormat::Embl},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format, formatOf(c.bytes)) << c.name;
}

TEST(RecogniseSequenceFormat, FastaIsNotReadWholeToBeTold) {
    // A divider-like line past the first 64 KiB of a FASTA file is sequence, not a divider.
    std::string bytes = ">a\n";
    // Each turn adds 61 bytes to the 3 of the header, so the loop stops after 1,176 lines at
    // 71,739 bytes, and the divider-like line starts beyond the first 65,536.
    while (bytes.size() < 70 * 1024)
        bytes += std::string(60, 'A') + "\n";
    EXPECT_EQ(SequenceFormat::Fasta, formatOf(bytes + "x  Length: 4  Check: 1 ..\n"));
}

// Checks that the longest part of the typed name that is an existing file becomes the path, and
// what follows its colon becomes the record, further colons included. Where no such file exists
// the whole text stays the path.
TEST(SplitSequenceName, AnExistingFileIsAlwaysThatFile) {
    TempDir folder;
    folder.write("genome.fa", ">chr2\nACGT\n");
    folder.write("odd:name.fa", ">x\nACGT\n");
    // Both "odd" and "odd:name.fa" exist, so "odd:name.fa:x:1-2" shows that the longer file name
    // wins, and "odd:x" that the shorter one is still found.
    folder.write("odd", ">x\nACGT\n");
    // A folder does not count as a file, so "dir:chr2" is not split.
    fs::create_directory(folder.path() / "dir");
    // The typed names are relative, so they are looked up from inside the folder.
    WorkingDirectory inFolder(folder.path());
    struct Case {
        const char* typed;
        const char* path;
        // No value means that no record was split off. An empty string means a colon with nothing
        // after it, as in "genome.fa:"; the two must stay distinct.
        std::optional<std::string> record;
    };
    const Case cases[] = {
        {"genome.fa", "genome.fa", std::nullopt},
        {"genome.fa:chr2", "genome.fa", "chr2"},
        {"genome.fa:chr2:1,000,001-1,000,200", "genome.fa", "chr2:1,000,001-1,000,200"},
        {"genome.fa:HLA-A*01:01:01:01", "genome.fa", "HLA-A*01:01:01:01"},
        {"odd:name.fa", "odd:name.fa", std::nullopt},
        {"odd:name.fa:x:1-2", "odd:name.fa", "x:1-2"},
        {"odd:x", "odd", "x"},
        {"missing.fa:chr2", "missing.fa:chr2", std::nullopt},
        {"dir:chr2", "dir:chr2", std::nullopt},
        {"genome.fa:", "genome.fa", ""},
    };
    for (const auto& c : cases) {
        SequenceName name = splitSequenceName(c.typed);
        EXPECT_EQ(c.path, name.path) << c.typed;
        EXPECT_EQ(c.record, name.record) << c.typed;
        EXPECT_EQ(c.path, sequenceFilePath(c.typed)) << c.typed;
    }
    // The stem comes from the file part alone, in upper case, with its extension cut and the dot
    // kept; the record and its stretch leave no trace in it.
    EXPECT_EQ("GENOME.", outputStem("genome.fa:chr2:1,000,001-1,000,200"));
    EXPECT_EQ("ODD:NAME.", outputStem("odd:name.fa:x:1-2"));
}

// Typed positions count from 1 and include both ends, while the stretch counts from 0 and its end
// is one past the last base. So "chr1:10-12" becomes 9 to 12, three bases.
TEST(MatchRecord, SamtoolsRegionSyntax) {
    const std::vector<std::string> names = {"chr1", "r|2", "HLA-A*01:01"};
    struct Case {
        const char* typed;
        // No value means that the text matches no record; the end in such a row is only a filler
        // and is not compared.
        std::optional<std::int64_t> begin;
        std::int64_t end;
    };
    // A name may itself hold colons. "HLA-A*01:01" is a whole name and gives the whole record,
    // while "HLA-A*01:01:5-6" has a region after its last colon. Braces mark where the name ends.
    // A missing start means the record's first base and a missing end kToRecordEnd; text after the
    // region, as in "5-6 and more", spoils the match.
    const Case cases[] = {
        {"chr1", 0, kToRecordEnd},
        {"chr1:10", 9, kToRecordEnd},
        {"chr1:10-12", 9, 12},
        {"chr1:1,000,001-1,000,200", 1000000, 1000200},
        {"chr1:-3", 0, 3},
        {"r|2:2-4", 1, 4},
        {"HLA-A*01:01", 0, kToRecordEnd},
        {"HLA-A*01:01:5-6", 4, 6},
        {"{HLA-A*01:01}:5-6", 4, 6},
        {"chr2", std::nullopt, 0},
        {"chr1:x", std::nullopt, 0},
        {"chr1:5-6 and more", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        std::optional<RecordStretch> stretch = matchRecord(c.typed, names);
        // Stops the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(c.begin.has_value(), stretch.has_value()) << c.typed;
        if (!stretch)
            continue;
        EXPECT_EQ(*c.begin, stretch->begin) << c.typed;
        EXPECT_EQ(c.end, stretch->end) << c.typed;
    }
}

// Each entry of real GenBank and EMBL files, typed by name, gives the bases seqret writes
// for the same entry, however long it is.
TEST(OpenSequenceRecord, GenBankAndEmblEntriesGiveSeqretsBases) {
    if (!haveTool("seqret") || !fs::exists(kEmbossTest))
        GTEST_SKIP() << "needs seqret and its test entries (Debian emboss, emboss-test)";
    TempDir folder;
    const std::string files[] = {
        fixture("rodent.gb"),
        fixture("rodent.embl"),
        kEmbossTest + "/genbank/gbbct1.seq",
        kEmbossTest + "/genbank/gbinv1.seq",
        kEmbossTest + "/genbank/gbvrt.seq",
        kEmbossTest + "/embl/pro.dat",
        kEmbossTest + "/embl/syn.dat",
        kEmbossTest + "/embl/vrt.dat",
        kEmbossTest + "/embl/hum1.dat",
        kEmbossTest + "/data/dna.m-embl",
    };
    for (const std::string& file : files) {
        const auto entries = recordsThroughSeqret(folder, file);
        // An empty list would let the loop below pass without checking anything, and entries[0]
        // after it needs at least one entry.
        ASSERT_FALSE(entries.empty()) << file;
        for (const auto& [name, expected] : entries) {
            SequenceRecord record = openSequenceRecord(file + ":" + name);
            EXPECT_EQ(expected, allBases(record)) << file << ":" << name;
            // std::ssize gives a signed length, to compare with the signed position count.
            EXPECT_EQ(std::ssize(expected), record.positionCount()) << file << ":" << name;
            EXPECT_EQ(name, record.recordName) << file << ":" << name;
        }
        // The name alone takes the first entry.
        EXPECT_EQ(entries[0].second, allBases(openSequenceRecord(file))) << file;
    }
}

// The names of a FASTA file's records, in order.
std::vector<std::string> fastaNames(const std::string& file) {
    std::vector<std::string> names;
    std::ifstream in(file, std::ios::binary);
    // The name ends at the first blank or tab. With neither, find_first_of gives npos and the rest
    // of the line is taken.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with('>'))
            names.push_back(line.substr(1, line.find_first_of(" \t") - 1));
    return names;
}

TEST(OpenSequenceRecord, FastaRecordsGiveSeqretsBases) {
    if (!haveTool("seqret") || !fs::exists(kEmbossTest))
        GTEST_SKIP() << "needs seqret and its test files (Debian emboss, emboss-test)";
    TempDir folder;
    // Covers lower case, lines of unequal length, an empty line between records, U for T, and the
    // ambiguity codes in both cases.
    std::string mixed = folder.write(
        "mixed.fa", ">lower some description\nacgtnnnnacgtRYKMacgt\nNNNNac\n"
                    ">upper\nACGTACGTAC\nGTACGTAC\n\n>u-rna\nACGUUUACG\n>iupac\nBDHVSWbdhvsw\n");
    const std::string files[] = {mixed, kEmbossTest + "/data/ecoli6s.fasta",
                                 kEmbossTest + "/data/dna.m-fasta-long",
                                 kEmbossTest + "/data/dnagap.fasta"};
    for (const std::string& file : files) {
        std::vector<std::string> names = fastaNames(file);
        // seqret renames some records ("/" becomes "_"); their order stays.
        const auto expected = recordsThroughSeqret(folder, file);
        // Names and oracle records are paired by index below, so the counts must agree before
        // either list is read.
        ASSERT_EQ(names.size(), expected.size()) << file;
        for (std::size_t index = 0; index < names.size(); ++index) {
            const std::string& name = names[index];
            // Both ways of finding a record, through the index and by streaming, are held to the
            // same oracle.
            for (FastaIndexUse use : {FastaIndexUse::WhereItCan, FastaIndexUse::Never}) {
                SequenceRecord record = openFastaRecord(file, name, use);
                EXPECT_EQ(expected[index].second, allBases(record)) << file << ":" << name;
            }
        }
        EXPECT_EQ(expected[0].second, allBases(openSequenceRecord(file))) << file;
    }
}

// Checks what the record reports beside its bases: the name line, the record's name, and the
// positions after a stretch has been cut to the record.
TEST(OpenSequenceRecord, NameLineAndPositionsOfEachFormat) {
    TempDir folder;
    std::string fasta = folder.write("two.fa", ">one first record\nAAAA\n>two\r\nCCGGTT\r\n");
    // GCG's own converter keeps the GenBank header, feature locations and ORIGIN included.
    std::string converted = folder.write(
        "converted.gcg", "LOCUS       TESTFEAT  12 bp\nFEATURES             Location/Qualifiers\n"
                         "     source          1..12\nORIGIN\n\n"
                         "TESTFEAT  Length: 12  Check: 1417  ..\n\n   1 gctaaagaca at\n");
    struct Case {
        std::string typed;
        const char* nameLine;
        const char* recordName;
        std::int64_t firstPosition;
        std::int64_t lastPosition;
        // A null pointer leaves the bases of that row unchecked.
        const char* bases;
    };
    // The stretch 3-40 of a record of 6 bases ends at 6. The name line of ">two\r\n" loses its CR.
    // A version typed with the name, as in "Z46957.1", stays in recordName. In the converted GCG
    // file the divider is the name line, not LOCUS, and for medium.gcg the last position is 4273
    // although its divider says 4321.
    const Case cases[] = {
        {fasta, "one first record", "one", 1, 4, "AAAA"},
        {fasta + ":two", "two", "two", 1, 6, "CCGGTT"},
        {fasta + ":two:3-4", "two", "two", 3, 4, "GG"},
        {fasta + ":two:3-40", "two", "two", 3, 6, "GGTT"},
        {fixture("rodent.gb") + ":Z46957:1-10",
         "LOCUS       Z46957                  1493 bp    mRNA    linear   ROD 18-APR-2005",
         "Z46957", 1, 10, "GGAGCCGTAG"},
        {fixture("rodent.gb") + ":Z46957.1:61-66",
         "LOCUS       Z46957                  1493 bp    mRNA    linear   ROD 18-APR-2005",
         "Z46957.1", 61, 66, "GGGCAG"},
        {fixture("rodent.embl") + ":Z46957:1,490-1,493",
         "ID   Z46957; SV 1; linear; mRNA; STD; ROD; 1493 BP.", "Z46957", 1490, 1493, "GATG"},
        {fixture("medium.gcg"), "MEDIUMSEQ  Length: 4321  Type: N  Check: 5047 ..", "", 1, 4273,
         nullptr},
        {converted, "TESTFEAT  Length: 12  Check: 1417  ..", "", 1, 12, "GCTAAAGACAAT"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // The callback appends, so comparing the result with the name line also shows that the
        // line is handed over just once.
        SequenceRecord record =
            openSequenceRecord(c.typed, [&](const std::string& line) { shown += line; });
        EXPECT_EQ(c.nameLine, record.nameLine) << c.typed;
        EXPECT_EQ(c.nameLine, shown) << c.typed;
        EXPECT_EQ(c.recordName, record.recordName) << c.typed;
        EXPECT_EQ(c.firstPosition, record.firstPosition) << c.typed;
        EXPECT_EQ(c.lastPosition, record.lastPosition) << c.typed;
        if (c.bases) {
            EXPECT_EQ(c.bases, allBases(record)) << c.typed;
        }
    }
}

// Holds missing files, records and stretches to their error numbers. A GCG file has no named
// records, so asking it for one fails as well.
TEST(OpenSequenceRecord, WhatIsNotThereIsAFileNotFound) {
    TempDir folder;
    std::string fasta = folder.write("two.fa", ">one\nAAAA\n>two\nCCGG\n");
    std::string gcg = folder.write("x.gcg", "head\nX ..\n1 acgt\n");
    std::string genBank = fixture("rodent.gb");
    struct Case {
        std::string typed;
        int error;
    };
    // A stretch must start inside the record: 5-9 of 4 bases and 1494-1500 of 1,493 both fail, as
    // does one whose end comes before its start. A missing folder gives 76, not the 53 of a
    // missing file, and an empty name gives 52.
    const Case cases[] = {
        {fasta + ":three", 53},
        {fasta + ":two:5-9", 53},
        {fasta + ":two:3-2", 53},
        {fasta + ":two:x", 53},
        {genBank + ":NOSUCH", 53},
        {genBank + ":Z46957:1494-1500", 53},
        {genBank + ":MUSAM:300-10", 53},
        {gcg + ":X", 53},
        {folder.file("missing.fa") + ":one", 53},
        {folder.file("nowhere") + "/x.fa:one", 76},
        {"", 52},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, errorNumberOf([&] { openSequenceRecord(c.typed); })) << c.typed;
    // A record or stretch that is not there is named, as typed, with the file.
    const std::pair<std::string, std::string> missing[] = {
        {":three", "No record \"three\" in " + fasta},
        {":two:5-9", "No record \"two:5-9\" in " + fasta},
    };
    for (const auto& [record, line] : missing) {
        try {
            openSequenceRecord(fasta + record);
            // Reached only when opening succeeded; without it a missing exception would go
            // unnoticed.
            ADD_FAILURE() << record;
        } catch (const RecordNotFound& notFound) {
            EXPECT_EQ(line, notFound.line());
        }
    }
}

// An entry needs its ORIGIN line but not its closing "//", and may hold no bases at all. A stretch
// of an entry without bases still fails, since no position lies in it.
TEST(OpenSequenceRecord, EntriesWithoutASequenceOrOfAnyLength) {
    TempDir folder;
    const std::string locus = "LOCUS       A  4 bp    DNA\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string record;
        int error;
    };
    // Lengths of 32,767 and 32,768 bases open alike. In the last row the first line holds 30,000
    // bases, so the stretch from 30001 starts exactly at the second line.
    const Case cases[] = {
        {"entry without ORIGIN", locus + "DEFINITION  none.\n//\n", "", 62},
        {"file cut before ORIGIN", locus + "DEFINITION  none.\n", "", 62},
        {"named entry cut before ORIGIN", locus + "DEFINITION  none.\n", ":A", 62},
        {"file cut inside the sequence", locus + "ORIGIN\n        1 acgt\n", "", 0},
        {"empty sequence", locus + "ORIGIN\n//\n", "", 0},
        {"stretch of an empty sequence", locus + "ORIGIN\n//\n", ":A:1-5", 53},
        {"32,767 bases", locus + "ORIGIN\n" + std::string(32767, 'a') + "\n//\n", "", 0},
        {"32,768 bases",
         locus + "ORIGIN\n" + std::string(30000, 'a') + "\n" + std::string(2768, 'c') + "\n//\n",
         "", 0},
        {"80 of 32,768 bases",
         locus + "ORIGIN\n" + std::string(30000, 'a') + "\n" + std::string(2768, 'c') + "\n//\n",
         ":A:30001-30080", 0},
    };
    for (const auto& c : cases) {
        std::string file = folder.write("entry.gb", c.bytes);
        // Reading is part of the operation, so an error raised by readBases rather than by opening
        // would be caught too. The bases themselves are not compared here.
        EXPECT_EQ(c.error, errorNumberOf([&] { allBases(openSequenceRecord(file + c.record)); }))
            << c.name;
    }
}

// What samtools faidx prints for a region, as bases.
std::string samtoolsBases(const std::string& file, const std::string& region) {
    // Names may hold "|", "*" and braces, which the shell would interpret, so both arguments are
    // quoted.
    auto [ran, output] = run("samtools faidx " + shellQuoted(file) + " " + shellQuoted(region));
    EXPECT_TRUE(ran) << file << " " << region;
    return iupacLetters(fastaSequence(output));
}

TEST(OpenSequenceRecord, RegionsAsSamtoolsFaidxGivesThem) {
    if (!haveTool("samtools") || !haveTool("bgzip"))
        GTEST_SKIP() << "needs samtools and bgzip (Debian samtools, tabix)";
    TempDir folder;
    // Lines of 60, a shorter last line; lower case and N; names with "|" and ":".
    std::string chr1;
    // The term index / 13 shifts the pattern every 13 bases. Without it the sequence would repeat
    // every 10, and a window read 10 positions off would look right.
    for (int index = 0; index < 250; ++index)
        chr1 += "ACGTNacgtn"[(index * 7 + index / 13) % 10];
    std::string fasta = ">chr1 the first\n";
    for (std::size_t at = 0; at < chr1.size(); at += 60)
        fasta += chr1.substr(at, 60) + "\n";
    fasta += ">sp|P1|x desc\nGGGGGCCCCCAAAAATTTTT\nGGC\n>HLA-A*01:01:01:01\nacgtACGTac\n";
    std::string plain = folder.write("genome.fa", fasta);
    // This writes plain text only to have the path; bgzip replaces the content below.
    std::string compressed = folder.write("genome.fa.gz", fasta);
    std::string windows;
    // The same bases with CR LF take 62 bytes for a full line instead of 61, so positions must be
    // worked out from bases, not bytes.
    for (char character : fasta)
        windows += character == '\n' ? "\r\n" : std::string(1, character);
    std::string crLf = folder.write("windows.fa", windows);
    ASSERT_TRUE(run("bgzip -f " + shellQuoted(plain) + " -c > " + shellQuoted(compressed)).first);
    struct Case {
        const char* region;
        int error;
    };
    // With lines of 60, position 61 starts the second line and 60-121 touches three. Commas are
    // dropped wherever they stand, so "1,01-2,00" is 101-200. A stretch past the end is cut to
    // 250, but one that starts at 251 fails.
    const Case cases[] = {
        {"chr1", 0},
        {"chr1:1-1", 0},
        {"chr1:250-250", 0},
        {"chr1:61-61", 0},
        {"chr1:60-121", 0},
        {"chr1:1,01-2,00", 0},
        {"chr1:200", 0},
        {"chr1:240-300", 0},
        {"chr1:251-260", 53},
        {"chr1:251", 53},
        {"chr3", 53},
        {"sp|P1|x", 0},
        {"sp|P1|x:5-7", 0},
        {"sp|P1|x:23-23", 0},
        {"HLA-A*01:01:01:01", 0},
        {"HLA-A*01:01:01:01:2-5", 0},
        {"{HLA-A*01:01:01:01}:9-10", 0},
    };
    // All three files hold the same bases, so samtools is asked about the plain one only.
    for (const std::string& file : {plain, compressed, crLf}) {
        for (FastaIndexUse use : {FastaIndexUse::Never, FastaIndexUse::WhereItCan}) {
            for (const auto& c : cases) {
                std::string bases;
                int error =
                    errorNumberOf([&] { bases = allBases(openFastaRecord(file, c.region, use)); });
                std::string where = file + ":" + c.region +
                                    (use == FastaIndexUse::Never ? " streaming" : " indexed");
                EXPECT_EQ(c.error, error) << where;
                // A region that fails leaves no bases to compare.
                if (c.error == 0) {
                    EXPECT_EQ(samtoolsBases(plain, c.region), bases) << where;
                }
            }
        }
    }
    EXPECT_TRUE(fs::exists(plain + ".fai"));
    // samtools only ever read the plain file, so this index comes from opening the compressed one.
    EXPECT_TRUE(fs::exists(compressed + ".gzi"));
}

// A generated genome of N runs, soft-masked stretches and IUPAC codes: every window that
// straddles them gives, base for base, what samtools faidx gives for the same positions,
// through the index and streaming, plain and compressed.
TEST(OpenSequenceRecord, WindowsAcrossNRunsAndCodesAsSamtoolsFaidxGivesThem) {
    if (!haveTool("samtools") || !haveTool("bgzip"))
        GTEST_SKIP() << "needs samtools and bgzip (Debian samtools, tabix)";
    TempDir folder;
    const std::string codes = "RYKMSWBDHVNU";
    std::string fasta;
    struct Layout {
        const char* name;
        std::size_t lineBases;
    };
    // Both records hold the same 1,500 bases. Lines of 60 fill 25 lines exactly; lines of 70 leave
    // a last line of 30.
    for (const Layout& layout : {Layout{"chrA", 60}, Layout{"chrB", 70}}) {
        std::string sequence;
        for (int index = 0; index < 1500; ++index) {
            char base = "ACGT"[(index * 7 + index / 11) % 4];
            // The order of the branches matters: index 207 would get the code K but lies in the N
            // run and stays N. Lower case is applied last, so it also covers the code at index
            // 692.
            if (index >= 200 && index < 260)
                base = 'N';
            else if (index % 97 == 13)
                base = codes[static_cast<std::size_t>(index / 97) % codes.size()];
            if (index >= 600 && index < 700)
                base = static_cast<char>(std::tolower(static_cast<unsigned char>(base)));
            sequence += base;
        }
        fasta += ">" + std::string(layout.name) + " generated\n";
        for (std::size_t at = 0; at < sequence.size(); at += layout.lineBases)
            fasta += sequence.substr(at, layout.lineBases) + "\n";
    }
    const std::string plain = folder.write("genome.fa", fasta);
    const std::string packed = folder.file("genome.fa.gz");
    // An ordinary gzip stream lacks the blocks of bgzip that let faidx jump to a position, so this
    // file must give the same bases without such jumps.
    const std::string gzipped = folder.file("genome.gz");
    ASSERT_TRUE(run("bgzip -c " + shellQuoted(plain) + " > " + shellQuoted(packed)).first);
    ASSERT_TRUE(run("gzip -c " + shellQuoted(plain) + " > " + shellQuoted(gzipped)).first);
    // Indexes 200 to 259 are positions 201 to 260. A window of 80 from 150 therefore runs into the
    // N run, the one from 181 ends with it, and the one from 255 starts on its last six. 580 and
    // 640 cross the two ends of the lower-case part, 1421 ends on the last base, and 1500 leaves a
    // single one.
    const long starts[] = {1, 150, 181, 230, 255, 580, 640, 690, 1001, 1421, 1500};
    for (const char* name : {"chrA", "chrB"}) {
        for (const std::string& file : {plain, packed, gzipped}) {
            for (FastaIndexUse use : {FastaIndexUse::WhereItCan, FastaIndexUse::Never}) {
                // One record serves all the windows, and some start before the previous one ended:
                // 150 reaches 229 and the next begins at 181. A streaming record must therefore be
                // able to give earlier positions again.
                SequenceRecord record = openFastaRecord(file, std::string(name), use);
                EXPECT_EQ(1500, record.lastPosition) << file << ":" << name;
                for (long start : starts) {
                    const std::string region = std::string(name) + ":" + std::to_string(start) +
                                               "-" + std::to_string(start + 79);
                    EXPECT_EQ(samtoolsBases(plain, region), record.readBases(start, 80))
                        << file << ":" << region
                        << (use == FastaIndexUse::Never ? " streaming" : " indexed");
                }
            }
        }
    }
}

// Files where streaming once took another record than the index does.
TEST(OpenSequenceRecord, StreamingTakesTheRecordTheIndexTakes) {
    TempDir folder;
    struct Case {
        const char* name;
        std::string bytes;
        // No value asks for the file without naming a record, which takes the first record that
        // has bases.
        std::optional<std::string> record;
        int error;
        const char* bases;
    };
    // 65,536 bytes up to the next record: its ">" starts the second chunk streaming reads.
    std::string upToAChunk = ">a\n";
    for (int line = 0; line < 1074; ++line)
        upToAChunk += std::string(60, 'A') + "\n";
    upToAChunk += std::string(18, 'A') + "\n";
    // A ">" inside a line at the same place is a position of record a, not a header.
    std::string insideALine = upToAChunk;
    // Turning the last line feed into an A joins the next text to the same line, so record a has
    // 64,459 bases before the ">".
    insideALine.back() = 'A';
    insideALine += ">GGb\nACGT\n";
    // In a:64458-64463 the six positions hold A, A, ">", G, G and b; the ">" takes a position but
    // gives no base, which leaves "AAGGB". Of two records of one name the first that has bases is
    // taken. A record without bases fails with 53 when named, and a file with no other kind gives
    // 62.
    const Case cases[] = {
        {"a header at the start of a chunk", upToAChunk + ">b\nCCGG\n>c\nTT\n", "c", 0, "TT"},
        {"a \">\" inside a line at the start of a chunk", insideALine + ">b\nCCGG\n", "GGb", 53,
         ""},
        {"the positions of a line before the stretch", insideALine + ">b\nCCGG\n", "a:64458-64463",
         0, "AAGGB"},
        {"first record without bases", ">a\n>b\nCC\n", std::nullopt, 0, "CC"},
        {"record without bases named", ">a\n>b\nCC\n", "a", 53, ""},
        {"only records without bases", ">a\n>b\n", std::nullopt, 62, ""},
        {"first record of blanks, which htslib indexes", ">\n\t\n>b\nCC\n", std::nullopt, 0, "CC"},
        {"blank before the name", "> x desc\nAC\n", "x", 0, "AC"},
        {"the first of two records of one name", ">a\nAC\n>a\nGG\n", "a", 0, "AC"},
        {"a name first without bases, then with", ">a x\n>a y\nACGG\n", "a:3-12", 0, "GG"},
        // htslib indexes the line of code 0 as a line of no bases and would divide by zero.
        {"an index line of no bases", ">a\n\0\n2\n"s, "a", 0, ""},
    };
    for (const auto& c : cases) {
        std::string file = folder.write("odd.fa", c.bytes);
        for (FastaIndexUse use : {FastaIndexUse::Never, FastaIndexUse::WhereItCan}) {
            // Every row writes the same file name, so an index left by the row or round before
            // would describe other bytes or hide that this round had to make its own.
            fs::remove(file + ".fai");
            // Stays empty when opening throws, which is why the rows with an error expect "".
            std::string bases;
            EXPECT_EQ(c.error, errorNumberOf(
                                   [&] { bases = allBases(openFastaRecord(file, c.record, use)); }))
                << c.name;
            EXPECT_EQ(c.bases, bases) << c.name;
        }
    }
}

TEST(OpenSequenceRecord, IndexIsMadeBesideTheFileAndRemadeWhenOlder) {
    TempDir folder;
    std::string fasta = folder.write("g.fa", ">a\nAAAA\n>b\nCCCC\n");
    EXPECT_EQ("CCCC", allBases(openSequenceRecord(fasta + ":b")));
    ASSERT_TRUE(fs::exists(fasta + ".fai"));
    // Counts files with ".fai." inside their name: making the index must leave nothing beside the
    // finished ".fai".
    EXPECT_EQ(0u, std::count_if(fs::directory_iterator(folder.path()), fs::directory_iterator(),
                                [](const fs::directory_entry& entry) {
                                    return entry.path().string().find(".fai.") != std::string::npos;
                                }));
    // The file changes after its index was made: the old offsets would give wrong bases.
    fs::last_write_time(fasta + ".fai", fs::last_write_time(fasta) - std::chrono::hours(1));
    // The bases of b move from byte 11 to byte 15 because record a grew by four, so the old index
    // would point at the line feed before the header of b.
    folder.write("g.fa", ">a\nAAAAAAAA\n>b\nGGTT\n");
    EXPECT_EQ("GGTT", allBases(openSequenceRecord(fasta + ":b")));
    // Opens once more with the index that the last call left, which must fit the new content.
    EXPECT_EQ("GGTT", allBases(openSequenceRecord(fasta + ":b")));
}

TEST(OpenSequenceRecord, CompressedFilesReadAsPlain) {
    if (!haveTool("gzip") || !haveTool("bgzip"))
        GTEST_SKIP() << "needs gzip and bgzip";
    TempDir folder;
    struct Case {
        std::string file;
        std::string record;
        const char* compressor;
    };
    std::string fasta = folder.write("g.fa", ">a x\nAAAA\n>b y\nccgg\n");
    const Case cases[] = {
        {fixture("medium.gcg"), "", "gzip"},
        {fixture("medium.gcg"), "", "bgzip"},
        {fixture("rodent.gb"), ":Z46957:100-300", "gzip"},
        {fixture("rodent.embl"), ":L48662", "bgzip"},
        {fasta, ":b", "gzip"},
        {fasta, ":b", "bgzip"},
    };
    for (const auto& c : cases) {
        SequenceRecord plain = openSequenceRecord(c.file + c.record);
        // The packed name ends in the compressor's name, not in ".gz", so compression has to be
        // told from the content.
        std::string packed = folder.file("packed." + std::string(c.compressor));
        ASSERT_TRUE(run(std::string(c.compressor) + " -c " + shellQuoted(c.file) + " > " +
                        shellQuoted(packed))
                        .first);
        SequenceRecord record = openSequenceRecord(packed + c.record);
        EXPECT_EQ(allBases(plain), allBases(record)) << c.file << c.record << " " << c.compressor;
        EXPECT_EQ(plain.nameLine, record.nameLine) << c.file << c.record << " " << c.compressor;
        // Two empty results would also be equal, so the comparison above needs this check.
        EXPECT_FALSE(allBases(record).empty()) << c.file << c.record;
    }
}

TEST(OpenSequenceRecord, FastaRecordsOfAnyLengthAreReadAWindowAtATime) {
    TempDir folder;
    // The second record has 32,700 a and 68 c, 32,768 in all, so position 32,701 is the first c
    // and six bases from 32,698 span the line end.
    std::string exact = ">exact\n" + std::string(32767, 'g') + "\n>longer\n" +
                        std::string(32700, 'a') + "\n" + std::string(68, 'c') + "\n";
    std::string file = folder.write("long.fa", exact);
    for (FastaIndexUse use : {FastaIndexUse::WhereItCan, FastaIndexUse::Never}) {
        // Each round starts without an index, so the streaming round does not find the one made by
        // the round before.
        fs::remove(file + ".fai");
        EXPECT_EQ(32767, openFastaRecord(file, "exact", use).lastPosition);
        SequenceRecord longer = openFastaRecord(file, "longer", use);
        EXPECT_EQ(32768, longer.lastPosition);
        EXPECT_EQ("AAACCC", longer.readBases(32698, 6));
        // Only two positions are left from 32,767, so the window is cut; one that starts past the
        // end is empty and raises no error.
        EXPECT_EQ("CC", longer.readBases(32767, 80));
        EXPECT_EQ("", longer.readBases(32769, 80));
        EXPECT_EQ("AAACCC", allBases(openFastaRecord(file, "longer:32698-32703", use)));
    }
}

}  // namespace
}  // namespace duplora
