#!/usr/bin/python3
"""Reference values for the density-map module murv_density_maps.

Sources, as packaged by Debian: NumPy (statistics in float64, summed exactly), exact rational arithmetic (the
peak fit's least squares, from logarithms by mpmath rounded once to double, so that the
results do not depend on the processor as the vectorised logarithm and LAPACK do), SciPy
(scipy.interpolate.RegularGridInterpolator for the interpolators, extended grids and sections;
scipy.ndimage.maximum_filter with the 18-neighbour footprint for the peak candidates), contourpy
(python3-contourpy, which scripts/install-deps need not install: this script alone uses it) for
the contour crossings on cell edges, and gemmi for the symmetry operators of P 1, P -1 and
P 1 21/c 1. Run: /usr/bin/python3 tools/gen_density_map_fixtures.py (byte-identical on re-runs:
every random draw is seeded, and every input is rounded to single precision first).

Writes murvlib/tests/data/density_maps_reference.txt: groups headed by a line of words, each
followed by records "<tag> <count> <values...>" (arrays in column-major order, first index
fastest); a line starting with "#" is a comment.
- "stats <name> <na> <nb> <nc>": grid, then max, min, mean, population standard deviation. The
  128^3 map of mean 1000 is not stored: both sides draw it from the same integer generator (see
  lcg_map) and only the statistics are stored.
- "bilinear" / "trilinear": corner values, offsets (some outside 0..1) and interpolated values.
- "extend <na> <nb> <nc>": grid, limits, and the extended grid by periodic trilinear interpolation.
- "section <plane> <layer> <n1> <n2>": the periodic grid of the extend group's last grid, the
  window and the section.
- "contour <ni> <nj> <nc>": grid, X, Y, levels, and the distinct contourpy vertices (x, y pairs).
- "peakfit <n>": an integer grid, the point, and the position from the least-squares quadratic.
- "maxima <n>": a map, the values at its candidates in band and scan order.
- "group <name>": the operators (9 rotation elements by rows, then 3 translations, per operator).
"""
import math
import os

from fractions import Fraction

import contourpy
import gemmi
import mpmath
import numpy as np
import scipy
from scipy.interpolate import RegularGridInterpolator
from scipy.ndimage import maximum_filter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "density_maps_reference.txt")


def f32(a):
    return np.asarray(a, dtype=np.float32)


def rec(out, tag, values):
    values = np.asarray(values, dtype=np.float64).ravel(order="F")
    out.append(f"{tag} {values.size} " + " ".join(repr(float(v)) for v in values))


def lcg_map(n):
    """The 128^3 map of mean 1000 and spread 1: seed = seed * 1664525 + 1013904223 (mod 2^32),
    u = (seed >> 8) / 2^24, value = 1000 + (u - 0.5) * 3.4641016 in single precision."""
    seeds = np.empty(n, dtype=np.uint64)
    s = 20261227
    for i in range(n):
        s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
        seeds[i] = s
    u = (seeds >> np.uint64(8)).astype(np.float32) / np.float32(16777216.0)
    return np.float32(1000.0) + (u - np.float32(0.5)) * np.float32(3.4641016)


def mean_std(g):
    """The mean and the population standard deviation with exactly rounded sums (math.fsum):
    numpy's vectorised sums group the terms differently on different processors."""
    v = [float(x) for x in np.asarray(g, dtype=np.float64).ravel()]
    mean = math.fsum(v) / len(v)
    return mean, math.sqrt(math.fsum((x - mean) ** 2 for x in v) / len(v))


def stats(out, rng):
    def one(name, grid):
        g = np.asarray(grid, dtype=np.float64)
        out.append(f"stats {name} " + " ".join(str(d) for d in grid.shape))
        rec(out, "grid", grid)
        rec(out, "result", [g.max(), g.min(), *mean_std(g)])

    one("random", f32(rng.normal(1.0, 3.0, size=(5, 4, 3))))
    for name, delta in (("var5e-5", np.sqrt(5e-5)), ("var4e-4", 0.02)):
        grid = np.empty((4, 4, 2), dtype=np.float32)
        idx = np.indices(grid.shape).sum(axis=0) % 2
        grid[...] = np.where(idx == 0, np.float32(1.0 + delta), np.float32(1.0 - delta))
        one(name, grid)
    big = lcg_map(128 ** 3).astype(np.float64)
    out.append("stats lcg128 128 128 128")
    rec(out, "result", [big.max(), big.min(), *mean_std(big)])


