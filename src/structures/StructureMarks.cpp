/*
 * Turns the contacts between a protein and a DNA duplex into marks on a sequence view, with a
 * written report, a table and a legend. readStructureContacts comes first: it reads the file,
 * picks the model, finds the duplex and collects the contacts. The result then goes to
 * duplexStretch, when the duplex itself supplies the sequence, or to placeStructureMarks, which
 * finds the duplex in the window's bases unless its place is known already. From that placement,
 * cellOf works out the position, strand, row and symbol of each contact, and the marks, counts and
 * table are all built from those cells.
 */
#include "structures/StructureMarks.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "core/Bases.h"
#include "core/Error.h"
#include "core/MessageText.h"
#include "files/FileAccess.h"
#include "sequences/SequenceName.h"
#include "structures/AtomPlaces.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// The indices must belong to this same model; those from another model may name a different
// residue.
const StructureResidue& residueAt(const StructureModel& model, ResidueAt at) {
    return model.chains[at.chain].residues[at.residue];
}

// Whether the bases match, N in either matching any.
bool matchesAt(std::string_view window, std::size_t at, std::string_view bases) {
    // The caller must keep at + bases.size() within the window, as placeDuplex's loop does.
    for (std::size_t i = 0; i < bases.size(); ++i) {
        const char w = window[at + i], b = bases[i];
        if (w != b && w != 'N' && b != 'N')
            return false;
    }
    return true;
}

// Walks from the last base to the first, so GGAC becomes GTCC: the other strand, read in its own
// direction.
std::string reverseComplement(std::string_view bases) {
    std::string reversed;
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
        reversed += complementBase(*it);
    return reversed;
}

// Where a contact stands in the view.
struct ContactCell {
    // Stays 0, with the forward strand, for a residue that is in no column of the duplex.
    long position = 0;
    Strand strand = Strand::Forward;
    // The table's place: an atom place, or "unpaired" and "flipped-out" for the base atoms of
    // a base that pairs with none.
    std::string place;
    RowPlace row = RowPlace::BesideSequence;
    char symbol = ' ';
    // Whether the contact can be drawn. When false, the place and symbol mean nothing, and the
    // report files the contact under "other".
    bool known = false;
};

// Returns early with known still false in two cases: the residue is in no column, or its atom has
// no known place. In the second case the position and strand are already set, so the table can
// still show them.
ContactCell cellOf(const StructureContacts& contacts, const DuplexPlacement& placement,
                   ResidueAt residue, const std::string& atom, ContactKind kind) {
    ContactCell cell;
    const Duplex& duplex = contacts.duplex;
    const std::optional<int> column = duplex.columnOf(residue);
    if (!column)
        return cell;
    const int columns = static_cast<int>(duplex.columns.size());
    const bool onForwardChain = residue.chain == duplex.forwardChain;
    // Columns run along the forward chain, so a reversed placement counts them from the far end.
    // With 10 columns placed at 100, column 2 stands at 102, or at 107 when reversed.
    cell.position = placement.firstPosition + (placement.reversed ? columns - 1 - *column : *column);
    // The two conditions cancel out: the forward chain of a reversed duplex lies on the window's
    // reverse strand, and its partner chain on the forward one.
    cell.strand = onForwardChain != placement.reversed ? Strand::Forward : Strand::Reverse;
    const std::optional<DnaAtomPlace> place =
        dnaAtomPlace(residueAt(contacts.model(), residue).base(), atom);
    if (!place)
        return cell;
    cell.known = true;
    const bool hydrogenBond = kind == ContactKind::HydrogenBond;
    if (isBasePlace(*place)) {
        // Only base atoms are treated this way; the phosphate and sugar of an unpaired base keep
        // their usual backbone row. The symbol is ^ for either kind of contact, the same one that
        // placeStructureMarks gives every unpaired base.
        if (const UnpairedBase* unpaired = duplex.unpairedBase(residue)) {
            cell.place = unpaired->flippedOut ? "flipped-out" : "unpaired";
            cell.row = RowPlace::BesideSequence;
            cell.symbol = '^';
            return cell;
        }
        // Atoms of the pairing edge belong to neither groove, so they share the row beside the
        // sequence.
        cell.row = *place == DnaAtomPlace::MajorGroove   ? RowPlace::MajorGroove
                   : *place == DnaAtomPlace::MinorGroove ? RowPlace::MinorGroove
                                                         : RowPlace::BesideSequence;
        cell.symbol = hydrogenBond ? 'C' : 'c';
    } else {
        cell.row = RowPlace::Backbone;
        // A sugar contact gets t whatever its kind, while a phosphate contact has a capital for a
        // possible hydrogen bond.
        cell.symbol = *place == DnaAtomPlace::Sugar ? 't' : hydrogenBond ? 'S' : 's';
    }
    cell.place = std::string(dnaAtomPlaceName(*place));
    return cell;
}

