// The inputs of bench/regions.sh, written while it runs:
//   MakeRegionInputs FOLDER BASES RECORDS LINES WINDOWS
// writes FOLDER/genome.fa (RECORDS records chrA, chrB, ... of BASES bases in all, in lines
// of 60, ACGTTGCA over and over), FOLDER/calls.bed (a bedMethyl file of LINES calls spread
// evenly over the records, each on the C of a forward strand, as modkit pileup lays them
// out) and FOLDER/windows.bed (WINDOWS windows spread evenly, named win1, win2, ...).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kPattern[] = "ACGTTGCA";

std::string recordName(long index) {
    return std::string("chr") + static_cast<char>('A' + index % 26) +
           (index >= 26 ? std::to_string(index / 26) : "");
}

bool writeGenome(const std::string& name, long bases, long records) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (!file)
        return false;
    static char buffer[1 << 20];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    const long length = bases / records;
    std::string line;
    for (long record = 0; record < records; ++record) {
        std::fprintf(file, ">%s generated\n", recordName(record).c_str());
        for (long at = 0; at < length; at += 60) {
            line.clear();
            for (long index = at; index < at + 60 && index < length; ++index)
                line += kPattern[index % 8];
            line += '\n';
            std::fputs(line.c_str(), file);
        }
    }
    return std::fclose(file) == 0;
}

bool writeCalls(const std::string& name, long bases, long records, long lines) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (!file)
        return false;
    static char buffer[1 << 20];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    const long length = bases / records;
    const long perRecord = lines / records;
    const long step = length / perRecord;
    for (long record = 0; record < records; ++record) {
        const std::string sequence = recordName(record);
        for (long call = 0; call < perRecord; ++call) {
            // The C of the pattern at index 1 of each eight.
            const long start = call * step / 8 * 8 + 1;
            const long coverage = 5 + call % 20;
            const long percent = (call * 37) % 101;
            std::fprintf(file,
                         "%s\t%ld\t%ld\tm\t%ld\t+\t%ld\t%ld\t255,0,0\t%ld\t%ld.00\t%ld\t%"
                         "ld\t0\t0\t0\t0\t0\n",
                         sequence.c_str(), start, start + 1, coverage, start, start + 1, coverage,
                         percent, coverage * percent / 100, coverage - coverage * percent / 100);
        }
    }
    return std::fclose(file) == 0;
}

bool writeWindows(const std::string& name, long bases, long records, long windows) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (!file)
        return false;
    const long length = bases / records;
    const long perRecord = windows / records;
    const long step = (length - 200) / perRecord;
    long number = 0;
    for (long record = 0; record < records; ++record)
        for (long window = 0; window < perRecord; ++window)
            std::fprintf(file, "%s\t%ld\t%ld\twin%ld\n", recordName(record).c_str(),
                         100 + window * step, 100 + window * step + 80, ++number);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: MakeRegionInputs FOLDER BASES RECORDS LINES WINDOWS\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long bases = std::atol(argv[2]);
    const long records = std::atol(argv[3]);
    const bool written = writeGenome(folder + "/genome.fa", bases, records) &&
                         writeCalls(folder + "/calls.bed", bases, records, std::atol(argv[4])) &&
                         writeWindows(folder + "/windows.bed", bases, records, std::atol(argv[5]));
    return written ? 0 : 1;
}
