#!/usr/bin/python3
"""Reference rotations for the restraints dialog's rotation lists, written once into
editor/tests/data/rotation_parts.txt.

Source: cctbx (Debian's python3-cctbx). The proper rotations (determinant +1) of the point
groups m-3m (from space group P m -3 m) and 6/mmm (from P 6/m m m), each as the nine integers
of its matrix by rows, the cubic ones under "cubic", the hexagonal ones under "hexagonal",
sorted. The editor's test parses its 36 rotation texts and compares them with these sets.

Run with /usr/bin/python3 from anywhere; it rewrites the fixture.
"""
import os

from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "editor", "tests", "data", "rotation_parts.txt")


def proper_rotations(symbol):
    group = sgtbx.space_group_info(symbol).group()
    out = set()
    for op in group.all_ops():
        r = op.r()
        if r.determinant() != 1:
            continue
        out.add(tuple(int(v) for v in r.as_double()))
    return sorted(out)


def main():
    lines = ["# Proper rotations of m-3m and 6/mmm (cctbx), matrix by rows"]
    for name, symbol in (("cubic", "P m -3 m"), ("hexagonal", "P 6/m m m")):
        rots = proper_rotations(symbol)
        lines.append("%s %d" % (name, len(rots)))
        lines.extend(" ".join("%d" % v for v in r) for r in rots)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
