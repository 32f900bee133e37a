#!/usr/bin/python3
"""Writes the 3-D viewer's reference fixtures (viewer3d/tests/data) from gemmi and cctbx.

cell_frames.txt: per cell "a b c alpha beta gamma", then the orthogonalisation matrix by
rows and the volume (gemmi UnitCell). lattice_centrings.txt: per centring letter the number
of lattice points (cctbx sgtbx, Hall symbol "<letter> 1")."""
import os
import gemmi
from cctbx import sgtbx

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "tests", "data")

cells = [(10, 10, 10, 90, 90, 90), (5.1, 7.3, 9.2, 81.2, 102.5, 95.3), (4, 4, 6, 90, 90, 120)]
with open(os.path.join(out, "cell_frames.txt"), "w") as f:
    for p in cells:
        uc = gemmi.UnitCell(*p)
        m = uc.orth.mat.tolist()
        f.write(" ".join(repr(float(v)) for v in p) + "\n")
        for i in range(3):
            f.write(" ".join("%.9g" % m[i][j] for j in range(3)) + "\n")
        f.write("%.9g\n" % uc.volume)

with open(os.path.join(out, "lattice_centrings.txt"), "w") as f:
    for letter in "PABCIRF":
        f.write("%s %d\n" % (letter, sgtbx.space_group(letter + " 1").n_ltr()))
