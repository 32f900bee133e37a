#!/usr/bin/python3
"""Reference values for the kit's contour maps (kit/core/pg_contour).

Sources, as packaged by Debian: matplotlib 3.6 (python3-matplotlib; its default contour
generator) for the contour line segments, NumPy for the band areas. Run:
/usr/bin/python3 tools/gen_pg_contour_fixtures.py (byte-identical on re-runs: no random draws).

Writes kit/tests/core/data/pg_contour_reference.txt, records of whitespace-separated words:
- "grid <nx> <ny>", then "x <values>", "y <values>", "z <values>" (z column-major, first
  index fastest): z = sin x * cos y on a 40 x 30 grid;
- "levels <n> <values>", then for each matplotlib segment "seg <level index> x1 y1 x2 y2";
- "thresholds <n+1> <values>", then "band <k> <area>": the area where t_k <= z < t_{k+1}
  (the last band closed) of the piecewise-linear surface made of four triangles a cell,
  meeting at the cell's centre, which takes the mean of the four corners. Each triangle's
  share comes from the closed form of the area below a level of a linear function.
"""
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "kit", "tests", "core", "data", "pg_contour_reference.txt")


def area_below(f, tri_area, t):
    """Area of triangles (rows of f: the three vertex values) where the linear f <= t."""
    f = np.sort(f, axis=1)
    f0, f1, f2 = f[:, 0], f[:, 1], f[:, 2]
    out = np.zeros(len(f))
    with np.errstate(divide="ignore", invalid="ignore"):
        lower = tri_area * (t - f0) ** 2 / ((f1 - f0) * (f2 - f0))
        upper = tri_area * (1 - (f2 - t) ** 2 / ((f2 - f0) * (f2 - f1)))
    out = np.where(t >= f2, tri_area, out)
    out = np.where((t > f0) & (t <= f1) & (f1 > f0), lower, out)
    out = np.where((t > f1) & (t < f2), upper, out)
    return out


def main():
    nx, ny = 40, 30
    x = np.linspace(-3.0, 3.0, nx)
    y = np.linspace(-2.0, 2.5, ny)
    Z = np.sin(x)[None, :] * np.cos(y)[:, None]  # Z[j, i]
    levels = np.linspace(-0.8, 0.8, 9)
    cs = plt.contour(x, y, Z, levels=levels)
    lines = [f"grid {nx} {ny}",
             "x " + " ".join(repr(float(v)) for v in x),
             "y " + " ".join(repr(float(v)) for v in y),
             "z " + " ".join(repr(float(v)) for v in Z.ravel(order="C"))]
    lines.append(f"levels {len(levels)} " + " ".join(repr(float(v)) for v in levels))
    for k, segs in enumerate(cs.allsegs):
        for poly in segs:
            for p, q in zip(poly[:-1], poly[1:]):
                if np.allclose(p, q):
                    continue
                lines.append(f"seg {k} {p[0]!r} {p[1]!r} {q[0]!r} {q[1]!r}")
    # Triangles: each cell's four corners with its centre.
    zmin, zmax = Z.min(), Z.max()
    g = 8
    t = [zmin + (zmax - zmin) * k / g for k in range(g + 1)]
    fa, fb, fc, fd = Z[:-1, :-1], Z[:-1, 1:], Z[1:, 1:], Z[1:, :-1]
    mid = (fa + fb + fc + fd) / 4
    dx = np.diff(x)[None, :]
    dy = np.diff(y)[:, None]
    tri_area = np.broadcast_to(dx * dy / 4, fa.shape).ravel()
    tris = [np.stack([p.ravel(), q.ravel(), mid.ravel()], axis=1) for p, q in ((fa, fb), (fb, fc), (fc, fd), (fd, fa))]
    lines.append(f"thresholds {len(t)} " + " ".join(repr(float(v)) for v in t))
    for k in range(g):
        area = 0.0
        for f in tris:
            hi = tri_area if k == g - 1 else area_below(f, tri_area, t[k + 1])
            area += float(np.sum(hi - area_below(f, tri_area, t[k]) * (k > 0)))
        lines.append(f"band {k} {area!r}")
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
