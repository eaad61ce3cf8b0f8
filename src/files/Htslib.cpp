/*
 * Gives each kind of htslib handle the call that releases it, for owners that take a deleter, and
 * can turn off htslib's own log messages for the whole process.
 */
#include "files/Htslib.h"

#include <cstdlib>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/tbx.h>

namespace duplora {

void BgzfCloser::operator()(BGZF* stream) const {
    bgzf_close(stream);
}

void FaidxCloser::operator()(faidx_t* index) const {
    fai_destroy(index);
}

void HtsFileCloser::operator()(htsFile* file) const {
    hts_close(file);
}

void TabixIndexFreer::operator()(tbx_t* index) const {
    tbx_destroy(index);
}

void TabixIteratorFreer::operator()(hts_itr_t* iterator) const {
    tbx_itr_destroy(iterator);
}

void HtslibFreer::operator()(void* memory) const {
    // Memory that htslib hands to its caller comes from malloc, so it needs free and not delete.
    std::free(memory);
}

void quietHtslibLog() {
    hts_set_log_level(HTS_LOG_OFF);
}

}  // namespace duplora
