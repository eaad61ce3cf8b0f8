/*
 * Loads a structure file into memory and answers small lookups on the parsed result. The bytes are
 * read whole, through a decompressing source when they start like gzip, and are then handed to
 * parseStructure. The lookups scan in order and return the first match, or null when there is
 * none.
 */
#include "structures/StructureFile.h"

#include <memory>

#include "files/FileAccess.h"
#include "files/TextLineReader.h"
#include "sequences/CompressedByteSource.h"

namespace duplora {
namespace {

// The bytes of the file, decompressed when it is gzip, at most kMaxStructureBytes of them.
std::string fileBytes(const std::string& name) {
    InputFile file(name, NameForm::System);
    std::unique_ptr<ByteSource> compressed;
    std::unique_ptr<ByteSource> plain;
    ByteSource* source = nullptr;
    if (startsLikeGzip(file)) {
        compressed = std::make_unique<CompressedByteSource>(name);
        source = compressed.get();
    } else {
        // The gzip test has read from the file, so plain reading must start over.
        file.rewind();
        plain = std::make_unique<FileByteSource>(file);
        source = plain.get();
    }
    std::string bytes;
    std::string chunk(1 << 20, '\0');
    while (std::size_t got = source->read(chunk.data(), chunk.size())) {
        // Checked on the decompressed size before appending, so a small gzip file cannot grow past
        // the limit; exactly 1 GiB still passes.
        if (bytes.size() + got > kMaxStructureBytes)
            throw StructureFailure{"it holds more than 1 GiB, more than any structure"};
        bytes.append(chunk.data(), got);
    }
    return bytes;
}

}  // namespace

const StructureAtom* StructureResidue::atom(std::string_view atomName) const {
    for (const StructureAtom& candidate : atoms)
        if (candidate.name == atomName)
            return &candidate;
    return nullptr;
}

std::string StructureResidue::numberText() const {
    std::string text = std::to_string(number);
    if (insertion != ' ')
        text += insertion;
    return text;
}

char StructureResidue::base() const {
    if (kind != ResidueKind::Dna)
        return 'N';
    // DNA residues are named DA, DC, DG or DT, so the second letter is the base.
    return name[1];
}

const StructureChain* StructureModel::chain(std::string_view chainName) const {
    for (const StructureChain& candidate : chains)
        if (candidate.name == chainName)
            return &candidate;
    return nullptr;
}

MolecularStructure readStructureFile(const std::string& name) {
    return parseStructure(fileBytes(name), name);
}

}  // namespace duplora
