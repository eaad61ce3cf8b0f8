"""Protein-DNA contacts of a structure file computed with Biopython, for checking
duplora-build --structure against an independent reading of the same file.

usage: contacts_oracle.py FILE [--model N | --models-min K]

Prints the Watson-Crick pairs of the model ("pair CHAIN NUMBER CHAIN NUMBER"), then every
contact of a protein heavy atom within 3.9 A of a heavy atom of the two DNA chains that pair
most ("contact PCHAIN PNUMBER PATOM DCHAIN DNUMBER DATOM DISTANCE KIND MODELS").
"""
import gzip
import io
import sys
import warnings

import numpy
from Bio.PDB import MMCIFParser, NeighborSearch, PDBParser
from Bio.PDB.Polypeptide import is_aa

OLD_RESIDUES = {"A": "DA", "C": "DC", "G": "DG", "T": "DT"}
OLD_ATOMS = {"O1P": "OP1", "O2P": "OP2", "O3P": "OP3", "C5M": "C7"}


def atom_name(atom):
    name = atom.get_id().replace("*", "'")
    return OLD_ATOMS.get(name, name)


def first_conformation(atom):
    # Biopython keeps the most occupied alternative; the first in the file is wanted.
    if atom.is_disordered():
        return min(atom.disordered_get_list(), key=lambda a: a.get_serial_number())
    return atom


def first_residue(residue):
    if residue.is_disordered() == 2:
        children = residue.disordered_get_list()
        return min(children, key=lambda r: min(a.get_serial_number() for a in r.get_unpacked_list()))
    return residue


def heavy_atoms(residue):
    atoms = {}
    for atom in residue:
        atom = first_conformation(atom)
        if atom.element in ("H", "D"):
            continue
        atoms[atom_name(atom)] = atom
    return atoms


def read(path):
    warnings.simplefilter("ignore")
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as handle:
        text = handle.read()
    parser = MMCIFParser(QUIET=True) if text.lstrip().startswith("data_") else PDBParser(QUIET=True)
    return parser.get_structure("s", io.StringIO(text))


def residues_of(model):
    """(chain, number text, kind, name, atoms) for every residue of the model."""
    out = []
    for chain in model:
        for residue in chain:
            residue = first_residue(residue)
            name = residue.get_resname().strip()
            name = OLD_RESIDUES.get(name, name)
            atoms = heavy_atoms(residue)
            hetero, number, insertion = residue.get_id()
            text = str(number) + (insertion.strip())
            if name in ("DA", "DC", "DG", "DT") and "O2'" not in atoms:
                kind = "dna"
            elif hetero != "W" and is_aa(residue, standard=False) and name != "HOH":
                kind = "protein"
            else:
                kind = "other"
            out.append((chain.get_id(), text, kind, name, atoms))
    return out


def distance(a, b):
    return float(numpy.linalg.norm(a.coord.astype(numpy.float64) - b.coord.astype(numpy.float64)))


def pairs_of(residues):
    purines = [r for r in residues if r[2] == "dna" and r[3] in ("DA", "DG")]
    pyrimidines = [r for r in residues if r[2] == "dna" and r[3] in ("DC", "DT")]
    partner = {"DA": "DT", "DG": "DC"}
    candidates = []
    for p in purines:
        for q in pyrimidines:
            if p[0] == q[0] or partner[p[3]] != q[3]:
                continue
            if "N1" not in p[4] or "N3" not in q[4] or "C1'" not in p[4] or "C1'" not in q[4]:
                continue
            d = distance(p[4]["N1"], q[4]["N3"])
            c1 = distance(p[4]["C1'"], q[4]["C1'"])
            if d <= 3.6 and 10 <= c1 <= 12.5:
                candidates.append((d, (p[0], p[1]), (q[0], q[1])))
    candidates.sort(key=lambda c: c[0])
    taken, pairs = set(), []
    for d, p, q in candidates:
        if p in taken or q in taken:
            continue
        taken.update((p, q))
        pairs.append((p, q))
    return pairs


def contacts_of(residues, chains):
    dna = [(r, name, atom) for r in residues if r[2] == "dna" and r[0] in chains
           for name, atom in r[4].items()]
    by_atom = {id(atom): (r, name) for r, name, atom in dna}
    search = NeighborSearch([atom for _, _, atom in dna])
    found = {}
    for r in residues:
        if r[2] != "protein":
            continue
        for name, atom in r[4].items():
            for other in search.search(atom.coord, 3.9 + 0.01):
                d = distance(atom, other)
                if d > 3.9:
                    continue
                dr, dname = by_atom[id(other)]
                bond = (atom.element in ("N", "O") and other.element in ("N", "O") and d <= 3.5)
                found[(r[0], r[1], name, dr[0], dr[1], dname)] = (d, bond)
    return found


def computed(path, model=None, least=0):
    """The chosen model's residues and Watson-Crick pairs, and the contacts with the DNA
    chains that pair most: {(PCHAIN, PNUMBER, PATOM, DCHAIN, DNUMBER, DATOM): (DISTANCE,
    HYDROGEN_BOND, MODELS)}, the shortest distance over the models that have the contact, and
    only the contacts of at least LEAST models when LEAST is given."""
    structure = read(path)
    models = list(structure)
    chosen = 0 if model is None else [m.serial_num for m in models].index(model)
    residues = residues_of(models[chosen])
    pairs = pairs_of(residues)
    counts = {}
    for p, q in pairs:
        key = tuple(sorted((p[0], q[0])))
        counts[key] = counts.get(key, 0) + 1
    chains = max(counts, key=lambda k: counts[k])
    runs = [residues] if not least else [residues_of(m) for m in models]
    merged = {}
    for run in runs:
        for key, (d, bond) in contacts_of(run, chains).items():
            if key in merged:
                best, best_bond, count = merged[key]
                merged[key] = (min(best, d), best_bond if best <= d else bond, count + 1)
            else:
                merged[key] = (d, bond, 1)
    contacts = {key: value for key, value in merged.items() if value[2] >= max(least, 1)}
    return residues, pairs, contacts


def main():
    path = sys.argv[1]
    model, least = None, 0
    if len(sys.argv) > 3 and sys.argv[2] == "--model":
        model = int(sys.argv[3])
    if len(sys.argv) > 3 and sys.argv[2] == "--models-min":
        least = int(sys.argv[3])
    _, pairs, contacts = computed(path, model, least)
    for p, q in pairs:
        print("pair", p[0], p[1], q[0], q[1])
    for key, (d, bond, count) in sorted(contacts.items()):
        print("contact", *key, "%.4f" % d, "hydrogen-bond" if bond else "contact", count)


if __name__ == "__main__":
    main()
