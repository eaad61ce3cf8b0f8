#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace duplora {

// The index files beside a FASTA file are the file's name with ".fai" and, for bgzip,
// ".gzi". They are trusted by age when each is a regular file, not empty, and no older than
// the FASTA file (whose status is given).
bool hasFreshFastaIndex(const std::string& path, bool bgzip, const struct stat& file);

// Makes the .fai (and .gzi) beside the FASTA file through htslib, under temporary names
// renamed into place, so that a build cut short never leaves a partial index to be trusted
// next time. False when the folder cannot take them or htslib cannot index the file.
bool makeFastaIndex(const std::string& path, bool bgzip);

// The record name of a FASTA header line without its ">": its first word, as htslib takes
// it for the .fai (leading blanks skipped, a byte of code 0 ends it as it ends a C string).
std::string fastaHeaderName(std::string_view header);

// A record's line of the .fai: its name, its length in positions, the byte offset of its
// first base in the (uncompressed) text, and the bases and bytes of each of its lines.
struct FastaIndexEntry {
    std::string name;
    std::int64_t length = 0;
    std::int64_t offset = 0;
    std::int64_t lineBases = 0;
    std::int64_t lineBytes = 0;
};

// What a look-up in the .fai found.
enum class FastaIndexLookup { Found, NoSuchRecord, Damaged };

// Looks through the .fai beside a FASTA file for the first record with a base whose name
// `wanted` takes. The .fai is read line by line, never held whole, so that memory stays
// small however many records it lists. Damaged when it cannot be opened as a regular file,
// or when that record's line does not hold the four numbers htslib writes, each fitting a
// 64-bit number, with lines of at least one base.
FastaIndexLookup findFastaIndexEntry(const std::string& path,
                                     const std::function<bool(std::string_view)>& wanted,
                                     FastaIndexEntry& entry);

// The start of a BGZF block after the first: its byte offset in the file and the offset of
// its first byte in the uncompressed text.
struct BgzfBlockStart {
    std::int64_t fileOffset = 0;
    std::int64_t textOffset = 0;
};

// The .gzi beside a bgzip file of fileSize bytes, checked before it is trusted: as many
// entries as its count says, both offsets increasing, each entry at most a block or two
// beyond the one before (a BGZF block holds at most 64 KiB), the last one as near the end
// of the file. Nothing when it is not so, or when it is not a regular file.
std::optional<std::vector<BgzfBlockStart>> readGzipIndex(const std::string& path,
                                                         std::int64_t fileSize);

// The most bytes of text, and of file, one BGZF block holds.
constexpr std::int64_t kBgzfBlockBytes = 65536;

}  // namespace duplora
