#!/usr/bin/python3
"""Contour lines of an analytic section, by contourpy, written into
density_maps/tests/data/nelvin_contours.txt.

The section is a 13 x 11 grid over x = 0..1.2 and y = 0..1.0 (steps 0.1) of a single
Gaussian peak, rho = 10 exp(-((x - 0.55)^2 + (y - 0.45)^2) / 0.08), as float32 values. Its
levels are nelvin's: m0 + k (m1 - m0) / (n + 1) for n = 5 between the grid's minimum and
maximum. contourpy (serial algorithm, linear interpolation along the cell edges) gives each
level's lines; the fixture lists every vertex of every line of a level.

Run with /usr/bin/python3 from anywhere; it rewrites the fixture.
"""
import os

import contourpy
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "density_maps", "tests", "data", "nelvin_contours.txt")


def main():
    x = np.arange(13) * np.float32(0.1)
    y = np.arange(11) * np.float32(0.1)
    X, Y = np.meshgrid(x.astype(float), y.astype(float))  # shape (ny, nx)
    z = (10 * np.exp(-((X - 0.55) ** 2 + (Y - 0.45) ** 2) / 0.08)).astype(np.float32)
    m0, m1 = float(z.min()), float(z.max())
    n = 5
    levels = [np.float32(m0 + k * (m1 - m0) / (n + 1)) for k in range(1, n + 1)]
    gen = contourpy.contour_generator(x.astype(float), y.astype(float), z.astype(float), name="serial",
                                      line_type=contourpy.LineType.Separate)
    lines = ["# contourpy lines of a Gaussian section (tools/gen_contour_fixtures.py)",
             "grid 13 11 0.1 0.1"]
    for row in z:
        lines.append(" ".join("%.9g" % v for v in row))
    for lv in levels:
        segs = gen.lines(float(lv))
        pts = [p for s in segs for p in s]
        lines.append("level %.9g %d" % (lv, len(pts)))
        for p in pts:
            lines.append("%.9g %.9g" % (p[0], p[1]))
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
