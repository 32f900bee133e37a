#!/usr/bin/python3
"""Result files of the propagation-vector search written line by line from the layouts of the
result file, for three jobs whose numbers follow in a few lines of single-precision arithmetic
(numpy float32, in the order the search evaluates them): console_tools/tests/data/
hoskarin_golden_<level>.cfl and .kup for LONG-OUTPUT (5 grid points, NSOL 100, so the two I2
fields that show NSOL hold asterisks), SHORT-OUTPUT and NO-OUTPUT (251 grid points, NSOL 1).

The jobs: a cubic cell a = 4 (d* of a vector x is 0.25 |x|: the cosines of 90 degrees leave
only products with zero), one peak at d* = 0.16 with a window of 0.00522 1/angstrom, so that
|x| of a matching satellite lies between 0.619 and 0.661. The search takes the parents with
indices up to 2 (the reach 0.64 of the peak rounded up, plus one), and of them the 19 of
length up to the peak's window end plus the longest trial vector (0.2165 1/angstrom, the special
vector (1/2,1/2,1/2)): (0,0,0) and the 18 of indices (1,0,0) and (1,1,0). No special
vector that a primitive lattice tries has a satellite H - k of such a length with any of
them (the nearest lengths are 0.6124 and 0.6667), and along the grid, kx from 0.62 to 0.66,
only the parent (0,0,0) matches, its satellite being 0.25 kx: every grid point matches.

Run with /usr/bin/python3 from anywhere; it rewrites the six files. No randomness.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "console_tools", "tests", "data")
f32 = np.float32


def F(v, w, d):
    s = "%*.*f" % (w, d, float(v))
    return s if len(s) <= w else "*" * w


def I(v, w):
    s = "%*d" % (w, v)
    return s if len(s) <= w else "*" * w


def job_text(level, ndiv, nsol):
    return "\n".join([
        "TITLE golden %s" % level.lower(),
        "SPGR P",
        "CELL 4 4 4 90 90 90",
        "CWTOL 1.0 0.3",
        "NSOL %d" % nsol,
        "%s-OUTPUT" % level,
        "K_RANGE 0.62 0.66 0 0 0 0",
        "K_DIV %d 1 1" % ndiv,
        "D*_LIST 1",
        "0.16",
    ]) + "\n"


def peak():
    lam, tol, d = f32(1.0), f32(0.3), f32(0.16)
    x = lam * d
    pos = f32(2.0) * f32(np.arcsin(x / f32(2.0))) / f32(0.017453292)
    dtol = tol * f32(0.008726646) * f32(np.sqrt(f32(4.0) - x * x)) / lam
    return pos, d, dtol


def listing(level, nsol, pos, d, dtol):
    exp_r = f32(100.0) * (f32(0.0) + dtol / d)
    title = ("GOLDEN %s" % level.upper()).ljust(132)
    out = ["", "", "   " + "*" * 45, "   *            PROGRAM HOSKARIN               *", "   " + "*" * 45,
           "       Korvalin Suite, propagation vectors, 2026  ", "",
           " => Title: " + title,
           " => NO. of observations:" + I(1, 5),
           " => Angular tolerance (degrees 2theta):" + F(0.3, 8, 4),
           " => Cell parameters",
           "              a=" + F(4, 10, 4) + "    b=" + F(4, 10, 4) + "      c=" + F(4, 10, 4),
           "          alpha=" + F(90, 10, 4) + " beta=" + F(90, 10, 4) + "  gamma=" + F(90, 10, 4),
           "     Wavelength=" + F(1.0, 8, 5),
           "",
           " => Number of solutions to be retained: " + I(nsol, 2),
           " => Input superstructure reflections:",
           "",
           "     2*Theta      Dstar      Error(Dstar)",
           "     " + F(pos, 7, 3) + "    " + F(d, 7, 4) + "    " + F(dtol, 7, 4) + I(1, 5),
           "",
           " => The R_factor used below is defined as:",
           "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d",
           "    (where the sum is extended to" + I(1, 3) + " terms)",
           " => The expected maximum R-factor for a solution is: " + F(exp_r, 10, 4),
           "",
           " => Lattice = " + I(1, 2) + " => Harmonic index = " + I(0, 2),
           " => Primitive lattice",
           "",
           " => Propagation vector to be searched between:",
           "     (Kxmin, Kxmax) =  (" + F(f32(0.62), 8, 4) + F(f32(0.66), 8, 4) + ")",
           "     (Kymin, Kymax) =  (" + F(0, 8, 4) + F(0, 8, 4) + ")",
           "     (Kzmin, Kzmax) =  (" + F(0, 8, 4) + F(0, 8, 4) + ")",
           "",
           "", " => Writing partial results ...", ""]
    return out, exp_r


def grid_points(ndiv):
    kmin, w = f32(0.62), f32(0.66) - f32(0.62)
    return [kmin + f32(i) * w / f32(ndiv) for i in range(ndiv + 1)]


def search_lines(level, ndiv, nsol, d, exp_r):
    out = ["", " => Calculated H,K,L(MAX) =" + I(2, 3) * 3,
           " => Total number of generated parent reflections: " + I(19, 8),
           "", " =>  Total number of points in the grid :" + I(ndiv + 1, 12), "",
           "     I from" + I(0, 5) + " to" + I(ndiv, 9) + "  for (Kxmin, Kxmax) = (" + F(f32(0.62), 8, 4)
           + F(f32(0.66), 8, 4) + ")",
           "     J from" + I(0, 5) + " to" + I(0, 9) + "  for (Kymin, Kymax) = (" + F(0, 8, 4) + F(0, 8, 4) + ")",
           "     K from" + I(0, 5) + " to" + I(0, 9) + "  for (Kzmin, Kzmax) = (" + F(0, 8, 4) + F(0, 8, 4) + ")",
           ""]
    accept = f32(2.0) * exp_r
    best = [(f32(0), f32(30.0), f32(0))] * nsol  # kx, R, satellite
    best_r = f32(30.0)
    since = 0
    for n, kx in enumerate(grid_points(ndiv), start=1):
        x = f32(0.0) - kx
        sat = f32(np.sqrt(f32(0.0625) * x * x))
        r = f32(100.0) * (f32(0.0) + f32(abs(d - sat)) / d)
        since += 1
        line = ("  Solution: " + I(n, 8) + "   k =(" + F(kx, 7, 4) + F(0, 7, 4) + F(0, 7, 4) + ")    R-Factor: "
                + F(r, 8, 4))
        if level == "LONG" and r <= accept:
            out.append(line)
        elif level == "SHORT":
            if since == 100:
                since = 0
            elif since == 99 and r <= accept:
                out.append(line)
        if r <= best_r:
            best = [(kx, r, sat)] + best[:-1]
            best_r = r
        else:
            for p in range(1, nsol):
                if best[p][1] > r:
                    best = best[:p] + [(kx, r, sat)] + best[p:-1]
                    break
    return out, best


def report(nsol, best, pos, d):
    out = ["", " => List of the best " + I(nsol, 2) + " solutions for " + I(1, 2) + " satellites", "",
           "       Kx          Ky          Kz         R-factor "]
    for kx, r, _ in best:
        if r > 29.0:
            break
        out.append(F(kx, 12, 6) + F(0, 12, 6) + F(0, 12, 6) + F(r, 14, 6))
    kx, r, sat = best[0]
    tth = f32(np.arcsin(f32(1.0) * sat / f32(2.0))) * f32(114.59156)
    out += ["", " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:", "",
            "    " + "       Kx=" + F(kx, 7, 4) + "    Ky=" + F(0, 7, 4) + "    Kz=" + F(0, 7, 4), "",
            "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ",
            "     " + "-" * 73 + " ",
            "   " + I(0, 3) * 3 + I(1, 4) + "".join("    " + F(v, 8, 4) for v in (sat, d, tth, pos, pos - tth)),
            "",
            " =>  Best R-factor:" + F(r, 8, 4) + " %  for propagation vector: ",
            "                                   k  = (" + F(kx, 8, 4) + F(0, 8, 4) + F(0, 8, 4) + ") ",
            "", "                  Total CPU-Time ", "",
            "             CPU-seconds: " + F(0, 14, 2),
            "             CPU-minutes: " + F(0, 14, 2),
            "             CPU-hours  : " + F(0, 14, 2)]
    return out


def main():
    pos, d, dtol = peak()
    for level, ndiv, nsol in (("LONG", 4, 100), ("SHORT", 250, 1), ("NO", 250, 1)):
        name = {"LONG": "long", "SHORT": "short", "NO": "none"}[level]
        lines, exp_r = listing(level, nsol, pos, d, dtol)
        grid, best = search_lines(level, ndiv, nsol, d, exp_r)
        lines += grid + report(nsol, best, pos, d)
        with open(os.path.join(DATA, "hoskarin_golden_%s.cfl" % name), "w") as f:
            f.write(job_text(level, ndiv, nsol))
        with open(os.path.join(DATA, "hoskarin_golden_%s.kup" % name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
