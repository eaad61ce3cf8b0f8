/*
 * Refuses a marks file whose tabix index is not a regular file or is older than the data, or whose
 * BGZF stream lacks its closing block, by throwing MarksFileFailure with a remedy.
 */
#include "marks/TabixIndexCheck.h"

#include <string>

#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/tbx.h>
#include <sys/stat.h>

#include "core/MessageText.h"
#include "files/FileAccess.h"
#include "marks/MarksFileFailure.h"

namespace duplora {

void checkMarksIndex(const std::string& name, const std::string& indexName) {
    struct stat index {};
    struct stat file {};
    // stat follows symbolic links, so a link to a regular file passes; st_mode is read only once
    // stat has succeeded.
    if (::stat(indexName.c_str(), &index) != 0 || !S_ISREG(index.st_mode))
        throw MarksFileFailure{"", "its index " + quotedText(indexName) +
                                       " is not a plain file: remove it and index the file "
                                       "again with tabix"};
    // If the marks file itself cannot be examined, the age comparison is skipped, not reported.
    if (::stat(name.c_str(), &file) == 0 && modifiedBefore(index.st_mtim, file.st_mtim))
        throw MarksFileFailure{"", "its index " + quotedText(indexName) +
                                       " is older than the file and may not match it: index "
                                       "the file again with 'tabix -f'"};
}

void checkMarksEndOfFile(htsFile* file) {
    BGZF* stream = hts_get_bgzfp(file);
    // Only 0, marker absent, throws; 2 (stream cannot seek) and -1 (error) pass, as does a null
    // stream.
    if (stream && bgzf_check_EOF(stream) == 0)
        throw MarksFileFailure{"", "it ends without bgzip's end-of-file block, so it may be "
                                   "cut short: compress it again with bgzip and index it "
                                   "again with tabix"};
}

}  // namespace duplora