def interpolators(out, rng):
    corners = f32(rng.uniform(-2, 2, size=(2, 2)))
    pts = f32(rng.uniform(-0.2, 1.2, size=(12, 2)))
    f = RegularGridInterpolator(([0.0, 1.0], [0.0, 1.0]), corners.astype(np.float64), bounds_error=False, fill_value=None)
    out.append("bilinear")
    rec(out, "corners", corners)  # f(u, v) = corners[u, v]
    rec(out, "points", pts.T)
    rec(out, "values", f(pts.astype(np.float64)))
    corners3 = f32(rng.uniform(-2, 2, size=(2, 2, 2)))
    pts3 = f32(rng.uniform(-0.2, 1.2, size=(12, 3)))
    f3 = RegularGridInterpolator(([0.0, 1.0],) * 3, corners3.astype(np.float64), bounds_error=False, fill_value=None)
    out.append("trilinear")
    rec(out, "corners", corners3)
    rec(out, "points", pts3.T)
    rec(out, "values", f3(pts3.astype(np.float64)))


def periodic_interpolator(grid):
    padded = np.pad(grid.astype(np.float64), [(0, 1)] * grid.ndim, mode="wrap")
    axes = [np.arange(n + 1) / n for n in grid.shape]
    return RegularGridInterpolator(axes, padded)


def extend_and_sections(out, rng):
    grid = f32(rng.uniform(-1, 3, size=(5, 4, 3)))
    f = periodic_interpolator(grid)
    for limits in ([-0.5, 0.5, 0.1, 0.9, 0.25, 1.25], [1.3, 2.1, -2.6, -1.8, 0.0, 0.5]):
        lim = f32(limits).astype(np.float64)
        na, nb, nc = grid.shape
        axes = []
        for a, n in enumerate((na, nb, nc)):
            lo, hi = lim[2 * a], lim[2 * a + 1]
            axes.append((lo + np.arange(n + 1) * abs(hi - lo) / n) % 1.0)
        mesh = np.stack(np.meshgrid(*axes, indexing="ij"), axis=-1)
        out.append("extend 5 4 3")
        rec(out, "grid", grid)
        rec(out, "limits", lim)
        rec(out, "result", f(mesh))
    # Sections: plane code -> (in-plane axis p, in-plane axis q, perpendicular axis).
    planes = {1: (0, 1, 2), 2: (1, 2, 0), 3: (2, 0, 1)}
    for plane, layer, window, npts in ((1, 2, [0.1, 0.0, 0.9, 1.0], (7, 5)), (2, 4, [-0.3, 0.2, 0.6, 1.4], (6, 4)),
                                       (3, 1, [0.0, 0.0, 1.0, 1.0], (4, 6))):
        p, q, l = planes[plane]
        n = grid.shape
        lay = layer % (n[l] + 1)
        lay = 1 if lay == 0 else lay
        w = f32(window).astype(np.float64)
        a = (w[0] + np.arange(npts[0]) * (w[2] - w[0]) / (npts[0] - 1)) % 1.0
        b = (w[1] + np.arange(npts[1]) * (w[3] - w[1]) / (npts[1] - 1)) % 1.0
        sec = np.empty(npts)
        for i in range(npts[0]):
            for j in range(npts[1]):
                pt = [0.0, 0.0, 0.0]
                pt[p], pt[q], pt[l] = a[i], b[j], (lay - 1) / n[l]
                sec[i, j] = f([pt])[0]
        out.append(f"section {plane} {layer} {npts[0]} {npts[1]}")
        rec(out, "grid", grid)
        rec(out, "window", w)
        rec(out, "result", sec)


def contours(out, rng):
    ni, nj = 7, 6
    grid = f32(rng.uniform(0, 10, size=(ni, nj)))
    x = f32(np.cumsum(rng.uniform(0.5, 1.5, size=ni)))
    y = f32(np.cumsum(rng.uniform(0.5, 1.5, size=nj)))
    levels = f32([2.5, 7.25, 5.0])
    gen = contourpy.contour_generator(x.astype(np.float64), y.astype(np.float64), grid.T.astype(np.float64),
                                      name="serial", line_type=contourpy.LineType.Separate)
    verts = set()
    for z in levels:
        for line in gen.lines(float(z)):
            for vx, vy in line:
                verts.add((round(float(vx), 9), round(float(vy), 9)))
    verts = sorted(verts)
    out.append(f"contour {ni} {nj} {len(levels)}")
    rec(out, "grid", grid)
    rec(out, "x", x)
    rec(out, "y", y)
    rec(out, "levels", levels)
    rec(out, "vertices", np.array(verts).T)


def offsets19():
    return [(a, b, c) for a in (-1, 0, 1) for b in (-1, 0, 1) for c in (-1, 0, 1) if abs(a) + abs(b) + abs(c) <= 2]


def solve_exact(a, b):
    """x with a x = b, by Gaussian elimination in rationals (a square and regular)."""
    n = len(b)
    m = [list(row) + [rhs] for row, rhs in zip(a, b)]
    for c in range(n):
        p = next(r for r in range(c, n) if m[r][c] != 0)
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c and m[r][c] != 0:
                f = m[r][c] / m[c][c]
                m[r] = [x - f * y for x, y in zip(m[r], m[c])]
    return [m[r][n] / m[r][r] for r in range(n)]


