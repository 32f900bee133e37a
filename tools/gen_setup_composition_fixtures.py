#!/usr/bin/python3
"""Expected cell masses and densities for the run set-up's composition test
(refinement/tests/data/setup_composition.tsv), from the atomic weights of Debian's
python3-periodictable, independent of the library's element table.

Each line: <case> <cell volume A^3> <cell mass (atomic mass units)> <density g/cm3>, for the
contents given below (element, number of atoms in the cell). The density uses the
Avogadro constant of periodictable's constants (1/(N_A * 1e-24) = 1.66054 g/cm3 per u/A^3).

Run with Debian's python3:
    /usr/bin/python3 tools/gen_setup_composition_fixtures.py
"""
import math
import os

import periodictable
from periodictable import constants

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_composition.tsv")

CASES = {
    # PbSO4 (Pnma, Z = 4): a, b, c and the cell contents.
    "PbSO4": ((8.478, 5.398, 6.958), {"Pb": 4, "S": 4, "O": 16}),
    # FeO in Fm-3m (Z = 4), magnetic type MFE3 and oxygen type O2-.
    "FeO": ((4.33, 4.33, 4.33), {"Fe": 4, "O": 4}),
}


def main():
    rows = []
    for name, ((a, b, c), content) in CASES.items():
        v = a * b * c
        mass = sum(getattr(periodictable, el).mass * n for el, n in content.items())
        density = mass / (constants.avogadro_number * 1e-24) / v
        rows.append("%s\t%.4f\t%.4f\t%.5f" % (name, v, mass, density))
    with open(OUT, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
