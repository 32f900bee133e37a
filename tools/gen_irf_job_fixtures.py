#!/usr/bin/python3
"""Resolution files of each angle-dispersive kind and the instrumental widths they give three
reflections of the PbSO4 job, for the whole resolution-file jobs of kv2k.

The job is examples/pbso4 with the Thompson-Cox-Hastings pseudo-Voigt (profile 7) and every
width parameter of the phase 0, so that each width comes from the resolution file alone. For
each kind a file is written into refinement/tests/data/irf_jobs/ (res_<kind>.irf), and
widths.tsv gets, for reflections (1 0 1), (2 2 1) and (6 0 4) of the cell of the control file
(a 8.48, b 5.40, c 6.96 A, lambda 1.909 A; 2theta from numpy), the Gaussian and Lorentzian
FWHM H_G, H_L (degrees) and the total FWHM H of the pseudo-Voigt:
  Res 1: H_G^2 = U tan^2 + V tan + W,        H_L = X tan + Y / cos + Z
  Res 2: H_G^2 = U tan^2 + V tan + W,        H_L = X (2t)^2 + Y 2t + Z
  Res 3: H_G^2 = U (2t)^2 + V 2t + W,        H_L = X (2t)^2 + Y 2t + Z
  Res -1: a pseudo-Voigt H^2 = U tan^2 + V tan + W, eta = X + Y 2t, turned into the (H_G, H_L)
          of the Voigt with that FWHM and Lorentzian fraction by solving the
          Thompson-Cox-Hastings relations numerically (scipy)
  Res 4: H_G and H_L interpolated linearly in a table against 2theta
  Res 8: the same with two asymmetry columns
(t = theta, 2t = 2theta in degrees). The time-of-flight kind is the job of
refinement/tests/data/pcr/setup_tof.pcr (nickel, a = 3.524 A) with no width of its own and the
file's SIGMA and GAMMA lines: for reflections (10 6 4), (12 8 4) and (16 6 6), by d-spacing,
  sigma^2 = Sig0 + Sig1 d^2 + Sig2 d^4, H_G = sqrt(8 ln 2 sigma^2), H_L = Gam0 + Gam1 d + Gam2 d^2
(microseconds; the d column of widths.tsv holds d in place of 2theta). H is the
Thompson-Cox-Hastings total FWHM of (H_G, H_L):
H^5 = G^5 + 2.69269 G^4 L + 2.42843 G^3 L^2 + 4.47163 G^2 L^3 + 0.07842 G L^4 + L^5.

Run from any directory:  /usr/bin/python3 tools/gen_irf_job_fixtures.py
"""
import os

import numpy as np
from scipy.optimize import fsolve

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "irf_jobs")
CELL = (8.48, 5.40, 6.96)
LAMBDA = 1.909
HKL = [(1, 0, 1), (2, 2, 1), (6, 0, 4)]

ANALYTIC = {  # kind: U V W X Y Z
    "1": (0.15, -0.40, 0.35, 0.02, 0.03, 0.01),
    "2": (0.15, -0.40, 0.35, 1.0e-6, 2.0e-4, 0.01),
    "3": (2.0e-5, -1.0e-3, 0.20, 1.0e-6, 2.0e-4, 0.01),
    "m1": (0.15, -0.40, 0.35, 0.10, 2.0e-3, 0.0),
}
TOF = dict(sigma=(40.0, 20.0, 1.5), gamma=(0.5, 0.2, 0.1))  # Sig2 Sig1 Sig0, Gam2 Gam1 Gam0
TOF_HKL = [(10, 6, 4), (12, 8, 4), (16, 6, 6)]
NICKEL = 3.524
TABLE = [(10.0, 0.50, 0.020, 0.010, 0.020), (40.0, 0.45, 0.030, 0.012, 0.022),
         (80.0, 0.55, 0.050, 0.014, 0.024), (120.0, 0.80, 0.080, 0.016, 0.026),
         (160.0, 1.40, 0.140, 0.018, 0.028)]


def two_theta(h, k, l):
    d = 1.0 / np.sqrt((h / CELL[0]) ** 2 + (k / CELL[1]) ** 2 + (l / CELL[2]) ** 2)
    return 2.0 * np.degrees(np.arcsin(LAMBDA / (2.0 * d)))


