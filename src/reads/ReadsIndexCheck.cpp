/*
 * Guards the reading of a BAM or CRAM file by looking at the file system and the file's ending
 * before reads are taken from it. Each check works alone and shares no state; a problem is thrown
 * as ReadsFailure with an empty where, meaning the reads file itself. Only the end-of-file check
 * needs the file already open.
 */
#include "reads/ReadsIndexCheck.h"

#include <string>
#include <vector>

#include <htslib/hts.h>
#include <sys/stat.h>

#include "core/MessageText.h"
#include "files/FileAccess.h"
#include "reads/ReadsFailure.h"

namespace duplora {
namespace {

// Whether a name is there and is not a regular file (a link is followed, as htslib would).
bool isThereButNotPlain(const std::string& name) {
    struct stat status {};
    // A failed stat counts as not there, so a missing index or a dangling link passes.
    return ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

}  // namespace

void checkReadsIndexes(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // The dot must come after the last slash: "runs.v2/sample" has no extension, and cutting at
    // its dot would look for "runs.bai".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    for (const char* extension : {".bai", ".csi", ".crai"}) {
        // Without an extension both stems are the same name, which is merely tested twice.
        for (const std::string& stem : {name, hasExtension ? name.substr(0, dot) : name}) {
            const std::string index = stem + extension;
            if (isThereButNotPlain(index))
                throw ReadsFailure{"", "its index " + quotedText(index) +
                                           " is not a plain file: remove it and index the "
                                           "file again with 'samtools index'"};
        }
    }
}

std::string freshReadsIndex(const std::string& name, bool cram) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::vector<std::string> candidates =
        cram ? std::vector<std::string>{name + ".crai", stem + ".crai"}
             : std::vector<std::string>{name + ".csi", stem + ".csi", name + ".bai", stem + ".bai"};
    for (const std::string& index : candidates) {
        struct stat status {};
        if (::stat(index.c_str(), &status) != 0)
            continue;
        struct stat file {};
        // The first index found decides: a stale one throws even if a later candidate is newer. If
        // the reads file itself cannot be examined, the age test is skipped.
        if (::stat(name.c_str(), &file) == 0 && modifiedBefore(status.st_mtim, file.st_mtim))
            throw ReadsFailure{"", "its index " + quotedText(index) +
                                       " is older than the file and may not match it: "
                                       "index the file again with 'samtools index " +
                                       escapedText(name) + "'"};
        return index;
    }
    return "";
}

void checkReadsEndOfFile(htsFile* file, const std::string& name) {
    // Only 0 means the block is missing; htslib's other results, such as 2 for a stream it cannot
    // seek in, pass here.
    if (hts_check_EOF(file) == 0)
        throw ReadsFailure{"", "it ends without its end-of-file block, so it was cut "
                               "short: copy or write it again whole and index it again "
                               "with 'samtools index " +
                                   escapedText(name) + "'"};
}

}  // namespace duplora
