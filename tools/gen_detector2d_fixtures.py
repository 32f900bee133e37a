"""Fixtures of the plot program's detector-viewer tests (plot/tests/data/detector2d/).

Sources and how each file is derived (numpy and scipy, in double precision):
  * grid_table.txt: the reciprocal-space grid built from a table of h, k, l per pixel and
    frame (6 x 5 pixels, 4 frames; three entries have no hkl and are skipped) with counts
    that have fractional parts and negative values. The transcription of the grid: limits
    from the numor's own limits and the eight corners, steps from the centre pixel
    (nv/2, nw/2, nf/2) and its three neighbours, divisions nint(range / step) (at least 1),
    the cube-root rescaling to one cell per pixel and frame, the cell of a pixel
    nint((hkl - min) / step) counted by numpy.histogramdd with the truncated counts as
    weights, the means, and inner cells below 0.001 replaced by the mean of their six
    neighbours. nint rounds halves away from zero. The table's offset is chosen so that no
    pixel lies within 0.001 of a cell boundary and no range / step within 0.001 of a half,
    so single-precision arithmetic gives the same cells.
  * grid_geometry.txt: a synthetic omega-scan numor on a flat 32 x 32 detector (distance
    488, pixels 2 x 2) with a known UB matrix: its parameters, and the limits, steps and
    divisions of its grid, with h, k, l of every pixel from a transcription of the
    normal-beam geometry (pixel direction, scattering vector in the laboratory frame, the
    omega, chi and phi rotations undone, then UB^-1).
  * bilinear.txt: cut points inside a 6 x 9 image and the values of
    scipy.interpolate.RegularGridInterpolator(method="linear") there.

Run with Debian's python3 (numpy, scipy):
    /usr/bin/python3 tools/gen_detector2d_fixtures.py
The output is byte-identical when re-run.
"""
import os

import numpy as np
from scipy.interpolate import RegularGridInterpolator

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "plot", "tests", "data", "detector2d")


def nint(x):
    return np.sign(x) * np.floor(np.abs(x) + 0.5)


def f9(x):
    return "%.9g" % float(np.float32(x))


