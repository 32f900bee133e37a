#!/usr/bin/python3
"""SHELX instruction-file fixtures and cctbx's reading of them.

Source: python3-cctbx (Debian), iotbx.shelx. The .ins files below are hand-written in this
script (free variables, fixed coordinates and occupancies, riding hydrogens, continuation
lines, lattice codes with and without the inversion, instruction lines of atom shape); each is
read by cctbx's SHELX reader into an xray structure, and the reference file holds its cell, the
order of its space group (centrings included) and per atom the label, scattering type,
fractional site, occupancy, multiplicity and U_iso, or for anisotropic atoms the betas
2 pi^2 U*_ij (order 11 22 33 12 13 23).

Second, the files our .ins writer produced (shelx_written_*.ins, committed as written by
Shx_Put_Ins_Template; the C++ test writes them again and compares byte for byte) are read by
cctbx without a change, into shelx_written_*.ref: the cell and the group from CELL, LATT and
SYMM by iotbx.shelx.crystal_symmetry_from_ins, every operator of the group ("op" and the
rotation row by row, then the translation reduced into 0 <= t < 1, sorted), and per atom line
of cctbx's lexer (iotbx.shelx.command_stream) the label as cctbx gives it (upper case) and x, y,
z and the site occupation factor decoded by iotbx.shelx.parsers.decode_variables with the FVAR
values (10 + value is a fixed value). cctbx's full structure reader is not used for these: the
writer leaves SFAC, UNIT and the U of each atom to the user, and that reader needs all three.

Run: /usr/bin/python3 tools/gen_shelx_fixtures.py   (writes murvlib/tests/data/shelx_*.ref and
the hand-written shelx_*.ins)
Re-running gives identical files.
"""
import math
import os

import glob

import iotbx.shelx
from iotbx.shelx import crystal_symmetry_from_ins
from iotbx.shelx.parsers import decode_variables

OUT = os.path.join(os.path.dirname(__file__), "..", "murvlib", "tests", "data")

FILES = {
    # P 21/c: riding hydrogens (the second one skips the first for its parent), a free
    # variable occupancy of each sign, an anisotropic atom on a continuation line.
    "shelx_p21c": """TITL riding hydrogens in P2(1)/c
CELL 0.71073 5.4321 7.1234 9.876 90 104.5 90
ZERR 4 0.0003 0.0004 0.001 0 0.02 0
LATT 1
SYMM -X, 1/2+Y, 1/2-Z
SFAC C H O N
UNIT 8 8 4 2
L.S. 10
WGHT 0.0500 0.1000 0.0200 0.0300
FVAR 1.00000 0.62000
C1 1 0.12340 0.23450 0.34560 11.00000 0.05000
H1A 2 0.15000 0.25000 0.35000 11.00000 -1.20000
H1B 2 0.10000 0.30000 0.40000 11.00000 -1.50000
O1 3 0.30000 0.20000 0.10000 21.00000 0.02000 0.03000 =
 0.04000 0.00100 0.00200 0.00300
N1 4 0.60000 0.10000 0.20000 -21.00000 0.03000
HKLF 4
END
""",
    # F -4 3 m without the inversion (LATT -4), fixed coordinates on special sites.
    "shelx_f43m": """TITL sphalerite
CELL 1.54056 5.4093 5.4093 5.4093 90 90 90
ZERR 4 0.0002 0.0002 0.0002 0 0 0
LATT -4
SYMM -X, -Y, Z
SYMM -X, Y, -Z
SYMM Z, X, Y
SYMM Y, X, Z
SFAC Zn S
UNIT 4 4
FVAR 0.5
ZN1 1 10.00000 10.00000 10.00000 10.04167 0.01
S1 2 10.25000 10.25000 10.25000 10.04167 0.008
HKLF 4
END
""",
    # C 2/c (LATT 7 with the inversion), an atom on the twofold axis.
    "shelx_c2c": """TITL C2/c
CELL 0.71073 9.1 5.2 6.3 90 98.7 90
ZERR 8 0.001 0.001 0.001 0 0.01 0
LATT 7
SYMM -X, Y, 1/2-Z
SFAC Si O K
UNIT 16 32 8
FVAR 1.0
K1 3 0.00000 0.30000 0.25000 10.50000 0.02
SI1 1 0.30000 0.10000 0.20000 11.00000 0.006
O1 2 0.10000 0.30000 0.40000 11.00000 0.009 0.011 =
 0.012 0.0005 -0.001 0.002
HKLF 4
END
""",
}


def reference(name, text):
    path = os.path.join(OUT, name + ".ins")
    with open(path, "w") as f:
        f.write(text)
    with open(path) as f:
        xs = iotbx.shelx._cctbx_xray_structure_from(file=f)
    uc = xs.unit_cell().parameters()
    out = ["cell " + " ".join("%.6f" % v for v in uc), "ops %d" % xs.space_group().order_z()]
    for sc in xs.scatterers():
        line = "atom %s %s %.6f %.6f %.6f %.6f %d" % (sc.label, sc.scattering_type, sc.site[0], sc.site[1],
                                                     sc.site[2], sc.occupancy, sc.multiplicity())
        if sc.flags.use_u_aniso():
            line += " aniso " + " ".join("%.8f" % (2 * math.pi ** 2 * u) for u in sc.u_star)
        else:
            line += " iso %.6f" % sc.u_iso
        out.append(line)
    with open(os.path.join(OUT, name + ".ref"), "w") as f:
        f.write("\n".join(out) + "\n")


def written_reference(path):
    cs = crystal_symmetry_from_ins.extract_from(file_name=path)
    out = ["cell " + " ".join("%.6f" % v for v in cs.unit_cell().parameters()),
           "ops %d" % cs.space_group().order_z()]
    ops = []
    for op in cs.space_group():
        t = [v - math.floor(v) for v in op.t().as_double()]
        ops.append("op " + " ".join("%d" % r for r in op.r().num()) + " " + " ".join("%.6f" % v for v in t))
    out += sorted(ops)
    free_variable = None
    for (command, args), _line in iotbx.shelx.command_stream(filename=path):
        if command == "FVAR":
            free_variable = args
        elif command == "__ATOM__":
            values, _ = decode_variables(free_variable, args[2:6])
            out.append("atom %s %.6f %.6f %.6f %.6f" % ((args[0],) + tuple(values)))
    with open(path[:-4] + ".ref", "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    for name, text in FILES.items():
        reference(name, text)
    for path in sorted(glob.glob(os.path.join(OUT, "shelx_written_*.ins"))):
        written_reference(path)


if __name__ == "__main__":
    main()
