#!/usr/bin/python3
"""Reference positions for the atom-coordinates file: each atom expanded to P1 by cctbx.

Source: python3-cctbx (Debian). For each case below (group, cell, one atom position),
cctbx's xray.structure.expand_to_p1(sites_mod_positive=True), special positions found
within 0.001 A (not cctbx's default 0.5 A, which merges near-special sites), gives every distinct position of
the atom in the cell, in [0, 1). The script writes refinement/tests/data/atm_p1_positions.txt:
per case a line "group|x y z|count", then the positions one a line (%.6f). The test
kv_atom_coordinates_test writes the same atoms with the refinement program's writer and
compares the records of kind A with these positions as a set (within 2e-5 and modulo a whole
cell for coordinates near 1).

Run: /usr/bin/python3 tools/gen_atm_positions.py
"""
import os

from cctbx import crystal, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "atm_p1_positions.txt")

# group as the program reads it, cctbx symbol, cell, position
CASES = [
    ("P 21/c", "P 1 21/c 1", (5, 6, 7, 90, 100, 90), (0.1, 0.2, 0.3)),
    ("P 21/c", "P 1 21/c 1", (5, 6, 7, 90, 100, 90), (0.0, 0.5, 0.0)),
    ("F m -3 m", "F m -3 m", (8, 8, 8, 90, 90, 90), (0.1, 0.2, 0.3)),
    ("F m -3 m", "F m -3 m", (8, 8, 8, 90, 90, 90), (0.1, 0.2, 0.36)),
    ("F m -3 m", "F m -3 m", (8, 8, 8, 90, 90, 90), (0.25, 0.25, 0.25)),
    ("I 4/m m m", "I 4/m m m", (4, 4, 9, 90, 90, 90), (0.0, 0.5, -0.25)),
    ("C 2/c", "C 1 2/c 1", (9, 8, 5, 90, 110, 90), (0.3, 0.1, 0.2)),
    ("R -3 m", "R -3 m :H", (5, 5, 14, 90, 90, 120), (0.0, 0.0, 0.35)),
    ("P 63/m m c", "P 63/m m c", (3, 3, 5, 90, 90, 120), (0.3333333, 0.6666667, 0.25)),
]


def main():
    lines = []
    for group, symbol, cell, x in CASES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        sps = cs.special_position_settings(min_distance_sym_equiv=0.001)
        xs = xray.structure(special_position_settings=sps, scatterers=flex.xray_scatterer([xray.scatterer("C1", site=x)]))
        p1 = xs.expand_to_p1(sites_mod_positive=True)
        sites = [tuple(s.site) for s in p1.scatterers()]
        lines.append("%s|%s|%d" % (group, " ".join("%.7f" % v for v in x), len(sites)))
        for s in sites:
            lines.append(" ".join("%.6f" % (v % 1.0) for v in s))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
