"""Positions and moments of magnetic-domain scene files, computed with numpy; writes
refinement/tests/data/magdom_domains_numpy.txt.

The case: three magnetic atoms with moments given by components, and four domains whose
operators are rotations of the group P 4/m m m (from cctbx.sgtbx) with translations. Each
domain d maps position x to P x + t (domains given with translations) and the Fourier
components S, T to P S, P T.

Lines: "atom" label x y z Rx Ry Rz Ix Iy Iz; "domain" d r11 r12 r13 r21 ... r33 t1 t2 t3;
"expect" d label x' y' z' S'(3) T'(3).

Run: /usr/bin/python3 tools/gen_magdom_fixtures.py
"""
import os

import numpy as np
from cctbx import sgtbx

from cctbx_helpers import cctbx_version

OUT = os.path.join(os.path.dirname(__file__), "..", "refinement", "tests", "data", "magdom_domains_numpy.txt")

ATOMS = [("Fe1", (0.1, 0.2, 0.3), (1.0, 2.0, 0.5), (0.0, 0.3, 0.0)),
         ("Fe2", (0.5, 0.25, 0.0), (-1.5, 0.0, 2.0), (0.2, 0.0, -0.4)),
         ("Co3", (0.0, 0.0, 0.5), (0.0, 0.0, 3.1), (0.0, 0.0, 0.0))]
TRANSLATIONS = [(0.0, 0.0, 0.0), (0.5, 0.0, 0.0), (0.0, 0.5, 0.5), (0.25, 0.25, 0.0)]


def main():
    g = sgtbx.space_group_info("P 4/m m m").group()
    ops = [op for op in g.all_ops()]
    chosen = [ops[1], ops[2], ops[5], ops[9]]
    lines = ["# magnetic domains " + cctbx_version() + ", numpy " + np.__version__]
    for label, x, r, i in ATOMS:
        lines.append("atom %s %s %s %s" % (label, " ".join("%g" % v for v in x), " ".join("%g" % v for v in r),
                                          " ".join("%g" % v for v in i)))
    for d, (op, t) in enumerate(zip(chosen, TRANSLATIONS), start=1):
        R = np.array(op.r().as_double()).reshape(3, 3)
        lines.append("domain %d %s %s" % (d, " ".join("%d" % v for v in R.flatten()), " ".join("%g" % v for v in t)))
        for label, x, r, i in ATOMS:
            xp = R @ np.array(x) + np.array(t)
            lines.append("expect %d %s %s %s %s" % (d, label, " ".join("%.6f" % v for v in xp),
                                                    " ".join("%.6f" % v for v in R @ np.array(r)),
                                                    " ".join("%.6f" % v for v in R @ np.array(i))))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
