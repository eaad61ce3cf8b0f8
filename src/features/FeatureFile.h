#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// An annotated interval of a reference: a gene, a CpG island, a primer, a binding site.
struct Feature {
    // Reference positions from 1, first to last inclusive, as samtools counts them.
    long first = 1;
    long last = 1;
    // '+', '-' or '.' (no strand, or not known).
    char strand = '.';
    // What the file calls it: the BED name, the GFF3 Name (else ID), the GTF gene_name (else
    // transcript_name, gene_id); empty when it has none. UTF-8 as the file holds it.
    std::string name;
    // What kind of feature it is: the GFF3 or GTF type (gene, exon, CDS, ...), or, for BED,
    // which names none, the file's name without its extensions.
    std::string kind;
};

// The forms a features file comes in, told by its name's extension (.bed, .gff3, .gff,
// .gtf, each perhaps with .gz or .bgz), else by its first data line.
enum class FeatureForm { Bed, Gff3, Gtf };

// The features of a file on one sequence that reach positions first to last, in the file's
// order. BED counts from 0, half-open; GFF3 and GTF from 1, inclusive; GFF3 attributes are
// percent-decoded. A compressed file with a tabix index beside it (FILE.tbi, FILE.csi) is
// read through htslib by region; any other file, plain or compressed, is read whole through
// htslib. Raises ToolFailure naming the line that breaks its form's rules, Error for a file
// that cannot be opened.
std::vector<Feature> readFeatures(const std::string& fileName, const std::string& sequence,
                                  long first, long last);

// The form a file's name, or else its first data line, says it is in.
FeatureForm featureFormOf(std::string_view fileName, std::string_view firstDataLine);

}  // namespace duplora
