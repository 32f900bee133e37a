#!/usr/bin/python3
"""The card-image fields of the instrument data formats as gfortran reads them.

Each case is a format of one field (F6.0, F7.3, F7.4, F5.4, F8.0, F8.1, F8.3, F10.0, F11.3,
I2, I4, I5, I8, I10, and the pair I2,F6.0 that runs over records) and a record text: decimal
points written and implied, blanks inside a field, all-blank fields and records shorter than
the field. One Fortran program reads every case from a scratch file with blanks ignored (the
default of a connected file) and prints the values; they go to
    refinement/tests/data/formats/card_image_fields.tsv
with the columns format, record (as a JSON string), value (real(4) with 9 significant digits,
integers as written).

Run: /usr/bin/python3 tools/gen_card_image_fields.py     (needs gfortran on PATH)
"""
import json
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "formats", "card_image_fields.tsv")

REAL = [
    ("(f6.0)", ["   100", "  12.5", " 1 2 3", "      ", "   -7.", "12", "1.5e2 "]),
    ("(f7.3)", ["  12500", " 12.500", "1 2 5 0", "    -25", "12"]),
    ("(f7.4)", ["  10000", "   1.00", "     25", "1.2345678"]),
    ("(f5.4)", [" 1000", "   25", " 0.10", "1 0"]),
    ("(f8.0)", ["    1234", " 1234.56", "  1 234 ", "       ", "-1000."]),
    ("(f8.1)", ["      25", "    2.50", "   1 5  ", "  123456"]),
    ("(f8.3)", ["    5000", "   5.000", "  12 345", " -0.050 "]),
    ("(f10.0)", ["      5000", "   5000.25", "5"]),
    ("(f11.3)", ["       1234", "      1234.", " 1 2 3 4 5 ", "    2000000"]),
]
INT = [
    ("(i2)", [" 4", "-2", "  ", "7", "12"]),
    ("(i4)", ["1605", " 16 ", "  -1"]),
    ("(i5)", ["    2", " 1 2 ", "-1234"]),
    ("(i8)", ["    4711", "  47 11 ", "-9999999"]),
    ("(i10)", ["         3", "3", " 1 2 3 4 5"]),
]


def fortran(cases):
    lines = ["program card", "  implicit none", "  real :: x", "  integer :: k", "  character(len=80) :: fmt",
             "  open(10, file='cases.txt', status='old', blank='null')"]
    for fmt, rec, kind in cases:
        var = "x" if kind == "r" else "k"
        lines.append("  read(10, '%s') %s" % (fmt, var))
        if kind == "r":
            lines.append("  write(*, '(es16.8e2)') x")
        else:
            lines.append("  write(*, '(i12)') k")
    lines.append("end program card")
    return "\n".join(lines) + "\n"


def main():
    cases = [(f, r, "r") for f, rs in REAL for r in rs] + [(f, r, "i") for f, rs in INT for r in rs]
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "card.f90"), "w") as f:
            f.write(fortran(cases))
        with open(os.path.join(d, "cases.txt"), "w") as f:
            f.write("".join(r + "\n" for _, r, _ in cases))
        subprocess.run(["gfortran", "-O0", "-o", "card", "card.f90"], cwd=d, check=True)
        out = subprocess.run(["./card"], cwd=d, check=True, capture_output=True, text=True).stdout.split()
    rows = ["# format\trecord\tvalue (gfortran)"]
    for (fmt, rec, kind), v in zip(cases, out):
        value = "%.9g" % float(v) if kind == "r" else str(int(v))
        rows.append("%s\t%s\t%s" % (fmt, json.dumps(rec), value))
    with open(OUT, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