std::string modelText(const StructureContacts& contacts) {
    const std::size_t models = contacts.structure.models.size();
    // A count above zero means that the contacts were pooled over the models, so no single model
    // is named.
    if (contacts.leastModels > 0)
        return "in at least " + std::to_string(contacts.leastModels) + " of " +
               counted(static_cast<long>(models), "model", "models");
    return "model " + std::to_string(contacts.model().number) +
           (models > 1 ? " of " + std::to_string(models) : "");
}

std::string proteinChainsText(const StructureContacts& contacts) {
    std::vector<std::string> chains = contacts.proteinChains;
    // With no chains named, those of the chosen model that hold protein are listed, to match what
    // the contact search takes.
    if (chains.empty())
        for (const StructureChain& chain : contacts.model().chains)
            for (const StructureResidue& residue : chain.residues)
                if (residue.kind == ResidueKind::Protein) {
                    // Leaving the loop at the first protein residue lists the chain once.
                    chains.push_back(chain.name);
                    break;
                }
    std::string text;
    for (const std::string& chain : chains)
        text += (text.empty() ? "" : ",") + chain;
    return text.empty() ? "none" : text;
}

std::string residueText(const StructureModel& model, ResidueAt at) {
    const StructureResidue& residue = residueAt(model, at);
    return model.chains[at.chain].name + " " + residue.name + " " + residue.numberText();
}

std::string distanceText(double distance) {
    char text[32];
    // Rounded for display only, as the kind was settled on the full value: an N to O pair at 3.504
    // Å prints as 3.50 and is still not a hydrogen bond.
    std::snprintf(text, sizeof text, "%.2f", distance);
    return text;
}

}  // namespace

// Failures from every step inside the try block leave as a ToolFailure that names the file. An
// Error means the file could not be read, a StructureFailure that its content or the request does
// not fit.
StructureContacts readStructureContacts(const StructureRequest& request) {
    const std::string where = "the structure " + quotedText(request.file);
    StructureContacts contacts;
    contacts.fileName = request.file;
    contacts.proteinChains = request.proteinChains;
    try {
        contacts.structure = readStructureFile(request.file);
        const std::vector<StructureModel>& models = contacts.structure.models;
        if (request.model) {
            // Models are chosen by their number in the file, which need not be their index plus
            // one.
            auto found = std::find_if(models.begin(), models.end(), [&](const StructureModel& m) {
                return m.number == *request.model;
            });
            if (found == models.end())
                throw StructureFailure{"it has no model " + std::to_string(*request.model) +
                                       " (it has " + counted(static_cast<long>(models.size()), "model", "models") +
                                       ", numbered " + std::to_string(models.front().number) + " to " +
                                       std::to_string(models.back().number) + ")"};
            // findContactsInModels takes its reference residues from the model at this index, so
            // it has to be the one the duplex is found in.
            contacts.modelIndex = static_cast<std::size_t>(found - models.begin());
        }
        // No contact could be in more models than there are, so such a request is refused rather
        // than answered with an empty list.
        if (request.leastModels && *request.leastModels > static_cast<long>(models.size()))
            throw StructureFailure{"--models-min " + std::to_string(*request.leastModels) +
                                   " asks for more models than its " +
                                   std::to_string(models.size())};
        contacts.duplex = findDuplex(contacts.model(), request.duplex);
        if (request.leastModels) {
            contacts.leastModels = *request.leastModels;
            contacts.contacts = findContactsInModels(contacts.structure, contacts.modelIndex,
                                                     contacts.duplex, request.proteinChains,
                                                     contacts.leastModels);
        } else {
            contacts.contacts =
                findContacts(contacts.model(), contacts.duplex, request.proteinChains);
        }
    } catch (const Error& error) {
        // This code gets an added explanation, since the system's own wording would not tell the
        // user that the gzip data is at fault.
        const bool damaged = error.code() == ErrorNumber::DeviceIoError;
        throw ToolFailure{"cannot read " + where,
                          (damaged ? "its compressed stream is damaged or cut short: " : "") +
                              fileFailureText(request.file, error)};
    } catch (const StructureFailure& failure) {
        throw ToolFailure{"cannot use " + where, failure.reason};
    }
    return contacts;
}

