#!/usr/bin/python3
"""Times matplotlib's contour generator (contourpy, as matplotlib 3.6 uses it, algorithm
"mpl2014") on the grids of bench/pg_contour_bench.cpp: 10 line levels and 8 filled bands of
50 profiles of 2000 points and of a 128 x 128 detector frame. Prints milliseconds per run
(best of 5) for the ratio against the kit's figures. Run: /usr/bin/python3
tools/bench_pg_contour_peers.py
"""

import contourpy
import numpy as np

from bench_timing import best


def series(nx, ny):
    x = 10 + 0.05 * np.arange(nx)
    z = np.empty((ny, nx))
    for j in range(ny):
        v = 50 - 0.2 * x
        for k in range(12):
            c, w = 15 + 7 * k + 0.02 * j, 0.1 + 0.01 * k
            v = v + (1000 + 20.0 * j * (k % 3)) * np.exp(-(x - c) ** 2 / (2 * w * w))
        z[j] = v
    return x, np.arange(1.0, ny + 1), z


def frame(n):
    seed = 20261228

    def nxt():
        nonlocal seed
        seed = (seed * 1664525 + 1013904223) % 2 ** 32
        return (seed >> 8) / 16777216.0

    spots = [(nxt() * n, nxt() * n, 200 + 2000 * nxt()) for _ in range(30)]
    z = np.empty((n, n))
    ii = np.arange(n)
    for j in range(n):
        row = np.array([20 + 10 * nxt() for _ in range(n)])
        for sx, sy, h in spots:
            row += h * np.exp(-((ii - sx) ** 2 + (j - sy) ** 2) / 8)
        z[j] = row
    ax = np.arange(1.0, n + 1)
    return ax, ax, z



def main():
    for name, (x, y, z) in (("series_2000x50", series(2000, 50)), ("frame_128x128", frame(128))):
        lo, hi = z.min(), z.max()
        levels = [lo + (hi - lo) * k / 11 for k in range(1, 11)]
        t = [lo + (hi - lo) * k / 8 for k in range(9)]
        gen = contourpy.contour_generator(x, y, z, name="mpl2014")
        lines = best(lambda: [gen.lines(level) for level in levels])
        filled = best(lambda: [gen.filled(t[k], t[k + 1]) for k in range(8)])
        print(f"{name}: lines {lines:.2f} ms, bands {filled:.2f} ms")


if __name__ == "__main__":
    main()
