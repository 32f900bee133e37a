#!/usr/bin/python3
"""Reference values of nelvin's section sampling, written into
density_maps/tests/data/nelvin_sections.txt.

Two maps of analytic densities on their grids:
  * a hexagonal cell (a = b = 5, c = 6, gamma = 120; cctbx's orthogonalisation, x along a,
    z along c*), 6 x 6 x 4 nodes: layer 2 in view 1 resampled on the Cartesian grid of the
    picture (2 nx + 1 by 2 ny + 1 nodes over the bounding box of the layer's parallelogram);
    each node taken back to fractions and interpolated in the layer by
    scipy.ndimage.map_coordinates(order=1, mode='grid-wrap') (the periodic bilinear
    interpolation of the layer);
  * an orthorhombic cell (4 x 5 x 6), 8 x 10 x 6 nodes: the 50 x 50 plane section with both
    plane angles 0 at the height of z layer 3 over the square 0..4 by 0..5 angstrom, by the
    same interpolation of that layer.

Run with /usr/bin/python3 from anywhere; it rewrites the fixture.
"""
import math
import os

import numpy as np
from cctbx import uctbx
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "density_maps", "tests", "data", "nelvin_sections.txt")


def density(n):
    """rho(i, j, k) at the nodes (i - 1)/nx ...: float32 values, index [i-1, j-1, k-1]."""
    nx, ny, nz = n
    x = np.arange(nx) / nx
    y = np.arange(ny) / ny
    z = np.arange(nz) / nz
    X, Y, Z = np.meshgrid(x, y, z, indexing="ij")
    r = (np.cos(2 * math.pi * X) + 0.5 * np.sin(2 * math.pi * Y) + 0.3 * np.cos(2 * math.pi * Z)
         + 0.25 * np.sin(2 * math.pi * (X + 2 * Y)))
    return r.astype(np.float32)


def wrap(c):
    w = c + 10.0
    return w - np.floor(w)


def main():
    lines = ["# nelvin section sampling references (tools/gen_nelvin_section_fixtures.py)"]
    # Oblique layer of the hexagonal cell.
    cell = uctbx.unit_cell((5, 5, 6, 90, 90, 120))
    M = np.array(cell.orthogonalization_matrix(), dtype=float).reshape(3, 3)
    Minv = np.linalg.inv(M)
    n = (6, 6, 4)
    rho = density(n)
    L = 2
    d = (L - 1) / n[2]
    corners = [M @ np.array(p) for p in ((0, 0, d), (0, 1, d), (1, 1, d), (1, 0, d))]
    xs = [c[0] for c in corners]
    ys = [c[1] for c in corners]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    ci, cj = 2 * n[0] + 1, 2 * n[1] + 1
    dx, dy = (x1 - x0) / (2 * n[0]), (y1 - y0) / (2 * n[1])
    zc = (M @ np.array((0, 0, d)))[2]
    layer = rho[:, :, L - 1].astype(float)
    lines.append("oblique %d %d" % (ci, cj))
    for j in range(cj):
        row = []
        for i in range(ci):
            f = Minv @ np.array((x0 + i * dx, y0 + j * dy, zc))
            fx, fy = wrap(f[0]), wrap(f[1])
            v = ndimage.map_coordinates(layer, [[fx * n[0]], [fy * n[1]]], order=1, mode="grid-wrap")[0]
            row.append("%.7g" % v)
        lines.append(" ".join(row))
    # Plane section of the orthorhombic cell at z layer 3.
    n = (8, 10, 6)
    rho = density(n)
    a, b, c = 4.0, 5.0, 6.0
    k = 3
    t = c * (k - 1) / n[2]
    layer = rho[:, :, k - 1].astype(float)
    lines.append("plane 50 50 %.7g" % t)
    for kk in range(50):
        row = []
        for j in range(50):
            P = j * a / 49.0
            Q = kk * b / 49.0
            v = ndimage.map_coordinates(layer, [[wrap(P / a) * n[0]], [wrap(Q / b) * n[1]]], order=1,
                                        mode="grid-wrap")[0]
            row.append("%.7g" % v)
        lines.append(" ".join(row))
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