// Offers the duplex itself as a sequence, named after the structure and its forward chain, such as
// 1A1F_B.
DuplexStretch duplexStretch(const StructureContacts& contacts) {
    const StructureModel& model = contacts.model();
    const Duplex& duplex = contacts.duplex;
    DuplexStretch stretch;
    stretch.recordName = contacts.structure.name + "_" + model.chains[duplex.forwardChain].name;
    stretch.bases = duplex.forwardBases(model);
    for (int column = 0; column < static_cast<int>(duplex.columns.size()); ++column)
        if (const std::optional<ResidueAt>& forward = duplex.columns[column].forward) {
            // The first column that has a forward residue fixes the numbering. If column 0 is
            // empty and column 1 holds residue 5, the stretch starts at 4; from there each column
            // counts as one position.
            stretch.firstPosition = residueAt(model, *forward).number - column;
            break;
        }
    return stretch;
}

// Tries every offset of the window on both strands. Nothing found gives nullopt, which the caller
// can report; more than one place is an error, because the marks would have no single home. For a
// duplex GGAC and the window TTGTCCAA starting at 10, the reverse complement GTCC matches at
// offset 2, which gives position 12, reversed.
std::optional<DuplexPlacement> placeDuplex(const StructureContacts& contacts,
                                           std::string_view windowBases, long windowFirst) {
    const std::string bases = contacts.duplex.forwardBases(contacts.model());
    const std::string reversed = reverseComplement(bases);
    std::vector<DuplexPlacement> found;
    // A duplex longer than the window has no place in it and ends up as nullopt.
    if (bases.size() <= windowBases.size())
        for (std::size_t at = 0; at + bases.size() <= windowBases.size(); ++at) {
            // Both strands are tested at each offset, and a match on both, as with GAATTC, is
            // recorded once: as forward, and marked self-complementary. Two entries would wrongly
            // count as two places.
            const bool forward = matchesAt(windowBases, at, bases);
            const bool reverse = matchesAt(windowBases, at, reversed);
            if (forward || reverse)
                found.push_back({windowFirst + static_cast<long>(at), !forward, forward && reverse});
        }
    if (found.empty())
        return std::nullopt;
    if (found.size() > 1) {
        std::string places;
        for (const DuplexPlacement& place : found)
            places += (places.empty() ? "" : ", ") + positionText(place.firstPosition) +
                      (place.reversed ? " (reverse strand)" : " (forward strand)");
        throw ToolFailure{"cannot place the structure " + quotedText(contacts.fileName),
                          "its duplex " + bases + " lies in " + std::to_string(found.size()) +
                              " places of the window: " + places +
                              "; choose a window that holds it once"};
    }
    return found.front();
}

