// Feeds arbitrary bytes to the structure road as one file: PDB or mmCIF by their content,
// then the duplex's pairing, the contacts with it in every model and their marks on the
// duplex's own window and on a window of other bases, so that gemmi's readers, odd names,
// missing atoms, strands of any shape and the search all meet odd input. A structure this
// program cannot use is refused with StructureFailure; anything else escaping is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "marks/MarkedRows.h"
#include "structures/StructureContacts.h"
#include "structures/StructureFile.h"
#include "structures/StructureMarks.h"
#include "tools/ToolCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duplora;
    StructureContacts contacts;
    contacts.fileName = "fuzz.pdb";
    try {
        contacts.structure =
            parseStructure(std::string(reinterpret_cast<const char*>(data), size), "fuzz.pdb");
        contacts.duplex = findDuplex(contacts.model(), {});
        contacts.contacts = findContactsInModels(contacts.structure, 0, contacts.duplex, {}, 1);
    } catch (const StructureFailure&) {
        return 0;
    }
    const DuplexStretch stretch = duplexStretch(contacts);
    MarksWindow own{stretch.recordName, stretch.firstPosition,
                    static_cast<int>(std::min<std::size_t>(stretch.bases.size(), 80)), {}};
    MarkedRows rows(own.firstPosition, own.length);
    placeStructureMarks(contacts, stretch.bases.substr(0, 80), own,
                        DuplexPlacement{stretch.firstPosition, false, false}, rows);
    const std::string other = "ACGTTGCAAGCTTGCAACGTNNNNACGTACGTTTTTAAAAACCCCCGGGGGACGTACGT";
    MarksWindow window{"chr1", 1, static_cast<int>(other.size()), {}};
    MarkedRows otherRows(window.firstPosition, window.length);
    try {
        placeStructureMarks(contacts, other, window, std::nullopt, otherRows);
    } catch (const ToolFailure&) {
    }
    return 0;
}