def peakfit(out, rng):
    n = 5
    # Two Gaussian blobs off the grid point, with noise, and one random grid (its fitted offset
    # exceeds a grid step, so the point stays where it is).
    centre = np.indices((n, n, n)).transpose(1, 2, 3, 0).astype(np.float64)
    for case, shift in enumerate([(0.3, -0.2, 0.4), (-0.45, 0.1, -0.3), None]):
        i, j, k = 2, 2, 2  # 0-based point
        if shift is None:
            g = rng.integers(100, 700, size=(n, n, n)).astype(np.int32)
            g[i, j, k] = 1000
        else:
            r2 = np.sum((centre - (np.array([i, j, k]) + np.array(shift))) ** 2, axis=-1)
            noise = rng.integers(0, 30, size=(n, n, n))
            blob = np.vectorize(lambda v: float(mpmath.exp(-mpmath.mpf(v) / 2)))(r2)
            g = np.rint(900 * blob + noise).astype(np.int32)
        # The normal equations of the quadratic through the 19 points, solved exactly: the
        # design has full rank, so this is the least-squares solution.
        rows, vals = [], []
        for a, b, c in offsets19():
            rows.append([Fraction(v) for v in (1, a, b, c, Fraction(a * a, 2), Fraction(b * b, 2), Fraction(c * c, 2),
                                               a * b, a * c, b * c)])
            vals.append(Fraction(float(mpmath.log(max(int(g[(i + a) % n, (j + b) % n, (k + c) % n]), 1)))))
        ata = [[sum(r[p] * r[q] for r in rows) for q in range(10)] for p in range(10)]
        atv = [sum(r[p] * v for r, v in zip(rows, vals)) for p in range(10)]
        s = solve_exact(ata, atv)
        h = [[s[4], s[7], s[8]], [s[7], s[5], s[9]], [s[8], s[9], s[6]]]
        d = [-x for x in solve_exact(h, s[1:4])]
        if any(abs(x) > 1 for x in d):
            d = [Fraction(0)] * 3
        pos = [float(((p + x) / n) % 1) for p, x in zip((i, j, k), d)]
        pos = [0.0 if (p <= 0.001 or p >= 0.999) else p for p in pos]
        out.append(f"peakfit {n}")
        rec(out, "grid", g)
        rec(out, "point", [i + 1, j + 1, k + 1])
        rec(out, "result", pos)


FOOTPRINT = np.array([[[abs(a) + abs(b) + abs(c) <= 2 for c in (-1, 0, 1)] for b in (-1, 0, 1)] for a in (-1, 0, 1)])


def working(grid):
    top = max(grid.max(), abs(grid.min()))
    s = np.float32(1000.0) / np.float32(top)
    w = grid * s
    return np.where(w >= 0, np.floor(w + np.float32(0.5)), -np.floor(-w + np.float32(0.5))).astype(np.int32)


def maxima(out, rng):
    n = 8
    while True:
        grid = f32(rng.uniform(-1, 1, size=(n, n, n)))
        w = working(grid)
        # No two 18-neighbours share a working value (so the tie rule never decides).
        ties = False
        for a, b, c in offsets19():
            if (a, b, c) != (0, 0, 0) and np.any(w == np.roll(w, (-a, -b, -c), axis=(0, 1, 2))):
                ties = True
                break
        if not ties:
            break
    mf = maximum_filter(w, footprint=FOOTPRINT, mode="wrap")
    found = []
    for k in range(n):
        for j in range(n):
            for i in range(n):
                v = w[i, j, k]
                if v >= 1 and v == mf[i, j, k]:
                    found.append(((1000 - v) // 10 + 1, k, j, i, grid[i, j, k]))
    found.sort(key=lambda t: (t[0], t[1], t[2], t[3]))
    out.append(f"maxima {n}")
    rec(out, "grid", grid)
    rec(out, "values", [t[4] for t in found])


def groups(out):
    for name in ("P 1", "P -1", "P 1 21/c 1"):
        sg = gemmi.find_spacegroup_by_name(name)
        vals = []
        for op in sg.operations():
            vals += [r / op.DEN for row in op.rot for r in row]
            vals += [t / op.DEN for t in op.tran]
        out.append("group " + name.replace(" ", "_"))
        rec(out, "ops", vals)


def main():
    rng = np.random.default_rng(20261227)
    out = [f"# generated by tools/gen_density_map_fixtures.py (NumPy {np.__version__}, SciPy {scipy.__version__}, "
           f"contourpy {contourpy.__version__}, gemmi {gemmi.__version__}); do not edit"]
    stats(out, rng)
    interpolators(out, rng)
    extend_and_sections(out, rng)
    contours(out, rng)
    peakfit(out, rng)
    maxima(out, rng)
    groups(out)
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
