#!/usr/bin/python3
"""Expected layouts of the run set-up's phase listings whose edit descriptors wrap, revert or
stop early (refinement/tests/data/setup_phase_formats.txt), written by gfortran.

Each case below gives the format and the items the set-up writes for a state the C++ test
(kv_setup_phase_atoms_test.cpp) builds the same way; the Fortran program writes them with the
same format, so the test checks that the listing has gfortran's layout. The file holds, per
case, a line "== <name> <number of lines>" and then the lines written.

Run with Debian's python3 and gfortran installed:
    /usr/bin/python3 tools/gen_setup_phase_fixtures.py
The output is identical when re-run.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_phase_formats.txt")


def q(text):
    return "'" + text.replace("'", "''") + "'"


def real(v):
    return "real(%r, 4)" % v if False else "%s" % repr(float(v)) + "e0"


CASES = []

# A SASH harmonic set of kind ylmp with 13 coefficients (l, m, p) = (k, k mod 3, 1 - k mod 2).
items = [q("Indices of ylmp (l,m,p): ")]
for k in range(1, 14):
    items += [str(k), str(k % 3), str(1 - k % 2)]
CASES.append(("ylmp13", "(2x,a,12(3i3,2x))", items))
# Kind klj with 3 coefficients (l, j) = (k, 2k).
items = [q("Indices of Klj (l,j): ")]
for k in range(1, 4):
    items += [str(k), str(2 * k)]
CASES.append(("klj3", "(2x,a,12(2i3,2x))", items))
# Chemical content of 12 atoms: m*n = k (real), types "O" + k, the last with three blanks.
for n in (12, 10):
    items = []
    for k in range(1, n + 1):
        items += ["%d.0e0" % k, q(" "), q(("O%d" % k).ljust(4)), q("   " if k == n else " + ")]
    CASES.append(("content%d" % n, "(20(5x,10(f8.4,a,a,a)/))", items))
# Site occupations of 12 atoms: 100*n = 100 / k, labels "O" + k (6 characters).
items = []
for k in range(1, 13):
    items += ["real(100.0 / %d.0, 4)" % k, q(" "), q(("O%d" % k).ljust(6)), q("   " if k == 12 else " : ")]
CASES.append(("occupations12", "(20(10(5x,f8.4,a,a,a)/))", items))
# Basis vectors: 8 functions, component c of vector b = b + c/10.
items = [q("  Basis Vectors (Real) : ")]
for b in range(1, 9):
    items += [q("(")] + ["real(%d.0 + 0.1 * %d.0, 4)" % (b, c) for c in range(1, 4)] + [q(") ")]
CASES.append(("basis8", "(1x,a,6(a,3f8.4,a)/26x,6(a,3f8.4,a))", items))
# Indicator line of 10 basis functions on hexagonal axes (indicator b mod 2).
items = []
for b in range(1, 11):
    items += [q("  C"), str(b), q(":"), str(b % 2), q("  ")]
CASES.append(("indicators10", "(4x,9(a,i1,a,i1,a))", items))
# A magnetic-layout atom line: eight values and the unused I5 at the end.
items = [q("Mn1   "), q("MMN2"), "1", "1"] + ["real(0.125 * %d.0, 4)" % k for k in range(1, 9)]
CASES.append(("magnetic_atom", "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5,i5)", items))


def fortran():
    body = ["program layouts", "  implicit none"]
    for name, fmt, items in CASES:
        body.append("  write(*,'(a)') '== %s'" % name)
        body.append("  write(*,%s) &" % q(fmt))
        body.append("    " + ", &\n    ".join(items))
    body.append("end program layouts")
    return "\n".join(body) + "\n"


def main():
    with built_program(fortran(), "layouts") as exe:
        text = subprocess.run([exe], check=True, capture_output=True, text=True).stdout
    out, name, block = [], None, []
    for line in text.split("\n")[:-1]:
        if line.startswith("== "):
            if name:
                out += ["== %s %d" % (name, len(block))] + block
            name, block = line[3:], []
        else:
            block.append(line)
    out += ["== %s %d" % (name, len(block))] + block
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