// Works in a fixed order: place the duplex, collect one symbol per cell, hand the cells to rows,
// and only then write the lines that quote the resulting counts. A placement passed in known is
// used as it is, without a search.
StructureReport placeStructureMarks(const StructureContacts& contacts, std::string_view windowBases,
                                    const MarksWindow& window,
                                    const std::optional<DuplexPlacement>& known, MarkedRows& rows) {
    StructureReport report;
    const StructureModel& model = contacts.model();
    const Duplex& duplex = contacts.duplex;
    const std::string name = quotedText(contacts.fileName);
    const std::string chains = model.chains[duplex.forwardChain].name + "/" +
                               model.chains[duplex.reverseChain].name;
    report.comment = contacts.structure.name + " DNA " + chains + ", protein " +
                     proteinChainsText(contacts) + ", " + modelText(contacts);
    report.placement = known ? known : placeDuplex(contacts, windowBases, window.firstPosition);
    const std::string bases = duplex.forwardBases(model);
    std::string head = name + " (structure " + escapedText(contacts.structure.name) + ", " +
                       modelText(contacts) + "): DNA chains " + escapedText(chains) + ", " +
                       counted(duplex.pairCount, "pair", "pairs") + " in " +
                       counted(static_cast<long>(duplex.columns.size()), "column", "columns");
    // Without a placement there are no positions to mark, so the report ends here with this one
    // line and no table or legend.
    if (!report.placement) {
        report.lines.push_back(head + "; its bases " + bases +
                               " lie nowhere in the window, on either strand");
        return report;
    }
    const DuplexPlacement& placement = *report.placement;
    // The last position is included: 10 columns placed at 100 span 100 to 109.
    const long last = placement.firstPosition + static_cast<long>(duplex.columns.size()) - 1;
    head += ", at " + positionText(placement.firstPosition) + "-" + positionText(last) + " with " +
            escapedText(model.chains[duplex.forwardChain].name) + " on the " +
            (placement.reversed ? "reverse" : "forward") + " strand";
    if (placement.selfComplementary)
        head += " (the duplex reads the same on both strands; --forward chooses the chain)";
    report.lines.push_back(head);

    // The strongest symbol of each cell, by the rows' precedence.
    std::map<std::tuple<long, int, int>, char> cells;
    const auto mark = [&cells](long position, Strand strand, RowPlace row, char symbol) {
        // A cell seen for the first time starts as the zero character, meaning no symbol yet.
        // After that the symbol that stands earlier in kSymbolPrecedence wins, so the result does
        // not depend on the order of the contacts.
        char& kept = cells[{position, strand == Strand::Forward ? 0 : 1, static_cast<int>(row)}];
        if (kept == 0 || kSymbolPrecedence.find(symbol) < kSymbolPrecedence.find(kept))
            kept = symbol;
    };
    const int columns = static_cast<int>(duplex.columns.size());
    // Every unpaired base is marked, whether or not the protein touches it. Position and strand
    // follow the same rule as in cellOf; if the two differed, a contact and its base would land in
    // different cells.
    for (const UnpairedBase& base : duplex.unpaired) {
        const bool onForward = base.residue.chain == duplex.forwardChain;
        mark(placement.firstPosition + (placement.reversed ? columns - 1 - base.column : base.column),
             onForward != placement.reversed ? Strand::Forward : Strand::Reverse,
             RowPlace::BesideSequence, '^');
    }

    struct Row {
        ContactCell cell;
        // Points into contacts.contacts, which must stay in place until the table has been
        // written.
        const AtomContact* contact;
    };
    std::vector<Row> table;
    std::map<std::string, long> byPlace;
    long hydrogenBonds = 0;
    struct ResidueCount {
        long contacts = 0;
        long hydrogenBonds = 0;
    };
    std::map<std::tuple<std::string, int, char, std::string>, ResidueCount> byResidue;
    for (const AtomContact& contact : contacts.contacts) {
        const ContactCell cell = cellOf(contacts, placement, contact.dna, contact.dnaAtom, contact.kind);
        // Contacts that cannot be drawn are still counted here and listed in the table; they only
        // get no mark.
        const std::string place = cell.known ? cell.place : "other";
        table.push_back({cell, &contact});
        ++byPlace[place];
        const bool hydrogenBond = contact.kind == ContactKind::HydrogenBond;
        hydrogenBonds += hydrogenBond;
        ResidueCount& residue = byResidue[{contact.proteinChain, contact.proteinNumber,
                                           contact.proteinInsertion, contact.proteinResidue}];
        ++residue.contacts;
        residue.hydrogenBonds += hydrogenBond;
        if (cell.known)
            mark(cell.position, cell.strand, cell.row, cell.symbol);
    }
    // Each cell becomes a stretch of a single position on one strand. The map's order hands them
    // over by position, then forward before reverse, then by row.
    for (const auto& [where, symbol] : cells) {
        const auto [position, strand, row] = where;
        MarkedStretch stretch;
        stretch.sequenceName = window.sequenceName;
        stretch.firstPosition = stretch.lastPosition = position;
        stretch.strands = strand == 0 ? MarkStrands::Forward : MarkStrands::Reverse;
        stretch.place = static_cast<RowPlace>(row);
        stretch.symbol = symbol;
        rows.place(stretch, report.count);
        ++report.count.linesRead;
    }

    // Sets both the wording and the order of the counts, which the map alone would give
    // alphabetically. The first words must equal the places that cellOf assigns, since a place
    // absent from this list would drop out of the text. With 12 contacts in the major groove and
    // 20 on phosphates it reads "12 major groove, 20 phosphate".
    constexpr std::pair<std::string_view, std::string_view> kPlaceWords[] = {
        {"major", "major groove"}, {"minor", "minor groove"}, {"pairing-edge", "pairing edge"},
        {"phosphate", "phosphate"}, {"sugar", "sugar"},       {"unpaired", "unpaired base"},
        {"flipped-out", "flipped-out base"}, {"other", "other atoms"}};
    std::string places;
    for (const auto& [place, words] : kPlaceWords)
        if (auto found = byPlace.find(std::string(place)); found != byPlace.end())
            places += (places.empty() ? "" : ", ") + std::to_string(found->second) + " " +
                      std::string(words);
    report.contactsText =
        counted(static_cast<long>(contacts.contacts.size()), "contact", "contacts") +
        " of protein chain " + escapedText(proteinChainsText(contacts)) + ", " +
        std::to_string(hydrogenBonds) + " of them possible hydrogen bonds" +
        (places.empty() ? "" : ": " + places);
    // Reads the counts that rows.place has filled in, so it must come after the loop over the
    // cells.
    report.lines.push_back(
        report.contactsText + "; " + counted(report.count.marksPlaced, "mark", "marks") + " placed, " +
        std::to_string(report.count.outsideWindow) + " outside the window, " +
        std::to_string(report.count.inConflict) + " in conflict");
    std::string unpaired, flipped;
    // One pass fills both lists, and each looks at its own text to decide whether a comma is due.
    for (const UnpairedBase& base : duplex.unpaired)
        (base.flippedOut ? flipped : unpaired) +=
            (((base.flippedOut ? flipped : unpaired).empty()) ? "" : ", ") +
            escapedText(residueText(model, base.residue));
    if (!flipped.empty())
        report.lines.push_back("flipped out of the helix: " + flipped);
    if (!unpaired.empty())
        report.lines.push_back("unpaired: " + unpaired);
    if (!byResidue.empty()) {
        std::string residues;
        // Runs by chain, then number, then insertion code. An entry such as "A ARG 18 3 (1
        // hydrogen bond)" means residue 18 with 3 contacts, one of them a possible hydrogen bond.
        for (const auto& [residue, count] : byResidue) {
            const auto& [chain, number, insertion, residueName] = residue;
            residues += (residues.empty() ? "" : ", ") + escapedText(chain + " " + residueName) +
                        " " + std::to_string(number) + (insertion == ' ' ? "" : std::string(1, insertion)) +
                        " " + std::to_string(count.contacts);
            if (count.hydrogenBonds > 0)
                residues += " (" + counted(count.hydrogenBonds, "hydrogen bond", "hydrogen bonds") + ")";
        }
        report.lines.push_back("contacts by residue: " + residues);
    }

    // Orders the rows along the window rather than along the protein. Rows equal in all these
    // fields keep the order of the contacts, and those in no column sort by position 0.
    std::stable_sort(table.begin(), table.end(), [](const Row& a, const Row& b) {
        const AtomContact& p = *a.contact;
        const AtomContact& q = *b.contact;
        return std::tie(a.cell.position, a.cell.strand, p.dnaAtom, p.proteinChain, p.proteinNumber,
                        p.proteinInsertion, p.proteinAtom) <
               std::tie(b.cell.position, b.cell.strand, q.dnaAtom, q.proteinChain, q.proteinNumber,
                        q.proteinInsertion, q.proteinAtom);
    });
    // The first number and atom columns are the protein's, the second ones the DNA's. The loop
    // below must write its 14 fields in this same order.
    report.table =
        "protein_chain\tresidue\tnumber\tatom\tdna_chain\tbase\tnumber\tatom\tposition\tstrand\t"
        "place\tdistance\tkind\tmodels\n";
    for (const Row& row : table) {
        const AtomContact& contact = *row.contact;
        const StructureResidue& dna = residueAt(model, contact.dna);
        report.table += contact.proteinChain + "\t" + contact.proteinResidue + "\t" +
                        std::to_string(contact.proteinNumber) +
                        (contact.proteinInsertion == ' ' ? "" : std::string(1, contact.proteinInsertion)) +
                        "\t" + contact.proteinAtom + "\t" + model.chains[contact.dna.chain].name +
                        "\t" + dna.name + "\t" + dna.numberText() + "\t" + contact.dnaAtom + "\t" +
                        std::to_string(row.cell.position) + "\t" +
                        (row.cell.strand == Strand::Forward ? "+" : "-") + "\t" +
                        (row.cell.known ? row.cell.place : "other") + "\t" +
                        distanceText(contact.distance) + "\t" +
                        (contact.kind == ContactKind::HydrogenBond ? "hydrogen-bond" : "contact") +
                        "\t" + std::to_string(contact.models) + "\n";
    }

    constexpr std::pair<char, std::string_view> kMeanings[] = {
        {'C', "possible hydrogen bond to a base"}, {'c', "other contact with a base"},
        {'S', "possible hydrogen bond to a phosphate"}, {'s', "other contact with a phosphate"},
        {'t', "contact with a sugar"}, {'^', "base paired with none"}};
    // Explains only symbols that some cell ended up with, each once and in the order of kMeanings.
    // A symbol that lost every one of its cells to a stronger one is left out, while one whose
    // marks fell outside the window is still explained.
    for (const auto& [code, meaning] : kMeanings)
        for (const auto& [where, symbol] : cells)
            if (symbol == code) {
                report.legend.push_back({code, std::string(meaning)});
                break;
            }
    return report;
}

}  // namespace duplora
