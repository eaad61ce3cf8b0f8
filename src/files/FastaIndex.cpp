/*
 * Finds, builds and reads the index files that lie beside a FASTA file. loadFastaIndex uses the
 * existing ones if they are at least as new as the file and can be loaded, and otherwise has
 * buildIndex make them anew. readFastaIndexEntry reads the .fai text directly for a single
 * sequence and builds nothing.
 */
#include "files/FastaIndex.h"

#include <cstdio>
#include <htslib/faidx.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/CompressedByteSource.h"

namespace duplora {
namespace {

// A missing or empty index, or one that is not a regular file, counts as stale. Seconds are
// compared first and nanoseconds only when they are equal; identical times count as fresh.
bool isFresh(const std::string& index, const struct stat& file) {
    struct stat status {};
    if (::stat(index.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return false;
    if (status.st_mtim.tv_sec != file.st_mtim.tv_sec)
        return status.st_mtim.tv_sec > file.st_mtim.tv_sec;
    return status.st_mtim.tv_nsec >= file.st_mtim.tv_nsec;
}

// "a.fa" gives ".", "/a.fa" gives "/" and "data/a.fa" gives "data".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside the final one, with the permissions a new file gets.
std::string reserveTemporary(const std::string& name) {
    std::string temporary = name + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::string();
    // The mask can be read only by setting it, so it is put back at once. mkstemp makes the file
    // private to its owner; with a mask of 022 it is changed to 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return temporary;
}

// Builds the index beside the file under temporary names and renames it into place, so that
// a build cut short never leaves a partial index to be trusted next time.
bool buildIndex(const std::string& path, const std::string& faiName, const std::string& gziName,
                bool bgzip) {
    if (::access(folderOf(path).c_str(), W_OK) != 0)
        return false;
    std::string faiTemporary = reserveTemporary(faiName);
    if (faiTemporary.empty())
        return false;
    std::string gziTemporary = bgzip ? reserveTemporary(gziName) : std::string();
    // The steps stop at the first failure. The .gzi is renamed before the .fai, and loadFastaIndex
    // asks for both to be fresh when the file is bgzip.
    bool built = (!bgzip || !gziTemporary.empty()) &&
                 fai_build3(htslibFileName(path).c_str(), faiTemporary.c_str(),
                            bgzip ? gziTemporary.c_str() : nullptr) == 0 &&
                 (!bgzip || std::rename(gziTemporary.c_str(), gziName.c_str()) == 0) &&
                 std::rename(faiTemporary.c_str(), faiName.c_str()) == 0;
    if (!built) {
        ::unlink(faiTemporary.c_str());
        if (!gziTemporary.empty())
            ::unlink(gziTemporary.c_str());
    }
    return built;
}

}  // namespace

FaidxHandle loadFastaIndex(const std::string& path, bool bgzip) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return nullptr;
    std::string faiName = path + ".fai";
    std::string gziName = path + ".gzi";
    std::string source = htslibFileName(path);
    // The .gzi matters only for a bgzip file. A fresh index that fails to load falls through to a
    // new build.
    if (isFresh(faiName, file) && (!bgzip || isFresh(gziName, file))) {
        FaidxHandle index(fai_load3(source.c_str(), faiName.c_str(), gziName.c_str(), 0));
        if (index)
            return index;
    }
    if (!buildIndex(path, faiName, gziName, bgzip))
        return nullptr;
    return FaidxHandle(fai_load3(source.c_str(), faiName.c_str(), gziName.c_str(), 0));
}

std::optional<FastaIndexEntry> readFastaIndexEntry(const std::string& path,
                                                   const std::string& name) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> fai(std::fopen((path + ".fai").c_str(), "r"),
                                                        std::fclose);
    if (!fai)
        return std::nullopt;
    std::string line;
    for (int character = 0; character != EOF;) {
        line.clear();
        while ((character = std::fgetc(fai.get())) != EOF && character != '\n')
            line.push_back(static_cast<char>(character));
        // The whole first column must match: for "chr1" a line starting "chr10" has its tab at 5,
        // not 4. A line without a tab gives npos and is skipped as well.
        std::size_t tab = line.find('\t');
        if (tab != name.size() || line.compare(0, tab, name) != 0)
            continue;
        FastaIndexEntry entry;
        long long length = 0;
        long long offset = 0;
        long long lineBases = 0;
        long long lineBytes = 0;
        // The length is read to reach the later columns but is not kept. A matching line that
        // cannot be parsed ends the search without a result.
        if (std::sscanf(line.c_str() + tab + 1, "%lld\t%lld\t%lld\t%lld", &length, &offset,
                        &lineBases, &lineBytes) != 4)
            return std::nullopt;
        entry.offset = offset;
        entry.lineBases = lineBases;
        entry.lineBytes = lineBytes;
        return entry;
    }
    return std::nullopt;
}

// A line's bytes include its bases, so 60 bases in 61 bytes pass and 60 in 59 do not.
bool isUsable(const FastaIndexEntry& entry) {
    return entry.offset >= 0 && entry.lineBases > 0 && entry.lineBytes >= entry.lineBases;
}

}  // namespace duplora