def grid(nv, nw, nf, hmin, hmax, hkl_of, counts):
    """The grid transcription; returns its figures, the smallest distance of a pixel's cell
    index from a half (margin) and that of range / step (div_margin)."""
    mn, mx = np.array(hmin, float), np.array(hmax, float)
    for a in (1, nv):
        for b in (1, nw):
            for f in (1, nf):
                q = hkl_of(a, b, f)
                if q is not None:
                    mn, mx = np.minimum(mn, q), np.maximum(mx, q)
    ca, cb, cf = max(nv // 2, 1), max(nw // 2, 1), max(nf // 2, 1)
    c = hkl_of(ca, cb, cf)
    step = np.zeros(3)
    for p in ((min(ca + 1, nv), cb, cf), (ca, min(cb + 1, nw), cf), (ca, cb, min(cf + 1, nf))):
        q = hkl_of(*p)
        if q is not None:
            step = np.maximum(step, np.abs(q - c))
    step = np.maximum(step, 1e-6)
    rng = mx - mn
    div0 = np.maximum(1, nint(rng / step)).astype(int)
    margin = np.min(np.abs(np.abs(np.modf(rng / step)[0]) - 0.5))
    factor = np.cbrt(np.prod(div0.astype(float)) / (nf * nw * nv))
    steps0 = step.copy()
    step = np.maximum(step * factor, 1e-6)
    div = np.maximum(1, nint(rng / step)).astype(int)
    margin = min(margin, np.min(np.abs(np.abs(np.modf(rng / step)[0]) - 0.5)))
    div_margin = margin
    idx, w = [], []
    for f in range(1, nf + 1):
        for b in range(1, nw + 1):
            for a in range(1, nv + 1):
                q = hkl_of(a, b, f)
                if q is None:
                    continue
                u = (q - mn) / step
                margin = min(margin, np.min(np.abs(np.abs(u - np.floor(u)) - 0.5)))
                i = nint(u)
                if np.all(i >= 1) and np.all(i <= div):
                    idx.append(i)
                    w.append(np.trunc(counts[(b - 1) * nv + a - 1][f - 1]))
    edges = [np.arange(0.5, d + 1.0, 1.0) for d in div]
    idx = np.array(idx).reshape(-1, 3)
    n, _ = np.histogramdd(idx, bins=edges)
    s, _ = np.histogramdd(idx, bins=edges, weights=np.array(w))
    mean = np.where(n != 0, s / np.where(n != 0, n, 1), 0.0)
    filled = mean.copy()
    for h in range(1, div[0] - 1):
        for k in range(1, div[1] - 1):
            for l in range(1, div[2] - 1):
                if mean[h, k, l] < 0.001:
                    filled[h, k, l] = (mean[h - 1, k, l] + mean[h + 1, k, l] + mean[h, k - 1, l] + mean[h, k + 1, l]
                                       + mean[h, k, l - 1] + mean[h, k, l + 1]) / 6.0
    return dict(min=mn, max=mx, range=rng, div0=div0, steps0=steps0, step=step, div=div, cells=filled,
                margin=margin, div_margin=div_margin)


def expected_lines(g):
    out = ["min " + " ".join(f9(x) for x in g["min"]), "max " + " ".join(f9(x) for x in g["max"]),
           "range " + " ".join(f9(x) for x in g["range"]), "initial " + " ".join(str(d) for d in g["div0"]),
           "steps0 " + " ".join(f9(x) for x in g["steps0"]), "step " + " ".join(f9(x) for x in g["step"]),
           "divisions " + " ".join(str(d) for d in g["div"])]
    return out


def table_fixture():
    nv, nw, nf = 6, 5, 4
    missing = {(2, 3, 1), (6, 1, 2), (4, 4, 3)}
    counts = [[((p * 7 + f * 11) % 23) - 3 + 0.9 for f in range(1, nf + 1)] for p in range(1, nv * nw + 1)]
    for offset in np.arange(0.0, 0.05, 0.0007):
        def hkl_of(a, b, f):
            if (a, b, f) in missing:
                return None
            q = [0.31 + offset + 0.052 * a + 0.013 * b + 0.007 * f + 0.002 * a * b,
                 -0.4 + 0.011 * a + 0.047 * b + 0.003 * f * f,
                 1.2 + 0.004 * a + 0.006 * b + 0.061 * f + 0.5 * offset]
            return np.array([float(np.float32(x)) for x in q])
        centre = hkl_of(3, 3, 2)
        g = grid(nv, nw, nf, centre, centre, hkl_of, counts)
        if g["margin"] > 0.001:
            break
    else:
        raise SystemExit("no table offset keeps the pixels away from the cell boundaries")
    lines = ["dims %d %d %d" % (nv, nw, nf), "hmin " + " ".join(f9(x) for x in centre),
             "hmax " + " ".join(f9(x) for x in centre)]
    for f in range(1, nf + 1):
        for b in range(1, nw + 1):
            for a in range(1, nv + 1):
                q = hkl_of(a, b, f)
                lines.append("pixel %d %d %d " % (a, b, f) + ("none" if q is None else " ".join(f9(x) for x in q)))
    for p in range(nv * nw):
        lines.append("counts %d " % (p + 1) + " ".join(f9(c) for c in counts[p]))
    lines += expected_lines(g)
    cells = g["cells"]
    for l in range(g["div"][2]):
        for k in range(g["div"][1]):
            for h in range(g["div"][0]):
                lines.append("cell %d %d %d %s" % (h + 1, k + 1, l + 1, f9(cells[h, k, l])))
    return lines


def rot_phi(t):
    c, s = np.cos(np.radians(t)), np.sin(np.radians(t))
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


def rot_chi(t):
    c, s = np.cos(np.radians(t)), np.sin(np.radians(t))
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def geometry_fixture():
    n, dist, pix, wave = 32, 488.0, 2.0, 0.84
    phi, chi, gamma = 30.0, 40.0, 35.0
    nf = 5
    omegas = [10.0 + 0.1 * f for f in range(nf)]
    b_star = np.diag([1 / 5.1, 1 / 6.3, 1 / 7.2])
    u = rot_phi(12.0) @ rot_chi(-7.0)
    ub = u @ b_star
    ub = np.array([[float(np.float32(x)) for x in row] for row in ub])
    ub_inv = np.linalg.inv(ub)
    hmin = hmax = [1.0, 2.0, 3.0]

    def hkl_of(a, b, f):
        centre = 0.5 * (n - 1)
        X = (centre - b) * pix
        Z = -pix * (centre - a)
        g = gamma + np.degrees(np.arctan2(X, dist))
        nu = np.degrees(np.arctan2(Z, np.hypot(X, dist)))
        z4 = np.array([np.sin(np.radians(g)) * np.cos(np.radians(nu)),
                       np.cos(np.radians(g)) * np.cos(np.radians(nu)) - 1.0, np.sin(np.radians(nu))]) / wave
        z1 = rot_phi(phi).T @ (rot_chi(chi).T @ (rot_phi(omegas[f - 1]).T @ z4))
        return ub_inv @ z1

    counts = [[0.0] * nf for _ in range(n * n)]
    g = grid(n, n, nf, hmin, hmax, hkl_of, counts)
    if g["div_margin"] < 0.001:
        raise SystemExit("a range / step of the geometry lies near a half")
    lines = ["detector %d %s %s" % (n, f9(dist), f9(pix)), "wave " + f9(wave),
             "angles %s %s %s" % (f9(phi), f9(chi), f9(gamma)), "omegas " + " ".join(f9(o) for o in omegas),
             "hmin " + " ".join(f9(x) for x in hmin), "hmax " + " ".join(f9(x) for x in hmax)]
    for row in ub:
        lines.append("ub " + " ".join(f9(x) for x in row))
    lines += expected_lines(g)[:-1]  # the final divisions depend on which pixels bin where
    lines.append("astar " + " ".join(f9(np.linalg.norm(ub[:, j])) for j in range(3)))
    # The cursor read-out of pixel row 20, column 10 at frame 3: UB^-1 times its vector.
    lines.append("readout 20 10 3 " + " ".join(f9(x) for x in hkl_of(20, 10, 3)))
    return lines


def bilinear_fixture():
    x = np.arange(1.0, 7.0)
    y = np.arange(1.0, 10.0)
    z = np.array([[(3.0 * i + 1.7 * j + 0.25 * i * j) % 11.0 for j in y] for i in x])
    f = RegularGridInterpolator((x, y), z, method="linear")
    points = [(3.5, 7.25), (1.0, 1.0), (5.99, 8.5), (2.2, 3.7), (4.75, 1.1), (6.0, 9.0)]
    lines = ["image %d %d" % (len(x), len(y))]
    for j in range(len(y)):
        lines.append("row " + " ".join(f9(z[i, j]) for i in range(len(x))))
    for p in points:
        lines.append("point %s %s %s" % (f9(p[0]), f9(p[1]), f9(f([p])[0])))
    return lines


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, lines in (("grid_table.txt", table_fixture()), ("grid_geometry.txt", geometry_fixture()),
                        ("bilinear.txt", bilinear_fixture())):
        with open(os.path.join(OUT, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
