#include "structures/StructureFile.h"

// gemmi 0.5.7's mmCIF document declares vectors of a type it completes later, which clang
// refuses under C++20's constexpr containers: under clang this file, the only one that reads
// with gemmi, is compiled as C++17 (see CMakeLists.txt), so it uses nothing newer.
#include <cmath>
#include <exception>
#include <filesystem>
#include <new>
#include <set>
#include <unordered_set>

#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/pdb.hpp>
#include <gemmi/resinfo.hpp>

#include "core/MessageText.h"

namespace duplora {
namespace {

// Residue names of older files and programs, read as the current ones.
struct NameChange {
    std::string_view old;
    std::string_view current;
};
constexpr NameChange kResidueNames[] = {
    {"A", "DA"},   {"C", "DC"},   {"G", "DG"},   {"T", "DT"},   {"+A", "DA"},
    {"+C", "DC"},  {"+G", "DG"},  {"+T", "DT"},  {"ADE", "DA"}, {"CYT", "DC"},
    {"GUA", "DG"}, {"THY", "DT"}, {"DA5", "DA"}, {"DA3", "DA"}, {"DC5", "DC"},
    {"DC3", "DC"}, {"DG5", "DG"}, {"DG3", "DG"}, {"DT5", "DT"}, {"DT3", "DT"},
};
constexpr NameChange kAtomNames[] = {
    {"O1P", "OP1"}, {"O2P", "OP2"}, {"O3P", "OP3"}, {"C5M", "C7"}, {"C5A", "C7"},
};

constexpr std::string_view kDnaNames[] = {"DA", "DC", "DG", "DT"};

// Names from a file stand in messages and tables: anything but the printable ASCII
// characters is a "?", so that no name can hold a tab or steer a terminal.
std::string plainName(std::string_view name) {
    std::string plain;
    for (char c : name)
        plain += (c > ' ' && c < 127) ? c : '?';
    return plain;
}

std::string currentResidueName(const std::string& name) {
    for (const NameChange& change : kResidueNames)
        if (name == change.old)
            return std::string(change.current);
    return name;
}

std::string currentAtomName(std::string name) {
    for (char& c : name)
        if (c == '*')
            c = '\'';
    for (const NameChange& change : kAtomNames)
        if (name == change.old)
            return std::string(change.current);
    return name;
}

bool isDnaName(std::string_view name) {
    for (std::string_view dna : kDnaNames)
        if (name == dna)
            return true;
    return false;
}

ResidueKind kindOf(const std::string& name, bool hasRibose) {
    if (isDnaName(name))
        return hasRibose ? ResidueKind::Other : ResidueKind::Dna;
    const gemmi::ResidueInfo info = gemmi::find_tabulated_residue(name);
    if (info.is_water())
        return ResidueKind::Water;
    if (info.is_amino_acid())
        return ResidueKind::Protein;
    return ResidueKind::Other;
}

bool isHydrogen(const gemmi::Atom& atom) {
    return atom.element == gemmi::El::H || atom.element == gemmi::El::D;
}

bool looksLikeMmcif(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (c == '#') {
            at = bytes.find('\n', at);
            if (at == std::string::npos)
                return false;
        } else {
            return bytes.compare(at, 5, "data_") == 0;
        }
    }
    return false;
}

std::string fileStem(const std::string& name) {
    std::string stem = std::filesystem::path(name).filename().string();
    for (std::string_view ending : {".gz", ".pdb", ".ent", ".cif", ".mmcif"})
        if (stem.size() > ending.size() &&
            stem.compare(stem.size() - ending.size(), ending.size(), ending) == 0)
            stem.resize(stem.size() - ending.size());
    // pdb1abc.ent, as the archive names its files, is the entry 1ABC.
    if (stem.size() == 7 && stem.compare(0, 3, "pdb") == 0) {
        stem = stem.substr(3);
        for (char& c : stem)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    return stem;
}

// The whole numbers of an mmCIF atom list that gemmi reads as int: a value past nine digits
// is no atom's, residue's or model's number, and gemmi's reading would overflow.
constexpr const char* kAtomSiteNumbers[] = {
    "_atom_site.id", "_atom_site.label_seq_id", "_atom_site.auth_seq_id",
    "_atom_site.pdbx_PDB_model_num", "_atom_site.pdbx_formal_charge"};
constexpr std::size_t kMostDigits = 9;

void checkAtomSiteNumbers(gemmi::cif::Document& document) {
    for (gemmi::cif::Block& block : document.blocks)
        for (const char* tag : kAtomSiteNumbers) {
            gemmi::cif::Column column = block.find_values(tag);
            for (const std::string& value : column) {
                std::size_t digits = 0;
                for (std::size_t at = value.empty() || (value[0] != '-' && value[0] != '+') ? 0 : 1;
                     at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
                    ++digits;
                if (digits > kMostDigits)
                    throw StructureFailure{std::string("its ") + tag + " " +
                                           quotedText(value.substr(0, 40)) +
                                           " is larger than any structure's numbers"};
            }
        }
}

// gemmi reads a PDB record's columns where the format puts them, past the end of a shorter
// line (a LINK record's distance, say): every line is given to it padded with spaces to the
// format's 80 columns, which read as blank fields, and without a carriage return.
constexpr std::size_t kPdbColumns = 80;

std::string paddedPdbLines(const std::string& bytes) {
    std::string padded;
    padded.reserve(bytes.size() + bytes.size() / 8 + kPdbColumns);
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t end = bytes.find('\n', from);
        if (end == std::string::npos)
            end = bytes.size();
        std::size_t last = end;
        if (last > from && bytes[last - 1] == '\r')
            --last;
        padded.append(bytes, from, last - from);
        if (last - from < kPdbColumns)
            padded.append(kPdbColumns - (last - from), ' ');
        padded += '\n';
        from = end + 1;
    }
    return padded;
}

StructureResidue residueOf(const gemmi::Residue& residue, std::size_t& atoms) {
    StructureResidue made;
    made.name = plainName(currentResidueName(residue.name));
    made.number = residue.seqid.num.has_value() ? *residue.seqid.num : 0;
    made.insertion = residue.seqid.icode > ' ' && residue.seqid.icode < 127 ? residue.seqid.icode : ' ';
    bool ribose = false;
    made.atoms.reserve(residue.atoms.size());
    // Of the atoms of one name (the alternative conformations of an atom), the first.
    std::unordered_set<std::string> names;
    const bool manyAtoms = residue.atoms.size() > 32;
    const auto taken = [&](const std::string& name) {
        if (manyAtoms)
            return !names.insert(name).second;
        for (const StructureAtom& earlier : made.atoms)
            if (earlier.name == name)
                return true;
        return false;
    };
    for (const gemmi::Atom& atom : residue.atoms) {
        if (isHydrogen(atom))
            continue;
        const gemmi::Position& at = atom.pos;
        for (double value : {at.x, at.y, at.z})
            if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate)
                throw StructureFailure{"the atom " + quotedText(atom.name) + " of residue " +
                                       quotedText(residue.name) + " " +
                                       std::to_string(made.number) +
                                       " has a coordinate that is no place in a molecule"};
        StructureAtom kept{plainName(currentAtomName(atom.name)), atom.element.name(), at.x, at.y,
                           at.z};
        if (taken(kept.name))
            continue;
        ribose = ribose || kept.name == "O2'";
        made.atoms.push_back(std::move(kept));
        if (++atoms > kMaxStructureAtoms)
            throw StructureFailure{"it holds more than 20,000,000 atoms, more than any structure"};
    }
    made.kind = kindOf(made.name, ribose);
    return made;
}

}  // namespace

