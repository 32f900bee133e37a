"""Reference texts of the direct-methods editor's pages, written by gfortran with the edit
formats the pages use, run with Debian's /usr/bin/python3:
  - the atom rows of the known-information grid, (9X,I4,11X,4F15.4);
  - the reflection rows, (3I5,3X,F15.3,3X,F8.2);
  - the cell text of the crystal-data page, (3F15.4,3X,3F10.3).
Trailing blanks are removed, as the pages remove them. Each line of the output is the kind,
the values (blank separated) and the text, separated by tabs.
Writes direct_methods_editor/tests/gui/data/page_texts.tsv."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "direct_methods_editor", "tests", "gui",
                   "data", "page_texts.tsv")

ATOMS = [(6, 0.1, 0.2, 0.3, 1.0), (-14, -0.12345, 0.99995, 0.5, 0.25), (1234, 12.34567, -1.00005, 0.0, 8.0)]
PHASES = [(1, 0, 0, 125.3, 180.0), (-3, 12, -7, 0.0005, -90.125), (10, -10, 99, 12345.678, 359.99)]
CELLS = [(5.4307, 5.4307, 5.4307, 90, 90, 90), (12.34567, 7.0, 0.5, 95.1234, 100.0005, 119.9995)]

PROGRAM = r"""
program rows
  integer :: i
  real :: v(6)
  integer :: n(3)
  character(len=200) :: line
%s
end program rows
"""


def main():
    body = []
    for a in ATOMS:
        body.append("  write(line,'(9X,I4,11X,4F15.4)') %d, %r, %r, %r, %r" % a)
        body.append("  write(*,'(a)') trim(line)")
    for p in PHASES:
        body.append("  write(line,'(3I5,3X,F15.3,3X,F8.2)') %d, %d, %d, %r, %r" % p)
        body.append("  write(*,'(a)') trim(line)")
    for c in CELLS:
        body.append("  write(line,'(3F15.4,3X,3F10.3)') %s" % ", ".join("%r" % float(x) for x in c))
        body.append("  write(*,'(a)') trim(line)")
    with built_program(PROGRAM % "\n".join(body), "rows") as exe:
        texts = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [("atom", a) for a in ATOMS] + [("phase", p) for p in PHASES] + [("cell", c) for c in CELLS]
    with open(OUT, "w") as f:
        for (kind, values), text in zip(rows, texts):
            f.write("%s\t%s\t%s\n" % (kind, " ".join(repr(float(x)) if isinstance(x, float) else str(x)
                                                   for x in values), text))


if __name__ == "__main__":
    main()
