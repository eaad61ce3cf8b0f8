// Feeds arbitrary bytes to the decoding of one read's base-modification calls: the bytes are
// a SAM line on a header of one 300-base record (its CIGAR, SEQ, MM, ML and MN as odd as they
// come), the first byte chooses the window's start, and the calls are counted into the
// window's pileup as a BAM's read would be.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <htslib/kstring.h>
#include <htslib/sam.h>

#include "sequences/Htslib.h"
#include "reads/ReadCalls.h"

namespace {

struct HeaderFreer {
    void operator()(sam_hdr_t* header) const { sam_hdr_destroy(header); }
};
struct RecordFreer {
    void operator()(bam1_t* record) const { bam_destroy1(record); }
};
struct ModStateFreer {
    void operator()(hts_base_mod_state* state) const { hts_base_mod_state_free(state); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    duplora::quietHtslibLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char kHeader[] = "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chrF\tLN:300\n";
    std::unique_ptr<sam_hdr_t, HeaderFreer> header(sam_hdr_parse(sizeof kHeader - 1, kHeader));
    std::unique_ptr<bam1_t, RecordFreer> read(bam_init1());
    std::unique_ptr<hts_base_mod_state, ModStateFreer> state(hts_base_mod_state_alloc());
    if (!header || !read || !state)
        return 0;
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    kstring_t text = KS_INITIALIZE;
    kputsn(line.data(), line.size(), &text);
    const int parsed = text.s ? sam_parse1(&text, header.get(), read.get()) : -1;
    ks_free(&text);
    if (parsed < 0)
        return 0;
    const long first = 1 + data[0] % 240;
    duplora::ReadPileup pileup(first - 1, first + 80);
    try {
        duplora::addReadCalls(*read, *state, pileup);
    } catch (const duplora::ReadTagsFailure&) {
        // Tags htslib cannot read are the decoder's answer, not a fault.
    }
    return 0;
}
