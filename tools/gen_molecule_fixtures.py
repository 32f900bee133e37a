"""Cartesian coordinates of the two Fenske-Hall Z-matrices of the molecule tests.

Source: Debian's python3-pyobjcryst (ObjCryst++ through its Python binding) reads
murvlib/tests/data/molecules/ylid.fhz and cime.fhz (copied from Debian's objcryst-fox examples,
GPL-2, see README.fhz.txt there) with ImportFenskeHallZMatrix into a P1 crystal; the Cartesian
positions of its atoms (X, Y, Z of each atom of the molecule, in the file's atom order) are
written to murvlib/tests/data/molecules/fhz_cartesian.txt, one block per file:

    <file name> <atom count>
    <label> <x> <y> <z>          (angstrom, 6 decimals)

The test builds the same molecules with Zmatrix_to_Cartesian and compares them up to a rigid
motion. Nothing is random; re-running gives the same bytes.

Run: /usr/bin/python3 tools/gen_molecule_fixtures.py   (from the repository root)
"""
import os

import pyobjcryst.crystal as crystal
import pyobjcryst.molecule as molecule

DATA = os.path.join(os.path.dirname(__file__), "..", "murvlib", "tests", "data", "molecules")
FILES = ["ylid.fhz", "cime.fhz"]


def main():
    out = []
    for name in FILES:
        cryst = crystal.Crystal(10, 10, 10, "P1")
        mol = molecule.ImportFenskeHallZMatrix(cryst, os.path.join(DATA, name))
        atoms = mol.GetAtomList()
        out.append("%s %d" % (name, len(atoms)))
        for a in atoms:
            out.append("%s %.6f %.6f %.6f" % (a.GetName(), a.X, a.Y, a.Z))
    with open(os.path.join(DATA, "fhz_cartesian.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
