#!/usr/bin/python3
"""Cell volumes of cells of every crystal family from cctbx's unit_cell.volume(), for the
run set-up's cell-volume test (refinement/tests/data/setup_cell_volumes.txt).

Run with Debian's python3 and python3-cctbx installed:
    /usr/bin/python3 tools/gen_setup_profile_volumes.py
The output is identical when re-run.
"""
import os

from cctbx import uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_cell_volumes.txt")

# One or more cells of each family: triclinic, monoclinic, orthorhombic, tetragonal,
# trigonal (rhombohedral and hexagonal axes), hexagonal, cubic; and a flat triclinic cell.
CELLS = [
    (5.125, 6.25, 7.5, 81.25, 97.5, 103.75),
    (7.1, 8.25, 11.5, 62.0, 71.5, 84.0),
    (5.125, 6.25, 7.5, 90.0, 97.5, 90.0),
    (12.5, 4.75, 9.0, 90.0, 90.0, 116.25),
    (4.25, 8.5, 17.0, 90.0, 90.0, 90.0),
    (3.875, 3.875, 11.25, 90.0, 90.0, 90.0),
    (5.5, 5.5, 5.5, 72.5, 72.5, 72.5),
    (4.75, 4.75, 13.0, 90.0, 90.0, 120.0),
    (3.25, 3.25, 5.25, 90.0, 90.0, 120.0),
    (8.5, 8.5, 8.5, 90.0, 90.0, 90.0),
    (20.0, 21.0, 1.5, 89.5, 91.0, 150.0),
]


def main():
    lines = ["# a b c alpha beta gamma volume (cctbx unit_cell.volume())"]
    for c in CELLS:
        v = uctbx.unit_cell(c).volume()
        lines.append(" ".join("%.4f" % x for x in c) + " %.6f" % v)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
