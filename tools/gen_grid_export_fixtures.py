#!/usr/bin/python3
"""Reference values for the VTK grid and PDB writers, from gemmi.

Source: python3-gemmi (Debian). For a monoclinic cell, gemmi's orthogonalisation gives the
Cartesian position of every point of a 2 x 3 x 4 grid over 0..1 (point i, j, k at
((i-1)/2, (j-1)/3, (k-1)/4), i fastest) and gemmi's fractionalisation matrix gives the SCALE
rows; for the structures of the PDB test, gemmi's space-group operators give the distinct
unit-cell positions of each atom (reduced into [0, 1), duplicates within 1e-6 dropped) and
their Cartesian coordinates. Finally gemmi reads the PDB text built from those values to
check that it gives back the cell and the space group.

Run: /usr/bin/python3 tools/gen_grid_export_fixtures.py   (writes murvlib/tests/data/grid_export_*)
Re-running gives identical files.
"""
import math
import os

import gemmi

OUT = os.path.join(os.path.dirname(__file__), "..", "murvlib", "tests", "data")
CELL = (6.0, 7.0, 8.0, 90.0, 101.0, 90.0)

# group, atoms (symbol, fractional position)
PDB_CASES = [
    ("P 1 21/c 1", [("Fe", (0.1, 0.2, 0.3)), ("O", (-0.25, 0.5, 1.0))]),
    ("P -1", [("O", (0.5, 0.5, 0.0)), ("C", (0.1, 0.2, 0.3))]),
    ("C 1 2/c 1", [("Si", (0.0, 0.3, 0.25)), ("K", (0.1, 0.2, 0.3))]),
]


def reduce(v):
    return [x - math.floor(x) for x in v]


def orbit(ops, x):
    b = reduce(x)
    out = [b]
    for op in ops:
        q = reduce(op.apply_to_xyz(b))
        if not any(sum(abs(p[k] - q[k]) for k in range(3)) < 1e-6 for p in out):
            out.append(q)
    return out


def main():
    cell = gemmi.UnitCell(*CELL)
    with open(os.path.join(OUT, "grid_export_points.txt"), "w") as f:
        f.write("# Cartesian points of a 2x3x4 grid over 0..1 in the cell %s (gemmi)\n" % " ".join(map(str, CELL)))
        for k in range(4):
            for j in range(3):
                for i in range(2):
                    p = cell.orthogonalize(gemmi.Fractional(i / 2, j / 3, k / 4))
                    f.write("%.6f %.6f %.6f\n" % (p.x, p.y, p.z))
    frac = cell.fractionalization_matrix.tolist()
    with open(os.path.join(OUT, "grid_export_pdb.txt"), "w") as f:
        f.write("# SCALE rows, then per group: group, operators, atoms with their Cartesian cell positions (gemmi)\n")
        for n in range(3):
            f.write("scale %.6f %.6f %.6f\n" % (frac[n][0], frac[n][1], frac[n][2]))
        for name, atoms in PDB_CASES:
            sg = gemmi.SpaceGroup(name)
            ops = list(sg.operations())
            f.write("group %s|%d\n" % (name, len(ops)))
            for symbol, x in atoms:
                positions = orbit(ops, x)
                f.write("atom %s %d\n" % (symbol, len(positions)))
                for p in positions:
                    c = cell.orthogonalize(gemmi.Fractional(*p))
                    f.write("%.6f %.6f %.6f\n" % (c.x, c.y, c.z))
            text = "CRYST1%9.3f%9.3f%9.3f%7.2f%7.2f%7.2f %-11s%4d\n" % (CELL + (name, len(ops)))
            st = gemmi.read_pdb_string(text)
            assert abs(st.cell.a - CELL[0]) < 1e-6 and abs(st.cell.beta - CELL[4]) < 1e-6
            assert gemmi.find_spacegroup_by_name(st.spacegroup_hm).number == sg.number


if __name__ == "__main__":
    main()
