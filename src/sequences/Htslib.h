#pragma once
#include <memory>

// htslib's handle types, declared here so that the readers' callers need not see htslib.
struct BGZF;
struct faidx_t;
struct htsFile;
struct tbx_t;
struct hts_itr_t;
struct hts_idx_t;
struct sam_hdr_t;
struct bam1_t;
struct hts_base_mod_state;

namespace duplora {

// Each closes or frees one kind of htslib handle, for std::unique_ptr.
struct BgzfCloser {
    void operator()(BGZF* stream) const;
};
struct FaidxCloser {
    void operator()(faidx_t* index) const;
};
struct HtsFileCloser {
    void operator()(htsFile* file) const;
};
struct TabixIndexFreer {
    void operator()(tbx_t* index) const;
};
struct HtsIteratorFreer {
    void operator()(hts_itr_t* iterator) const;
};
struct HtsIndexFreer {
    void operator()(hts_idx_t* index) const;
};
struct SamHeaderFreer {
    void operator()(sam_hdr_t* header) const;
};
struct BamRecordFreer {
    void operator()(bam1_t* record) const;
};
struct BaseModStateFreer {
    void operator()(hts_base_mod_state* state) const;
};
// Frees what htslib hands over from malloc (fetched bases, name lists).
struct HtslibFreer {
    void operator()(void* memory) const;
};

using BgzfStream = std::unique_ptr<BGZF, BgzfCloser>;
using FaidxHandle = std::unique_ptr<faidx_t, FaidxCloser>;
using HtsFileHandle = std::unique_ptr<htsFile, HtsFileCloser>;
using TabixIndex = std::unique_ptr<tbx_t, TabixIndexFreer>;
// An iterator over a region, of a tabix index or of a BAM or CRAM index alike.
using HtsIterator = std::unique_ptr<hts_itr_t, HtsIteratorFreer>;
using HtsIndex = std::unique_ptr<hts_idx_t, HtsIndexFreer>;
using SamHeader = std::unique_ptr<sam_hdr_t, SamHeaderFreer>;
using BamRecord = std::unique_ptr<bam1_t, BamRecordFreer>;
using BaseModState = std::unique_ptr<hts_base_mod_state, BaseModStateFreer>;
template <typename T>
using HtslibMemory = std::unique_ptr<T, HtslibFreer>;

// Stops htslib writing its warnings to standard error for the rest of the run: it would
// write over the terminal's screen, and the programs say what went wrong in their own words.
// Each program's main calls it once before anything else (duplora, duplora-build and the
// fuzz targets).
void quietHtslibLog();

}  // namespace duplora
