#!/usr/bin/python3
"""Writes the layout fixture of the end-of-run files of integrated data: edge values (fields
that overflow into asterisks, negative values that round to zero, halfway roundings, the widest
values that still fit) in the run-time formats of the merge report and its rewritten Fourier
file, the _merged.int and calculated .int lines, the Fourier layouts, the .prf records, the
_cltr.int header and lines and the .pow lines, as gfortran writes them.

Each case is written by a small Fortran program with single-precision reals and default
integers; the fixture holds, tab-separated, the format, the item kinds (i integer, f real),
the items (reals as the shortest text that reads back to the same single-precision value) and
the record gfortran wrote.

Run with Debian's /usr/bin/python3 from any directory (gfortran installed):

    /usr/bin/python3 tools/gen_integrated_output_lines.py

Output: refinement/tests/data/integrated_output_lines.tsv.
"""
import os
import struct
import subprocess

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "integrated_output_lines.tsv")

# (format, kinds, values)
CASES = [
    ("(f6.2)", "f", [1234.567]),
    ("(f6.2)", "f", [99.995]),
    ("(f6.2)", "f", [-0.004]),
    ("(a,i6)", "", []),  # placeholder removed below (texts are not items of this table)
    ("(3i4,5f14.8)", "iiifffff", [1000, -999, 0, 123456.78, -0.000000001, 99999.9, 0.5, 0.30001]),
    ("(3i4,5f14.8)", "iiifffff", [-1000, 1, 2, 12345.678, 1.0e-9, -9999.99, 1.0, 0.0]),
    ("(3i4,2f14.8,f12.4)", "iiifff", [1, -2, 3, 55.5, 12.34567891, -179.99995]),
    ("(i5,3i4,18x,2f12.3,12x,f10.4)", "iiiifff", [100000, 1, 2, 3, 99999999.0, -0.0004, 1.23456]),
    ("(i5,3i4,3i6,2f12.3)", "iiiiiiiff", [1, 1, 0, 0, 1000000, 1, 999999, 1.0e9, 0.0005]),
    ("(3i4,2f13.4,i3,4f8.4)", "iiiffiffff", [1, 2, 3, 123456789.0, 0.00005, 100, 123.45678, 1234.5, -0.00005, 0.5]),
    ("(4i4,2f13.4,i3,4f8.4)", "iiiiffiffff", [1, 2, 3, 1, 1.0, 0.1, -100, -99.99999, 0.25, 1.5, -1.5]),
    ("(3i4,2f13.4,i3,2f8.4)", "iiiffiff", [9999, -999, 0, 3.6, 0.1, 1, 0.9, 0.99995]),
    ("(3i5,4f10.4)", "iiiffff", [-1000, 99999, 0, 2.0, -180.0, 99999.99999, -0.00004]),
    ("(3i4,2f8.2)", "iiiff", [1, 2, 3, 0.125, 0.375]),
    ("(3i4,2f8.2)", "iiiff", [1, 2, 3, 99999.99, -9999.99]),
    ("(3i4,3f10.4,f8.5)", "iiiffff", [1, 2, 3, -0.0, 1.0e6, -99999.9999, 1.0]),
    ("(3i4,3f12.4)", "iiifff", [1, 2, 3, 1.0e7, 28.64789, -0.00005]),
    ("(3i4,5f14.6)", "iiifffff", [1, 2, 3, 2.0, 90.00000308, 1.0e9, 0.000001, 0.0000005]),
    ("(f12.5,4f12.2,3i4,i5)", "fffffiiii", [0.123455, 1.0e9, 0.005, 0.015, -0.005, 1, 2, 3, 99999]),
    ("(f12.5,4f12.6,3i4,i5)", "fffffiiii", [0.5, 1.2, 1.1, 0.05, 2.0000005, -1, 0, 0, 0]),
    ("(f9.5,2i4,f10.4)", "fiif", [1.5406, 0, 2, 0.3]),
    ("(f9.5,2i4)", "fii", [0.70710677, 0, -2]),
    ("(3f10.4)", "fff", [0.8, 0.5, 12345.6789]),
    ("(3i4,2f16.5,i4,3f14.4)", "iiiffifff", [1, 1, 0, -1.0, 3.0, 1, 1.0, -1.0, 20.0]),
    ("(3i4,2f16.5,i4,3f14.4)", "iiiffifff", [1, 1, 0, 1.0e11, 0.000005, 10000, 1.0e10, -0.00005, 179.99999]),
    ("(3i4,f16.4,2i3,i5,f12.3,f11.5)", "iiifiiiff", [1, 1, 0, 150.0, 48, 100, 100000, 12345.6789, 0.012345]),
    ("(3i4,f16.4,2i3,i5,f12.3,f11.5,f12.5)", "iiifiiifff", [1, 1, 0, 150.0, 4, 2, 0, 20.0, 0.01, 0.1]),
    ("(4i4,i6,2f13.4,f14.4)", "iiiiifff", [1, 2, 3, 0, 1, 9.0, 4.0, 8.333333]),
    ("(3f9.4)", "fff", [-0.00005, 99999.9, 1.0]),
    ("(i5,3f10.5)", "ifff", [1, 0.5, -0.333333, 0.000005]),
]
CASES = [c for c in CASES if c[1]]


def f32(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


def short(x):
    """The shortest decimal text that reads back to the same single-precision value."""
    v = f32(x)
    for digits in range(1, 12):
        t = "%.*g" % (digits, v)
        if f32(float(t)) == v:
            return t
    return repr(v)


def fortran_real(x):
    t = short(x)
    if "e" in t:
        m, e = t.split("e")
        if "." not in m:
            m += ".0"
        return m + "e" + str(int(e))
    if "." not in t:
        t += ".0"
    return t


def main():
    src = ["program integrated_output_lines\n  implicit none\n"]
    for fmt, kinds, vals in CASES:
        items = []
        for k, v in zip(kinds, vals):
            items.append(str(int(v)) if k == "i" else fortran_real(v))
        src.append("  write(*, '%s') %s\n" % (fmt, ", ".join(items)))
    src.append("end program integrated_output_lines\n")
    with built_program("".join(src), "intout", ["-O0", "-ffree-line-length-none"]) as exe:
        out = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.split("\n")
    with open(OUT, "w") as f:
        f.write("# written by tools/gen_integrated_output_lines.py (gfortran)\n")
        for (fmt, kinds, vals), line in zip(CASES, out):
            shown = [str(int(v)) if k == "i" else short(v) for k, v in zip(kinds, vals)]
            f.write("%s\t%s\t%s\t%s\n" % (fmt, kinds, " ".join(shown), line))


if __name__ == "__main__":
    main()
