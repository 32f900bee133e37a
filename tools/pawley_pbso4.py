#!/usr/bin/python3
"""Independent cell of the PbSO4 example: a Pawley fit in numpy/scipy of examples/pbso4/pbso4n.dat.

Reflections and multiplicities of P n m a come from cctbx; each reflection gets a free
intensity (solved linearly at every step), the profile is a symmetric pseudo-Voigt with
Caglioti widths on a six-term polynomial background, and the cell and zero are refined with
lambda fixed at 1.909 A. The points below 50 deg (the example's AsyLim, where its asymmetry
acts) are left out, so no structure and no asymmetry model enters. It prints the reference
lines of the fit (paste into examples/pbso4/reference.tsv) and then, with the zero held at
other values, the cell that follows and the rise of the weighted residual sum: how far the
zero must move to reach a given cell.

Run: /usr/bin/python3 tools/pawley_pbso4.py [lowest 2theta]
"""
import os
import sys

import numpy as np
from scipy.optimize import least_squares
from cctbx import crystal, miller

LAMBDA = 1.909
HERE = os.path.dirname(os.path.abspath(__file__))


def read_pattern():
    lines = open(os.path.join(HERE, "..", "examples", "pbso4", "pbso4n.dat")).read().split("\n")
    t0, step, _ = (float(v) for v in lines[0].split()[:3])
    y = np.array([float(v) for l in lines[1:] for v in l.split()])
    return t0 + step * np.arange(len(y)), y


def main():
    low = float(sys.argv[1]) if len(sys.argv) > 1 else 50.0
    x, y = read_pattern()
    cs = crystal.symmetry(unit_cell=(8.47, 5.39, 6.95, 90, 90, 90), space_group_symbol="P n m a")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=LAMBDA / 2 / np.sin(np.radians(79.0)))
    ms = ms.select(~ms.sys_absent_flags().data())
    hkl = np.array(list(ms.indices()), float)
    keep = x >= low
    xx, yy = x[keep], y[keep]
    w = 1 / np.sqrt(np.maximum(yy, 1))

    def residuals(p):
        a, b, c, zero, U, V, W, eta = p[:8]
        d = 1 / np.sqrt((hkl[:, 0] / a) ** 2 + (hkl[:, 1] / b) ** 2 + (hkl[:, 2] / c) ** 2)
        s = LAMBDA / 2 / d
        tth = np.where(s < 1, 2 * np.degrees(np.arcsin(np.minimum(s, 1))), 1e3)
        t = np.tan(np.radians(tth / 2))
        H = np.sqrt(np.maximum(U * t * t + V * t + W, 1e-4))
        dx = xx[:, None] - (tth[None, :] + zero)
        g = np.exp(-4 * np.log(2) * (dx / H) ** 2) * np.sqrt(4 * np.log(2) / np.pi) / H
        lo = 2 / np.pi / H / (1 + 4 * (dx / H) ** 2)
        P = eta * lo + (1 - eta) * g
        P[np.abs(dx) > 10 * H] = 0
        u = (xx - 83.0) / 73.0
        r = (yy - np.polyval(p[8:][::-1], u)) * w
        A = P * w[:, None]
        cols = A.sum(0) > 0
        I, *_ = np.linalg.lstsq(A[:, cols], r, rcond=None)
        return r - A[:, cols] @ I

    p0 = [8.47, 5.39, 6.95, -0.1, 0.15, -0.4, 0.35, 0.4, 200, 0, 0, 0, 0, 0]
    fit = least_squares(residuals, p0, x_scale="jac")
    best = float((fit.fun ** 2).sum())
    dof = len(fit.fun) - len(p0) - len(hkl)
    cov = np.linalg.inv(fit.jac.T @ fit.jac) * max(1.0, best / dof)
    esd = np.sqrt(np.diag(cov))
    print("# Pawley fit (tools/pawley_pbso4.py), points from %.1f deg: %d points, %d reflections, chi2 %.3f"
          % (low, len(fit.fun), len(hkl), best / dof))
    for name, i in (("a", 0), ("b", 1), ("c", 2), ("zero", 3)):
        print("pawley_%s\t%.5f\t%.5f" % (name, fit.x[i], esd[i]))
    for dz in (0.05, 0.10):
        zero = fit.x[3] + dz

        def held(q):
            return residuals(np.concatenate([q[:3], [zero], q[3:]]))

        f2 = least_squares(held, np.concatenate([fit.x[:3], fit.x[4:]]), x_scale="jac")
        print("# zero held at %.4f: a b c %.5f %.5f %.5f, weighted residual sum up by %.0f"
              % (zero, f2.x[0], f2.x[1], f2.x[2], float((f2.fun ** 2).sum()) - best))


if __name__ == "__main__":
    main()
