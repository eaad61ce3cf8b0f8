/*
 * Pairs each htslib handle with the call that releases it, for unique_ptr, which calls these only
 * for a pointer that is not null, and switches off htslib's log.
 */
#include "sequences/Htslib.h"

#include <cstdlib>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/sam.h>
#include <htslib/tbx.h>

namespace duplora {

// Also closes the descriptor given to bgzf_dopen, which its opener must then leave alone.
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

void HtsIteratorFreer::operator()(hts_itr_t* iterator) const {
    hts_itr_destroy(iterator);
}

void HtsIndexFreer::operator()(hts_idx_t* index) const {
    hts_idx_destroy(index);
}

void SamHeaderFreer::operator()(sam_hdr_t* header) const {
    sam_hdr_destroy(header);
}

void BamRecordFreer::operator()(bam1_t* record) const {
    bam_destroy1(record);
}

void BaseModStateFreer::operator()(hts_base_mod_state* state) const {
    hts_base_mod_state_free(state);
}

// Frees the one block, not what its elements point to.
void HtslibFreer::operator()(void* memory) const {
    std::free(memory);
}

// The level is global to the process and silences errors too, so failures show only in what
// htslib's calls return.
void quietHtslibLog() {
    hts_set_log_level(HTS_LOG_OFF);
}

}  // namespace duplora