MolecularStructure parseStructure(std::string bytes, const std::string& name) {
    gemmi::Structure read;
    try {
        if (looksLikeMmcif(bytes)) {
            gemmi::cif::Document document = gemmi::cif::read_memory(bytes.data(), bytes.size(), "file");
            checkAtomSiteNumbers(document);
            read = gemmi::make_structure(document);
        } else {
            const std::string padded = paddedPdbLines(bytes);
            read = gemmi::read_pdb_from_memory(padded.data(), padded.size(), "file");
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const StructureFailure&) {
        throw;
    } catch (const std::exception& failure) {
        std::string why = failure.what();
        if (why.size() > 200)
            why = why.substr(0, 200) + "...";
        throw StructureFailure{"it is neither a PDB nor an mmCIF structure that can be read (" +
                               escapedText(why) + ")"};
    }
    MolecularStructure structure;
    auto entry = read.info.find("_entry.id");
    structure.name = plainName(entry != read.info.end() && !entry->second.empty()
                                   ? entry->second
                                   : fileStem(name));
    std::size_t atoms = 0;
    for (const gemmi::Model& model : read.models) {
        StructureModel made;
        try {
            made.number = std::stoi(model.name);
        } catch (const std::exception&) {
            made.number = static_cast<int>(structure.models.size()) + 1;
        }
        for (const gemmi::Chain& chain : model.chains) {
            const std::string chainName = chain.name.empty() ? "_" : plainName(chain.name);
            StructureChain* into = nullptr;
            for (StructureChain& existing : made.chains)
                if (existing.name == chainName)
                    into = &existing;
            if (!into) {
                made.chains.push_back({chainName, {}});
                into = &made.chains.back();
            }
            into->residues.reserve(into->residues.size() + chain.residues.size());
            // Of the residues of one number (the alternatives of a residue), the first.
            std::set<std::pair<int, char>> numbers;
            for (const gemmi::Residue& residue : chain.residues) {
                const int number = residue.seqid.num.has_value() ? *residue.seqid.num : 0;
                if (numbers.insert({number, residue.seqid.icode}).second)
                    into->residues.push_back(residueOf(residue, atoms));
            }
        }
        structure.models.push_back(std::move(made));
    }
    if (atoms == 0)
        throw StructureFailure{"it holds no atoms"};
    return structure;
}

}  // namespace duplora
