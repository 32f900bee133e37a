#!/usr/bin/python3
"""Peers of bench/engine_setup_bench.cpp, timed on the same data in one run:

  * the 70000-point pattern with a 277-point background: scipy.interpolate.CubicSpline
    (bc_type='natural') built on the 277 knots and the end point at Thmax, evaluated at the
    70000 abscissae (float32 grid, as the set-up's);
  * the PbSO4 pattern (objcryst-fox, 2920 points): numpy.loadtxt-free reading of the counts
    (split and float32 conversion) and numpy.interp through the six background points.

Prints the best of several runs in milliseconds. Run with Debian's python3:
    /usr/bin/python3 tools/bench_setup_peers.py
"""
import os
import timeit

import numpy as np
from scipy.interpolate import CubicSpline

PBSO4 = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                     "refinement", "tests", "data", "real_patterns", "pbso4_neutron.dat")


def spline_case():
    n = 70000
    x = (np.float32(5.0) + np.arange(n, dtype=np.float32) * np.float32(0.002)).astype(np.float32)
    knots = [5.0 + 0.5 * j for j in range(277)]
    heights = [200.0 + 50.0 * np.sin((j + 1) * 0.1) for j in range(277)]
    thmax = float(x[-1])
    if thmax > knots[-1]:
        knots.append(thmax), heights.append(heights[-1])

    def run():
        s = CubicSpline(knots, heights, bc_type="natural")
        return s(x)

    return min(timeit.repeat(run, number=5, repeat=5)) / 5 * 1000.0


def pbso4_case():
    if not os.path.exists(PBSO4):
        return None
    with open(PBSO4) as f:
        text = f.read()

    def run():
        lines = text.splitlines()
        thmin, step, thmax = (float(v) for v in lines[0].split()[:3])
        y = np.array(" ".join(lines[1:]).split(), dtype=np.float32)
        x = thmin + step * np.arange(len(y), dtype=np.float32)
        return np.interp(x, [10, 30, 60, 90, 120, 150, thmax], [210, 200, 190, 185, 180, 170, 170])

    return min(timeit.repeat(run, number=20, repeat=5)) / 20 * 1000.0


if __name__ == "__main__":
    print("spline 70000 points, 277 knots: %.3f ms" % spline_case())
    p = pbso4_case()
    print("PbSO4 read and linear background: %s" % ("%.3f ms" % p if p is not None else "pattern file missing"))
