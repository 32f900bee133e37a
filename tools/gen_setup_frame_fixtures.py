#!/usr/bin/python3
"""Local axes of multipolar atoms from four atom names, computed with numpy, for the run
set-up's frame test (refinement/tests/data/setup_local_frames.txt).

For each case: the frame line "i1 i2 A B C D", the crystal-to-Cartesian matrix M of the cell
(rows), the atoms of the phase (label and fractional position) and the expected rotation
matrix R (rows), or "unit" when the line cannot be used. R has e1 = unit(M (B - A)) in column
i1, e2 = the unit part of M (D - C) perpendicular to e1 in column i2, and e3 = e1 x e2 in the
remaining column.

Run with Debian's python3 and python3-numpy installed:
    /usr/bin/python3 tools/gen_setup_frame_fixtures.py
The output is identical when re-run.
"""
import math
import os

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_local_frames.txt")


def orthogonalisation(a, b, c, al, be, ga):
    """x along a, y in the a-b plane, z along c* (a standard convention; the test sets it)."""
    al, be, ga = (math.radians(x) for x in (al, be, ga))
    v = math.sqrt(1 - math.cos(al) ** 2 - math.cos(be) ** 2 - math.cos(ga) ** 2
                  + 2 * math.cos(al) * math.cos(be) * math.cos(ga))
    return np.array([[a, b * math.cos(ga), c * math.cos(be)],
                     [0.0, b * math.sin(ga), c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)],
                     [0.0, 0.0, c * v / math.sin(ga)]])


ATOMS = [("Fe", (0.125, 0.25, 0.375)), ("O1", (0.25, 0.0, 0.5)), ("O2", (0.5, 0.125, 0.25)),
         ("O3", (0.0, 0.375, 0.625)), ("O4", (0.375, 0.5, 0.75)), ("O1b", (0.875, 0.5, 0.0)),
         # Two directions along a (parallel, so their cross product is exactly zero).
         ("N1", (0.125, 0.125, 0.125)), ("N2", (0.375, 0.125, 0.125)), ("N3", (0.5, 0.5, 0.5)),
         ("N4", (1.0, 0.5, 0.5))]

CASES = [
    ("basic", "1 2 O1 O2 O1 O3"),
    ("improper", "2 1 O1 O2 O1 O3"),
    ("axes31", "3 1 Fe O1 Fe O4"),
    ("axes13", "1 3 Fe O2 O3 O4"),
    ("axes23", "2 3 O2 Fe O1b O3"),
    ("same_index", "1 1 O1 O2 O1 O3"),
    ("index0", "0 2 O1 O2 O1 O3"),
    ("index4", "1 4 O1 O2 O1 O3"),
    ("not_numeric", "a 2 O1 O2 O1 O3"),
    ("same_atom", "1 2 O1 O1 O1 O3"),
    ("parallel", "1 2 N1 N2 N3 N4"),
    ("unknown_name", "1 2 O1 O9 O1 O3"),
    ("three_words", "1 2 O1"),
]


def frame(line, M):
    words = line.split()
    try:
        i1, i2 = int(words[0]), int(words[1])
    except (ValueError, IndexError):
        return None
    if not (1 <= i1 <= 3 and 1 <= i2 <= 3 and i1 != i2) or len(words) < 6:
        return None
    pos = dict(ATOMS)
    if any(w not in pos for w in words[2:6]):
        return None
    A, B, C, D = (np.array(pos[w]) for w in words[2:6])
    p, q = M @ (B - A), M @ (D - C)
    if np.linalg.norm(p) < 1e-7:
        return None
    e1 = p / np.linalg.norm(p)
    n = np.cross(e1, q)
    if np.linalg.norm(n) < 1e-5:
        return None
    e3 = n / np.linalg.norm(n)
    e2 = np.cross(e3, e1)
    R = np.zeros((3, 3))
    i3 = 6 - i1 - i2
    R[:, i1 - 1], R[:, i2 - 1], R[:, i3 - 1] = e1, e2, e3
    return R


def main():
    M = orthogonalisation(5.125, 6.25, 7.5, 81.25, 97.5, 103.75)
    lines = ["M " + " ".join("%.9g" % x for x in M.flatten())]
    for n, x in ATOMS:
        lines.append("atom %s %.9g %.9g %.9g" % ((n,) + tuple(x)))
    for name, text in CASES:
        R = frame(text, M)
        lines.append("case %s" % name)
        lines.append("line " + text)
        lines.append("R unit" if R is None else "R " + " ".join("%.9g" % x for x in R.flatten()))
        if R is not None:
            lines.append("det %.9g" % np.linalg.det(R))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
