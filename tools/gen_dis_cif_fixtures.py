"""Bond distances of rutile TiO2 up to 3 A from cctbx's pair table; writes
refinement/tests/data/scene/rutile_bonds_cctbx.txt, and checks that the committed distance CIF
the CFL export wrote for that phase (refinement/tests/data/scene/rutile_dis.cif) parses in
gemmi and in PyCifRW with the same bonds.

Source: cctbx.crystal.symmetry with the group P 42/m n m and the cell 4.5937 4.5937 2.9587;
pair_asu_table(distance_cutoff=3.0) lists, for each site of the asymmetric unit, every
neighbour image within the cutoff. Each line: label of the site, label of the neighbour,
distance in angstrom. The script stops with a message when either CIF parser disagrees
with cctbx (other count, or a distance off by more than 5e-4).

Run: /usr/bin/python3 tools/gen_dis_cif_fixtures.py
"""
import os
import sys

import CifFile
import gemmi
from cctbx import crystal
from cctbx.array_family import flex

from cctbx_helpers import cctbx_version, neighbours

DATA = os.path.join(os.path.dirname(__file__), "..", "refinement", "tests", "data", "scene")
CIF = os.path.join(DATA, "rutile_dis.cif")
OUT = os.path.join(DATA, "rutile_bonds_cctbx.txt")

LABELS = ["Ti", "O"]
SITES = [(0.0, 0.0, 0.0), (0.30479, 0.30479, 0.0)]


def cctbx_bonds():
    cs = crystal.symmetry(unit_cell=(4.5937, 4.5937, 2.9587, 90, 90, 90), space_group_symbol="P 42/m n m")
    found = neighbours(cs, flex.vec3_double(SITES), 3.0)
    return sorted((LABELS[i], LABELS[j], d) for i, near in found.items() for j, d, _ in near)


def cif_bonds_gemmi():
    block = gemmi.cif.read_file(CIF).sole_block()
    t = block.find("_geom_bond_", ["atom_site_label_1", "atom_site_label_2", "distance"])
    return sorted((r[0], r[1], float(r[2].split("(")[0])) for r in t)


def cif_bonds_pycifrw():
    cf = CifFile.ReadCif(CIF)
    b = cf[cf.keys()[0]] if cf.keys() else None
    if b is None:  # a file without a data block name: PyCifRW gives its loops to a global block
        b = cf.first_block()
    l1, l2, d = (b["_geom_bond_atom_site_label_1"], b["_geom_bond_atom_site_label_2"], b["_geom_bond_distance"])
    return sorted((x, y, float(z.split("(")[0])) for x, y, z in zip(l1, l2, d))


def same(a, b):
    return len(a) == len(b) and all(x[0] == y[0] and x[1] == y[1] and abs(x[2] - y[2]) < 5e-4 for x, y in zip(a, b))


def main():
    bonds = cctbx_bonds()
    for name, parsed in (("gemmi", cif_bonds_gemmi), ("PyCifRW", cif_bonds_pycifrw)):
        got = parsed()
        if not same(bonds, got):
            sys.exit("%s reads other bonds from %s:\n%s\ncctbx:\n%s" % (name, CIF, got, bonds))
    with open(OUT, "w") as f:
        f.write("# rutile bonds up to 3 A " + cctbx_version() + ", gemmi " + gemmi.__version__ + "\n")
        for a, b, d in bonds:
            f.write("%s %s %.5f\n" % (a, b, d))


if __name__ == "__main__":
    main()
