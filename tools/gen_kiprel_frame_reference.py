#!/usr/bin/python3
"""Writes the reference of the reciprocal viewer's plot frame, node count and zone bases,
for reciprocal_viewer/tests/kiprel_frame_test.cpp, from cctbx's reciprocal metric and numpy:

- "frame" rows: a cell, two non-parallel reciprocal-lattice vectors u1, u2 (reals) and a
  vector v = p u1 + q u2 of their plane; the expected frame coordinates of v: with the
  Cartesian reciprocal vectors from cctbx's fractionalization matrix (h* = F^-T h), e1 along
  u1, e2 the unit vector of u2's part normal to u1, the coordinates are (e1.v*, e2.v*, 0);
- "count" rows: a cell and d_min; the number of reciprocal-lattice points h != 0 with
  d(h) >= d_min, from cctbx's miller.build_set in P 1 with Friedel mates kept (the whole
  sphere);
- "zone" rows: a cell, a zone axis uvw and d_min; the lengths |h| (1/angstrom) of the
  shortest reciprocal vector obeying h.uvw = 0 within d_min and of the shortest one not
  collinear with it, by enumeration with cctbx's d-spacings (0 0 when there is no pair).

Values are written with 9 significant digits. Run with Debian's /usr/bin/python3 from any
directory (python3-cctbx, python3-numpy installed):

    /usr/bin/python3 tools/gen_kiprel_frame_reference.py

Output: reciprocal_viewer/tests/data/frame_reference.tsv.
"""
import itertools
import os
import random

import numpy
from cctbx import crystal, miller, uctbx

from cctbx_helpers import cctbx_version

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "reciprocal_viewer", "tests", "data", "frame_reference.tsv")

CELLS = [
    (5.0, 5.0, 5.0, 90.0, 90.0, 90.0),
    (4.2, 6.3, 7.9, 90.0, 104.5, 90.0),
    (5.1, 6.7, 8.3, 78.0, 95.0, 112.0),
    (3.9, 3.9, 11.2, 90.0, 90.0, 120.0),
    (7.3, 5.6, 9.1, 101.0, 87.0, 93.5),
]


def rec_cart(cell, h):
    """Cartesian reciprocal vector of fractional indices h (1/angstrom)."""
    f = numpy.array(uctbx.unit_cell(cell).fractionalization_matrix()).reshape(3, 3)
    return f.T @ numpy.array(h, dtype=float)


def g(x):
    return "%.9g" % x


def frame_rows(rng):
    rows = []
    for cell in CELLS:
        n = 0
        while n < 6:
            u1 = [rng.randint(-3, 3) + rng.choice([0, 0.5]) for _ in range(3)]
            u2 = [rng.randint(-3, 3) for _ in range(3)]
            c1, c2 = rec_cart(cell, u1), rec_cart(cell, u2)
            if numpy.linalg.norm(numpy.cross(c1, c2)) < 1e-3 * numpy.linalg.norm(c1) * numpy.linalg.norm(c2):
                continue
            e1 = c1 / numpy.linalg.norm(c1)
            e2 = c2 - (c2 @ e1) * e1
            e2 /= numpy.linalg.norm(e2)
            p, q = rng.randint(-4, 4), rng.randint(-4, 4)
            v = [p * a + q * b for a, b in zip(u1, u2)]
            cv = rec_cart(cell, v)
            rows.append(["frame", *map(g, cell), *map(g, u1), *map(g, u2), *map(g, v),
                         g(cv @ e1), g(cv @ e2), "0"])
            n += 1
    return rows


def count_rows():
    rows = []
    for cell, d_min in itertools.product(CELLS, (1.3, 0.99)):
        sym = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1")
        ms = miller.build_set(sym, anomalous_flag=True, d_min=d_min)
        # build_set keeps d >= d_min within its own tolerance; count exactly from the d-spacings
        d = ms.d_spacings().data()
        rows.append(["count", *map(g, cell), g(d_min), str(sum(1 for x in d if x >= d_min))])
    return rows


def zone_rows():
    rows = []
    for cell in CELLS:
        uc = uctbx.unit_cell(cell)
        for uvw, d_min in (((0, 0, 1), 1.0), ((1, 1, 0), 1.0), ((1, 0, 2), 0.8), ((0, 0, 1), 50.0)):
            lim = 12
            cands = []
            for h in itertools.product(range(-lim, lim + 1), repeat=3):
                if h == (0, 0, 0) or sum(a * b for a, b in zip(h, uvw)) != 0:
                    continue
                s2 = uc.d_star_sq(h)
                if s2 <= 1.0 / d_min ** 2:
                    cands.append((s2, h))
            cands.sort()
            rx = ry = 0.0
            if cands:
                s1, h1 = cands[0]
                for s2, h2 in cands:
                    if numpy.linalg.norm(numpy.cross(h1, h2)) > 0:
                        rx, ry = s1 ** 0.5, s2 ** 0.5
                        break
            rows.append(["zone", *map(g, cell), *map(str, uvw), g(d_min), g(rx), g(ry)])
    return rows


def main():
    rng = random.Random(20261228)
    rows = frame_rows(rng) + count_rows() + zone_rows()
    with open(OUT, "w") as f:
        f.write("# kiprel frame, node counts and zone bases from cctbx and numpy " + cctbx_version() + "\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    print(f"{len(rows)} rows in {os.path.relpath(OUT)}")


if __name__ == "__main__":
    main()
