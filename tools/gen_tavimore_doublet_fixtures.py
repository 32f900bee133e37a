#!/usr/bin/python3
"""Reference values of the classic plot program's mouse-driven doublet fit.

Writes classic_plot/tests/data/fitting/:
  cu_doublets.dat            a synthetic Cu Ka pattern, lines "2theta counts sigma": two Ka1/Ka2
                             doublets (Ka1 at 40.0 and 43.0 degrees, integrated intensities
                             1000 and 600 shared 1 : 0.5 between Ka1 and Ka2, the Ka2 line where
                             lambda2 / lambda1 = 1.544390 / 1.540598 puts it), one FWHM 0.15 and
                             one mixing eta 0.35 for all four lines, on a straight background
                             from 80 at 38 to 60 at 45 degrees; 38..45 in steps of 0.01, with
                             Gaussian noise of sigma sqrt(y) (numpy RandomState(152));
                             sigma = sqrt(counts).
  cu_doublets_reference.txt  scipy.optimize.least_squares' weighted answer (trust region, tight
                             tolerances) on that file for the model the fit refines after a
                             selection of two peaks without a resolution file: the straight
                             background through its values at the first and last points, W
                             (FWHM = sqrt(W) for every line), Eta0 (the common eta), and each
                             peak's Ka1 position and integrated intensity, with unit-area
                             pseudo-Voigts (1 - eta) G + eta L.

Run: /usr/bin/python3 tools/gen_tavimore_doublet_fixtures.py (needs numpy and scipy).
"""
import os

import numpy as np
from scipy.optimize import least_squares

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "classic_plot", "tests", "data", "fitting")
RLA = 1.544390 / 1.540598
RATIO = 0.5
X1, X2 = 38.0, 45.0


def pv(x, pos, h, eta):
    dx = x - pos
    g = 2.0 * np.sqrt(np.log(2.0) / np.pi) / h * np.exp(-4.0 * np.log(2.0) * dx * dx / (h * h))
    l = 2.0 / (np.pi * h) / (1.0 + 4.0 * dx * dx / (h * h))
    return (1.0 - eta) * g + eta * l


def ka2(pos):
    return 2.0 * np.degrees(np.arcsin(RLA * np.sin(np.radians(pos / 2.0))))


def model(p, x):
    b1, b2, w, eta, pos1, i1, pos2, i2 = p
    h = np.sqrt(w)
    y = b1 + (b2 - b1) * (x - X1) / (X2 - X1)
    for pos, inten in ((pos1, i1), (pos2, i2)):
        y = y + inten / (1.0 + RATIO) * (pv(x, pos, h, eta) + RATIO * pv(x, ka2(pos), h, eta))
    return y


def pattern():
    x = np.round(np.arange(X1, X2 + 1e-9, 0.01), 2)
    y = model([80.0, 60.0, 0.15 ** 2, 0.35, 40.0, 1000.0, 43.0, 600.0], x)
    rs = np.random.RandomState(152)
    y = y + np.sqrt(y) * rs.standard_normal(len(x))
    lines = ["%.2f %.3f %.4f" % (a, b, np.sqrt(b)) for a, b in zip(x, y)]
    data = np.array([[float(v) for v in l.split()] for l in lines])
    return lines, data


def main():
    os.makedirs(OUT, exist_ok=True)
    lines, data = pattern()
    with open(os.path.join(OUT, "cu_doublets.dat"), "w") as f:
        f.write("\n".join(lines) + "\n")
    x, y, s = data.T
    r = least_squares(lambda p: (y - model(p, x)) / s, [75.0, 65.0, 0.02, 0.3, 40.01, 900.0, 43.01, 550.0],
                      xtol=1e-15, ftol=1e-15, gtol=1e-15)
    names = ["background_38", "background_45", "W", "eta0", "position_1", "intensity_1", "position_2",
             "intensity_2"]
    with open(os.path.join(OUT, "cu_doublets_reference.txt"), "w") as f:
        f.write("# name scipy\n")
        for n, v in zip(names, r.x):
            f.write("%s %.8g\n" % (n, v))
        f.write("reduced_chi2 %.8g\n" % (float(np.sum(r.fun ** 2)) / (len(x) - len(r.x))))


if __name__ == "__main__":
    main()
