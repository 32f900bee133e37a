"""The number of quadratic and quartic forms in h, k, l left invariant by each Laue class, with
the rotations cctbx (sgtbx) gives for a group of the class, for the editor's term tables of the
shift and size/strain pages (editor/tests/data/laue_invariants.txt). Run with Debian's
/usr/bin/python3 from the source root."""
import itertools
import sys

import numpy as np
from cctbx import sgtbx

sys.path.insert(0, "tools")
from cctbx_helpers import cctbx_version  # noqa: E402

# The classes of the page lists with a space group of each (rhombohedral axes for -3R, -3mR).
CLASSES = [
    ("-1", "P -1"), ("1 2/m 1", "P 1 2/m 1"), ("1 1 2/m", "P 1 1 2/m"), ("mmm", "P m m m"),
    ("4/m", "P 4/m"), ("4/mmm", "P 4/m m m"), ("-3R", "R -3 :R"), ("-3mR", "R -3 m :R"),
    ("-3H", "P -3"), ("-3m1", "P -3 m 1"), ("-31m", "P -3 1 m"), ("6/m", "P 6/m"),
    ("6/mmm", "P 6/m m m"), ("m3", "P m -3"), ("m3m", "P m -3 m"),
]


def monomials(degree):
    return [e for e in itertools.product(range(degree + 1), repeat=3) if sum(e) == degree]


def invariant_count(rotations, degree):
    """The trace of the group average of the action on the forms of the degree: the dimension
    of the invariant forms. Indices transform as h' = h R."""
    mons = monomials(degree)
    index = {m: i for i, m in enumerate(mons)}
    avg = np.zeros((len(mons), len(mons)))
    for r in rotations:
        # The form x^e under h -> h R: expand prod_j (sum_i h_i R_ij)^e_j.
        for col, e in enumerate(mons):
            poly = {(0, 0, 0): 1.0}
            for j in range(3):
                for _ in range(e[j]):
                    nxt = {}
                    for m, c in poly.items():
                        for i in range(3):
                            if r[i][j] == 0:
                                continue
                            mm = list(m)
                            mm[i] += 1
                            nxt[tuple(mm)] = nxt.get(tuple(mm), 0.0) + c * r[i][j]
                    poly = nxt
            for m, c in poly.items():
                avg[index[m], col] += c
    avg /= len(rotations)
    return int(round(np.trace(avg)))


def main():
    out = ["# Invariant quadratic and quartic forms in h, k, l by Laue class " + cctbx_version(),
           "# class  quadratic  quartic"]
    for name, symbol in CLASSES:
        g = sgtbx.space_group_info(symbol).group()
        rots = []
        for op in g.all_ops():
            r = np.array(op.r().as_double()).reshape(3, 3)
            if not any(np.array_equal(r, q) for q in rots):
                rots.append(r)
        out.append("%-8s %3d %3d" % (name.replace(" ", "_"), invariant_count(rots, 2), invariant_count(rots, 4)))
    with open("editor/tests/data/laue_invariants.txt", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
