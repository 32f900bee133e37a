#!/usr/bin/python3
"""Writes the fixtures of the direct-cell test: for cells of several systems, the six
coefficients A..F of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk (rounded to single
precision), a covariance of them, the direct cell from cctbx
(uctbx.unit_cell(metrical_matrix=(A, B, C, F/2, E/2, D/2)).reciprocal()) and the standard
deviations by numpy propagation, J S J^T with the Jacobian of the cctbx cell parameters by
central differences in double precision.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_direct_cell_fixtures.py

Output: refinement/tests/data/direct_cell_fixtures.txt ("case NAME", then "coef", "cov" (36
values, column-major), "cell" and "sigma" lines).
"""
import os

import numpy as np
from cctbx import uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "direct_cell_fixtures.txt")


def coefficients(cell):
    g = uctbx.unit_cell(cell).reciprocal().metrical_matrix()  # a*^2, b*^2, c*^2, a*b*, a*c*, b*c*
    c = np.array([g[0], g[1], g[2], 2 * g[5], 2 * g[4], 2 * g[3]])
    c[np.abs(c) < 1e-12] = 0.0  # the rounding of cctbx's trigonometry at 90 degrees
    return c


def direct(c):
    A, B, C, D, E, F = c
    return np.array(uctbx.unit_cell(metrical_matrix=(A, B, C, F / 2, E / 2, D / 2)).reciprocal().parameters())


def sigmas(c, cov):
    J = np.zeros((6, 6))
    for m in range(6):
        h = 1e-6 * max(abs(c[m]), 1e-4)
        cp, cm = c.copy(), c.copy()
        cp[m] += h
        cm[m] -= h
        J[:, m] = (direct(cp) - direct(cm)) / (2 * h)
    return np.sqrt(np.maximum(np.diag(J @ cov @ J.T), 0))


rng = np.random.default_rng(20261228)
lines = []


def case(name, cell, cov_of):
    c = np.float32(coefficients(cell)).astype(np.float64)
    cov = cov_of(c)
    cov = np.float32(cov).astype(np.float64)
    lines.append("case " + name)
    lines.append("coef " + " ".join("%.9g" % v for v in c))
    lines.append("cov " + " ".join("%.9g" % v for v in cov.flatten(order="F")))
    lines.append("cell " + " ".join("%.12g" % v for v in direct(c)))
    lines.append("sigma " + " ".join("%.12g" % v for v in sigmas(c, cov)))


def random_cov(c, rel=2e-4):
    M = rng.normal(size=(6, 6))
    S = M @ M.T / 6
    s = rel * np.maximum(np.abs(c), 2e-3)
    return S * np.outer(s, s)


case("triclinic", (5.1, 6.3, 7.2, 82.0, 97.0, 103.0), random_cov)
case("monoclinic", (9.8, 5.4, 7.6, 90.0, 112.0, 90.0), random_cov)


# Tetragonal: A = B one parameter, C another; the cross terms fixed.
def tetragonal_cov(c):
    S = np.zeros((6, 6))
    vA, vC, vAC = (3e-4 * c[0]) ** 2, (2e-4 * c[2]) ** 2, 0.3 * 3e-4 * c[0] * 2e-4 * c[2]
    for i in (0, 1):
        for j in (0, 1):
            S[i, j] = vA
        S[i, 2] = S[2, i] = vAC
    S[2, 2] = vC
    return S


case("tetragonal", (4.2, 4.2, 9.1, 90.0, 90.0, 90.0), tetragonal_cov)
case("cubic", (5.43, 5.43, 5.43, 90.0, 90.0, 90.0), lambda c: np.full((6, 6), 0.0) + np.diag([0, 0, 0, 0, 0, 0]))

with open(OUT, "w") as f:
    f.write("\n".join(lines) + "\n")
print("wrote", OUT)
