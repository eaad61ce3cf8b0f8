// Writes the large inputs of bench/formats.sh, which are made while it runs and never kept:
//   --fasta FILE BYTES RECORDS   a FASTA file of that many records named chr1, chr2, ...
//                                sharing about BYTES, lines of 60 bases, upper and lower
//                                case, a run of N now and then
//   --genbank FILE BYTES         one GenBank entry named BIG of about BYTES: a feature table
//                                of a tenth of it, then its sequence after ORIGIN
// The bases come from a fixed linear congruential generator, so every run writes the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class Bases {
public:
    char next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        unsigned pick = static_cast<unsigned>(state_ >> 60);
        if (runOfN_ > 0) {
            --runOfN_;
            return 'N';
        }
        if (pick == 15 && (state_ >> 40 & 0xFFF) == 0)
            runOfN_ = 99;
        const char* letters = "ACGTacgtACGTACGT";
        return letters[pick];
    }

private:
    std::uint64_t state_ = 42;
    int runOfN_ = 0;
};

int writeFasta(const char* path, long long bytes, int records) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 1;
    Bases bases;
    const long long basesPerRecord = bytes / records * 60 / 61;
    char line[61];
    line[60] = '\n';
    for (int record = 1; record <= records; ++record) {
        std::fprintf(file, ">chr%d generated record %d of %d\n", record, record, records);
        for (long long done = 0; done < basesPerRecord; done += 60) {
            int count = static_cast<int>(std::min<long long>(60, basesPerRecord - done));
            for (int index = 0; index < count; ++index)
                line[index] = bases.next();
            line[count] = '\n';
            std::fwrite(line, 1, static_cast<std::size_t>(count) + 1, file);
            line[60] = '\n';
        }
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int writeGenBank(const char* path, long long bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 1;
    // 75 bytes of a sequence line carry 60 bases.
    const long long featureBytes = bytes / 10;
    const long long length = (bytes - featureBytes) / 75 * 60;
    std::fprintf(file,
                 "LOCUS       BIG                 %lld bp    DNA     circular BCT 01-JAN-2000\n"
                 "DEFINITION  Generated entry for the import benchmark.\n"
                 "ACCESSION   BIG\nVERSION     BIG.1\n"
                 "FEATURES             Location/Qualifiers\n"
                 "     source          1..%lld\n",
                 length, length);
    long long written = 0;
    for (long long feature = 0; written < featureBytes; ++feature) {
        long long start = feature * 997 % (length - 2000) + 1;
        written += std::fprintf(file,
                                "     CDS             complement(%lld..%lld)\n"
                                "                     /locus_tag=\"BIG_%06lld\"\n"
                                "                     /product=\"hypothetical protein\"\n",
                                start, start + 1500, feature);
    }
    std::fputs("ORIGIN\n", file);
    Bases bases;
    for (long long at = 0; at < length; at += 60) {
        std::fprintf(file, "%9lld", at + 1);
        for (long long index = at; index < at + 60 && index < length; ++index) {
            if ((index - at) % 10 == 0)
                std::fputc(' ', file);
            char base = bases.next();
            std::fputc(base >= 'A' && base <= 'Z' ? base - 'A' + 'a' : base, file);
        }
        std::fputc('\n', file);
    }
    std::fputs("//\n", file);
    return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--fasta" && argc == 5)
        return writeFasta(argv[2], std::atoll(argv[3]), std::atoi(argv[4]));
    if (mode == "--genbank" && argc == 4)
        return writeGenBank(argv[2], std::atoll(argv[3]));
    std::fputs("usage: MakeSequenceFiles --fasta FILE BYTES RECORDS | --genbank FILE BYTES\n",
               stderr);
    return 2;
}
