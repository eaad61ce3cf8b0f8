#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "marks/MarkedRows.h"
#include "marks/MarksFile.h"
#include "structures/StructureContacts.h"
#include "structures/StructureFile.h"

namespace duplora {

// What --structure and the options about it ask for.
struct StructureRequest {
    std::string file;
    // --model N: the model by its number in the file (default the first).
    std::optional<int> model;
    // --models-min K: contacts in at least K of the models.
    std::optional<int> leastModels;
    DuplexChoice duplex;
    // --protein CHAIN...: only these chains' contacts.
    std::vector<std::string> proteinChains;
    // --contacts-out: the table of contacts, a file or "-" for standard output.
    std::optional<std::string> contactsOut;
};

// A structure read once for a run: its duplex and the protein's contacts with it.
struct StructureContacts {
    std::string fileName;
    MolecularStructure structure;
    // The model the duplex and the contacts come from.
    std::size_t modelIndex = 0;
    Duplex duplex;
    std::vector<AtomContact> contacts;
    // With --models-min, K; else 0.
    int leastModels = 0;
    std::vector<std::string> proteinChains;

    const StructureModel& model() const { return structure.models[modelIndex]; }
};

// Reads the structure, finds its duplex and the contacts. ToolFailure naming the file when it
// cannot be read or used, or when --model or --models-min asks for models it lacks.
StructureContacts readStructureContacts(const StructureRequest& request);

// The duplex's own forward strand as a stretch of its own: the bases of its columns, numbered
// by the author numbering of the forward chain (the first column's number, counted back from
// the first residue the chain has when the column is the other strand's overhang), and the
// name of the structure and its chain.
struct DuplexStretch {
    std::string recordName;
    std::string bases;
    long firstPosition = 1;
};
DuplexStretch duplexStretch(const StructureContacts& contacts);

// Where the duplex lies on a window: the reference position of its first column and whether
// its forward chain lies on the window's reverse strand.
struct DuplexPlacement {
    long firstPosition = 1;
    bool reversed = false;
    // The duplex reads the same on both strands; its forward chain was taken as the window's
    // forward strand.
    bool selfComplementary = false;
};

// Looks for the duplex's bases, and for their reverse complement, in the window's forward
// bases (N in either matches any base). Nothing when it lies nowhere there; ToolFailure when
// it lies in more than one place.
std::optional<DuplexPlacement> placeDuplex(const StructureContacts& contacts,
                                           std::string_view windowBases, long windowFirst);

// What the structure gave one window.
struct StructureReport {
    std::optional<DuplexPlacement> placement;
    MarksCount count;
    // Summary lines, and the table of contacts (empty when the duplex is not on the window).
    // The second line is the contacts by place (contactsText) and then the marks placed.
    std::vector<std::string> lines;
    std::string contactsText;
    std::string table;
    // What the comment line says of it: the structure, its chains and model.
    std::string comment;
    // The kinds of marks placed, for the legend: a symbol code and what it means.
    std::vector<std::pair<char, std::string>> legend;
};

// Places the contacts on the window, at the placement given or, without one, where
// placeDuplex finds the duplex on the window's bases: each base contact by its atom's place
// and strand, a closed circle for a possible hydrogen bond and an open one for any other;
// on the backbone, a closed square for a hydrogen bond to a phosphate, an open one for another
// contact with it, an open triangle for a contact with a sugar; a caret beside each unpaired
// or flipped-out base, whose base atoms' contacts it stands for. When the duplex is not on
// the window, nothing is placed and the report says so.
StructureReport placeStructureMarks(const StructureContacts& contacts, std::string_view windowBases,
                                    const MarksWindow& window,
                                    const std::optional<DuplexPlacement>& known, MarkedRows& rows);

}  // namespace duplora
