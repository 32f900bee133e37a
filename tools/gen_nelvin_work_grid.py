"""Writes density_maps/tests/data/nelvin_work_grid.txt: a small density on a 5 x 4 x 3 cell
grid and its values on a working grid over a sub-range that crosses the cell's edges, by
scipy.ndimage.map_coordinates (order 1, periodic 'grid-wrap': node n + 1 is node 1).
Lines: nx ny nz; the three starts; the three steps; the density (x fastest); the working
grid of (nx+1)(ny+1)(nz+1) values (x fastest). Run with /usr/bin/python3."""
import os

import numpy as np
from scipy import ndimage

N = (5, 4, 3)
STARTS = (-0.05, 0.1, 0.3)
STEPS = (0.17, 0.23, 0.29)


def main():
    i, j, k = np.meshgrid(*(np.arange(n) for n in N), indexing="ij")
    rho = (np.sin(1.3 * i + 0.4) + 0.5 * np.cos(2.1 * j - 0.3 * k) + 0.2 * k * k).astype(np.float32)
    axes = []
    for n, s, d in zip(N, STARTS, STEPS):
        x = np.float32(s) + np.arange(n + 1, dtype=np.float32) * np.float32(d)
        x = np.where(x < 0, x + 1, np.where(x > 1, x - 1, x))
        axes.append(x.astype(np.float64) * n)
    gx, gy, gz = np.meshgrid(*axes, indexing="ij")
    work = ndimage.map_coordinates(rho.astype(np.float64), [gx, gy, gz], order=1, mode="grid-wrap")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "density_maps", "tests", "data",
                       "nelvin_work_grid.txt")
    with open(out, "w") as f:
        f.write("%d %d %d\n" % N)
        f.write(" ".join(repr(v) for v in STARTS) + "\n")
        f.write(" ".join(repr(v) for v in STEPS) + "\n")
        f.write(" ".join("%.9g" % v for v in rho.flatten(order="F")) + "\n")
        f.write(" ".join("%.9g" % v for v in work.flatten(order="F")) + "\n")


if __name__ == "__main__":
    main()
