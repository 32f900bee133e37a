#!/usr/bin/python3
"""Reads the committed .pl1/.pl2 and .calc files of the plot-export tests back with numpy.

The files in refinement/tests/data/plots are what kv_plot_exports_test requires the writers to
produce for each fixture (NAME.fix). numpy reads every variant as plain columns (the .pl2 files
of variants B and C with their fixed field widths) and this script checks the values against
the fixture's points and reflections: x, Y, YC and the shifted difference and background of the
point files, the shifted position, level and indices of the reflection files, and the YC values
of the .calc files. The outcome goes to refinement/tests/data/plots/numpy_check.txt.

    /usr/bin/python3 tools/check_plot_columns.py
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "refinement", "tests", "data", "plots"))


def load_fix(name):
    c = {"pts": [], "refl": [], "excl": []}
    for line in open(os.path.join(DATA, name + ".fix")):
        key, _, rest = line.rstrip("\n").partition(" ")
        v = rest.split()
        if key == "ints":
            c["uni"], c["npr"], c["job"], c["cos2t"], c["const"], c["dum"] = map(int, v)
        elif key == "reals":
            (c["zero"], c["sycos"], c["sysin"], c["dtt2"], c["zeroi"], c["thmin"], c["step"], c["thmax"], c["rlow"],
             c["rhigh"], c["tsamp"], c["ymax"], c["bmin"], c["chi2"]) = map(float, v)
        elif key == "point":
            c["pts"].append(tuple(map(float, v)))
        elif key == "refl":
            c["refl"].append((int(v[0]), float(v[1]), float(v[2]), int(v[3])))
        elif key == "excl":
            c["excl"].append(tuple(map(float, v)))
    return c


def excluded(c, x):
    return any(lo <= x <= hi for lo, hi in c["excl"])


def position(c, p):
    t = p / 57.2958
    cs = math.cos(t) if c["cos2t"] else math.cos(t / 2)
    return p + c["sycos"] * cs + c["sysin"] * math.sin(t) + c["zero"]


def decode(code):
    a = abs(code)
    q = int(code / 2**27)
    return (q if q >= 0 else 8 - q), (a // 65536) % 256 - 128, (a // 256) % 256 - 128, a % 256 - 128


def check(name):
    c = load_fix(name)
    pts = np.array(c["pts"])
    x, y, yc, bk = pts.T
    diff = np.where([excluded(c, v) for v in x], 0.0, y - yc)
    problems = []

    def need(cond, what):
        if not cond:
            problems.append(what)

    # Variant C: reals.
    pl1 = np.loadtxt(os.path.join(DATA, name + "_c.pl1"), ndmin=2)
    need(pl1.shape == (len(x), 5), "C pl1 shape")
    need(np.allclose(pl1[:, 0], x, atol=1e-4) and np.allclose(pl1[:, 1], y, atol=1e-4)
         and np.allclose(pl1[:, 2], yc, atol=1e-4), "C pl1 x, Y, YC")
    need(np.allclose(pl1[:, 3], diff - c["ymax"] / 4, atol=2e-3), "C pl1 difference")
    need(np.allclose(pl1[:, 4], bk - c["bmin"] / 4, atol=2e-3), "C pl1 background")
    # Variant B: integers truncated.
    pl1 = np.loadtxt(os.path.join(DATA, name + "_b.pl1"), ndmin=2)
    need(np.array_equal(pl1[:, 1], np.trunc(y)) and np.array_equal(pl1[:, 2], np.trunc(yc)), "B pl1 Y, YC")
    need(np.array_equal(pl1[:, 3], np.trunc(diff) - math.trunc(c["ymax"] / 4)), "B pl1 difference")
    # Reflection files of B and C: F14.4, I8, " (", 3I3, ") ", I3.
    for v, level in (("b", lambda p: math.trunc(c["ymax"] / 16) * (1 - p)),
                     ("c", lambda p: math.trunc(-(c["ymax"] / 16) * (p - 1)))):
        pl2 = np.genfromtxt(os.path.join(DATA, name + "_" + v + ".pl2"), delimiter=[14, 8, 2, 3, 3, 3, 2, 3],
                            usecols=[0, 1, 3, 4, 5, 7], ndmin=2)
        need(pl2.shape[0] == len(c["refl"]), v + " pl2 rows")
        for row, r in zip(pl2, c["refl"]):
            ph, h, k, l = decode(r[0])
            need(abs(row[0] - position(c, r[1])) < 2e-4, v + " pl2 position")
            need(row[1] == level(ph) and tuple(row[2:5]) == (h, k, l) and row[5] == r[3], v + " pl2 level and hkl")
    # Variant A: free format.
    pl1 = np.loadtxt(os.path.join(DATA, name + "_a.pl1"), ndmin=2)
    need(pl1.shape[1] == 4 and pl1.shape[0] >= len(x), "A pl1 shape")
    need(np.allclose(pl1[:, 3], pl1[:, 1] - pl1[:, 2], atol=1e-3), "A pl1 difference column")
    pl2 = np.loadtxt(os.path.join(DATA, name + "_a.pl2"), ndmin=2)
    need(pl2.shape[1] == 3 and np.allclose(pl2[:, 2], 0.8), "A pl2 columns")
    # .calc: the YC values of the output range.
    lines = open(os.path.join(DATA, name + ".calc")).read().splitlines()
    if c["const"] == 1:
        start, step, end = map(float, lines[2].split()[:3])
        values = np.array(" ".join(lines[3:]).split(), dtype=float)
        i1 = max(1, math.trunc((c["rlow"] - c["thmin"]) / c["step"] + 1.05))
        i2 = min(len(x), math.trunc((c["rhigh"] - c["thmin"]) / c["step"] + 1.05))
        need(np.allclose(values, yc[i1 - 1:i2], rtol=1e-4, atol=0.51), "calc values")
        need(abs(start - c["rlow"]) < 1e-5 and abs(step - c["step"]) < 1e-6, "calc header")
    else:
        xy = np.loadtxt(lines[6:], ndmin=2)
        need(lines[0] == "XYDATA", "calc XYDATA")
        need(np.allclose(xy[:, 1], yc[np.searchsorted(x, xy[:, 0])], atol=1e-3), "calc XY values")
    return problems


def main():
    out, ok = [], True
    for name in ("cw3", "tof", "calc", "energy"):
        p = check(name)
        ok = ok and not p
        out.append("%s %s%s" % ("OK  " if not p else "FAIL", name, "" if not p else ": " + ", ".join(p)))
    out.append("result: %s" % ("OK" if ok else "FAILED"))
    with open(os.path.join(DATA, "numpy_check.txt"), "w") as f:
        f.write("numpy %s reads the .pl1, .pl2 and .calc files of each fixture\n" % np.__version__)
        f.write("\n".join(out) + "\n")
    print("\n".join(out))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
