#!/usr/bin/python3
"""Writes the two cases of bench/engine_cycle_bench.cpp: the points and reflections of a
PbSO4-sized neutron constant-wavelength pattern (Pnma, a = 8.482, b = 5.398, c = 6.958 A,
lambda = 1.9095 A, 2theta 10 to 155.95 degrees in 0.05 steps: 2,920 points, the reflections of
the unique set of mmm with Pnma's conditions) with 35 refined parameters, and of a 100-atom P1
cell (a = 9.1, b = 9.7, c = 10.3 A, alpha = beta = gamma = 90 degrees for the position, lambda =
1.5406 A, 2theta 10 to 70 degrees: the unique set of -1) with x, y, z, B of every atom and 20
further parameters (420). Each reflection gets its position and FWHM (Caglioti U = 0.1, V =
-0.2, W = 0.15); the benchmark fills each reflection's derivative row itself from a seeded
generator, since the time of a cycle depends on the rows' length and density, not on their
values.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_cycle_bench_cases.py

Output: bench/data/cycle_cases.txt: per case a line "case NAME npar thmin step npts", then
"refl POSITION FWHM" lines in increasing position.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "bench", "data", "cycle_cases.txt")


def fwhm(tth):
    t = math.tan(math.radians(tth / 2))
    return math.sqrt(max(0.1 * t * t - 0.2 * t + 0.15, 1e-4))


def reflections(cell, lam, tth_min, tth_max, allowed, unique):
    a, b, c = cell
    smax = math.sin(math.radians(tth_max / 2)) / lam
    hmax = [int(2 * smax * x) + 1 for x in cell]
    out = {}
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(-hmax[1], hmax[1] + 1):
            for l in range(-hmax[2], hmax[2] + 1):
                if (h, k, l) == (0, 0, 0) or not allowed(h, k, l):
                    continue
                s = 0.5 * math.sqrt((h / a) ** 2 + (k / b) ** 2 + (l / c) ** 2)
                if s * lam >= 1:
                    continue
                tth = 2 * math.degrees(math.asin(s * lam))
                if tth_min <= tth <= tth_max:
                    out[unique(h, k, l)] = tth
    return sorted(out.values())


def pnma(h, k, l):
    if h == 0 and (k + l) % 2:
        return False
    if l == 0 and h % 2:
        return False
    if k == 0 and l == 0 and h % 2:
        return False
    if h == 0 and l == 0 and k % 2:
        return False
    if h == 0 and k == 0 and l % 2:
        return False
    return True


def main():
    lines = []
    cases = [
        ("pbso4", 35, 10.0, 0.05, 2920, (8.482, 5.398, 6.958), 1.9095, pnma, lambda h, k, l: (abs(h), abs(k), abs(l))),
        ("p1_100_atoms", 420, 10.0, 0.02, 3001, (9.1, 9.7, 10.3), 1.5406, lambda h, k, l: True,
         lambda h, k, l: max((h, k, l), (-h, -k, -l))),
    ]
    for name, npar, thmin, step, npts, cell, lam, allowed, unique in cases:
        thmax = thmin + step * (npts - 1)
        refl = reflections(cell, lam, thmin, thmax, allowed, unique)
        lines.append("case %s %d %.4f %.4f %d" % (name, npar, thmin, step, npts))
        for tth in refl:
            lines.append("refl %.5f %.5f" % (tth, fwhm(tth)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