def tch(g, l):
    h = (g ** 5 + 2.69269 * g ** 4 * l + 2.42843 * g ** 3 * l ** 2 + 4.47163 * g ** 2 * l ** 3
         + 0.07842 * g * l ** 4 + l ** 5) ** 0.2
    q = l / h
    return h, 1.36603 * q - 0.47719 * q ** 2 + 0.11116 * q ** 3


def widths(kind, tt):
    t = np.radians(tt / 2.0)
    tn, c = np.tan(t), np.cos(t)
    if kind in ANALYTIC:
        U, V, W, X, Y, Z = ANALYTIC[kind]
        if kind == "1":
            return np.sqrt(U * tn * tn + V * tn + W), X * tn + Y / c + Z
        if kind == "2":
            return np.sqrt(U * tn * tn + V * tn + W), X * tt * tt + Y * tt + Z
        if kind == "3":
            return np.sqrt(U * tt * tt + V * tt + W), X * tt * tt + Y * tt + Z
        h = np.sqrt(U * tn * tn + V * tn + W)
        eta = X + Y * tt
        g, l = fsolve(lambda v: np.array(tch(v[0], v[1])) - (h, eta), (h * (1 - eta), h * eta), xtol=1e-12)
        return g, l
    x = np.array([r[0] for r in TABLE])
    return np.interp(tt, x, [r[1] for r in TABLE]), np.interp(tt, x, [r[2] for r in TABLE])


def write_files():
    for kind, (U, V, W, X, Y, Z) in ANALYTIC.items():
        res = "-1" if kind == "m1" else kind
        with open(os.path.join(OUT, "res_%s.irf" % kind), "w") as f:
            f.write("PbSO4 test resolution, kind %s\n" % res)
            f.write("!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n")
            f.write("%12.6g%12.6g%12.6g%12.6g%12.6g%12.6g\n" % (U, V, W, X, Y, Z))
    for kind in ("4", "8"):
        with open(os.path.join(OUT, "res_%s.irf" % kind), "w") as f:
            f.write("PbSO4 test resolution, kind %s\n" % kind)
            f.write("! Points\n%5d\n" % len(TABLE))
            f.write("!  2-Theta  Gaussian-HW  Lorentzian-HW%s\n" % ("  S_L  D_L" if kind == "8" else ""))
            for r in TABLE:
                cols = r if kind == "8" else r[:3]
                f.write("".join("%12.5f" % v for v in cols) + "\n")


def tof_widths(d):
    s2, s1, s0 = TOF["sigma"]
    g2, g1, g0 = TOF["gamma"]
    sig2 = s0 + s1 * d * d + s2 * d ** 4
    return np.sqrt(8.0 * np.log(2.0) * sig2), g0 + g1 * d + g2 * d * d


def main():
    os.makedirs(OUT, exist_ok=True)
    write_files()
    with open(os.path.join(OUT, "res_tof.irf"), "w") as f:
        f.write("Time-of-flight bank for the widths test\n")
        f.write("SIGMA %g %g %g\nGAMMA %g %g %g\nEND\n" % (TOF["sigma"] + TOF["gamma"]))
    lines = ["# kind\th k l\t2theta (d for tof)\tH_G\tH_L\tH (degrees; microseconds for tof)"]
    for kind in ("1", "2", "3", "m1", "4", "8"):
        for hkl in HKL:
            tt = two_theta(*hkl)
            g, l = widths(kind, tt)
            h, _ = tch(g, l)
            lines.append("%s\t%d %d %d\t%.5f\t%.7f\t%.7f\t%.7f" % ((kind,) + hkl + (tt, g, l, h)))
    for hkl in TOF_HKL:
        d = NICKEL / np.sqrt(sum(i * i for i in hkl))
        g, l = tof_widths(d)
        h, _ = tch(g, l)
        lines.append("tof\t%d %d %d\t%.6f\t%.7f\t%.7f\t%.7f" % (hkl + (d, g, l, h)))
    with open(os.path.join(OUT, "widths.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
