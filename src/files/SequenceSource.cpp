#include "files/SequenceSource.h"

#include "files/FileAccess.h"
#include "files/SequenceImport.h"
#include "files/TextLineReader.h"

namespace duplora {

// GCG files only, read by the import's own rules: the header up to the divider line, then
// the bases of every later line.
SequenceRecord readSequenceRecord(const std::string& name) {
    InputFile file(name);
    FileByteSource source(file);
    TextLineReader reader(source);
    SequenceRecord record;
    record.nameLine = skipHeader(reader);
    record.bases = readSequenceLines(reader);
    return record;
}

std::string sequenceFilePath(const std::string& name) {
    return name;
}

}  // namespace duplora
