#!/usr/bin/python3
"""Writes the K-alpha1 and K-alpha2 wavelengths of the seven anodes of the editor's
profile-data page (Cr, Fe, Cu, Mo, Ag, Co, Ni) from xraylib's line energies, so that a test
checks the page's anode table against an independent source (a transcription check: the
table's values and xraylib's differ by a few 1e-4 angstrom).

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_anode_fixture.py

Output: editor/tests/data/anode_lines_xraylib.txt, one line per anode: symbol, lambda1,
lambda2 in angstrom.
"""
import os

import xraylib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "editor", "tests", "data", "anode_lines_xraylib.txt")
HC = 12.398419843320026  # keV * angstrom

with open(OUT, "w") as f:
    f.write("# anode, K-alpha1 and K-alpha2 wavelengths (angstrom) from xraylib's line energies\n")
    for sym in ["Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"]:
        z = xraylib.SymbolToAtomicNumber(sym)
        l1 = HC / xraylib.LineEnergy(z, xraylib.KA1_LINE)
        l2 = HC / xraylib.LineEnergy(z, xraylib.KA2_LINE)
        f.write("%-2s %.6f %.6f\n" % (sym, l1, l2))
