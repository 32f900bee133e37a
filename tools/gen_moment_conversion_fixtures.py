#!/usr/bin/python3
"""Writes the numpy oracle of the magnetic-moment conversions of the results listing.

For oblique cells (monoclinic and triclinic) and moments given either by components along
the unit cell axes (Bohr magnetons along a/|a|, b/|b|, c/|c|) or by modulus and spherical
angles in the orthonormal frame of the cell (c along z, b in the y-z plane), numpy computes:
the modulus |sum R_i e_i| and its standard deviation by linear propagation of a covariance
matrix through the gradient (taken by central differences), and the components of a
spherical moment along the unit axes (a linear solve in the orthonormal frame) with their
standard deviations through the Jacobian (central differences). Nothing of the program's
formulas is used.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_moment_conversion_fixtures.py

Output: refinement/tests/data/magnetic/moment_conversions.txt, one case a line:
  kind a b c alpha beta gamma v1 v2 v3 C11 C12 C13 C22 C23 C33  expected...
kind "mod": expected M sM; kind "sph": expected m1 m2 m3 s1 s2 s3.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "magnetic")


def unit_axes(cell):
    """Unit vectors along a, b, c in the frame with c along z and b in the y-z plane."""
    a, b, c, al, be, ga = cell
    al, be, ga = np.radians([al, be, ga])
    ez = np.array([0.0, 0.0, 1.0])
    eb = np.array([0.0, np.sin(al), np.cos(al)])
    # a: unit vector with a.c = cos(beta), a.b = cos(gamma)
    az = np.cos(be)
    ay = (np.cos(ga) - az * np.cos(al)) / np.sin(al)
    ax = np.sqrt(1.0 - ay * ay - az * az)
    ea = np.array([ax, ay, az])
    return np.array([ea, eb, ez]).T  # columns


def modulus(cell, R):
    return float(np.linalg.norm(unit_axes(cell) @ np.asarray(R)))


def spherical_components(cell, s):
    M, phi, th = s
    phi, th = np.radians(phi), np.radians(th)
    mc = np.array([M * np.sin(th) * np.cos(phi), M * np.sin(th) * np.sin(phi), M * np.cos(th)])
    return np.linalg.solve(unit_axes(cell), mc)


def jacobian(f, x, h):
    x = np.asarray(x, dtype=float)
    cols = []
    for k in range(len(x)):
        d = np.zeros_like(x)
        d[k] = h[k]
        cols.append((np.atleast_1d(f(x + d)) - np.atleast_1d(f(x - d))) / (2 * h[k]))
    return np.array(cols).T


def main():
    rng = np.random.default_rng(16129)
    cells = [(5.1, 6.3, 7.2, 90.0, 104.5, 90.0), (4.7, 5.9, 8.1, 83.0, 97.0, 111.0),
             (6.0, 6.0, 9.5, 90.0, 90.0, 120.0)]
    rows = []
    for cell in cells:
        for _ in range(3):
            A = rng.normal(size=(3, 3)) * 0.05
            C = A @ A.T + np.diag([0.002, 0.001, 0.003])
            R = rng.uniform(-4, 4, 3)
            M = modulus(cell, R)
            g = jacobian(lambda r: modulus(cell, r), R, [1e-5] * 3)[0]
            sM = float(np.sqrt(g @ C @ g))
            rows.append(("mod", cell, R, C, [M, sM]))
            s = np.array([rng.uniform(0.5, 5), rng.uniform(-180, 180), rng.uniform(5, 175)])
            Cs = A @ A.T * np.array([[1, 20, 20], [20, 400, 400], [20, 400, 400]]) + np.diag([0.001, 0.5, 0.7])
            m = spherical_components(cell, s)
            J = jacobian(lambda x: spherical_components(cell, x), s, [1e-5, 1e-4, 1e-4])
            sig = np.sqrt(np.abs(np.einsum("ik,kl,il->i", J, Cs, J)))
            rows.append(("sph", cell, s, Cs, list(m) + list(sig)))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "moment_conversions.txt"), "w") as f:
        for kind, cell, v, C, want in rows:
            cov = [C[0, 0], C[0, 1], C[0, 2], C[1, 1], C[1, 2], C[2, 2]]
            f.write(" ".join([kind] + [repr(float(x)) for x in list(cell) + list(v) + cov + list(want)]) + "\n")


if __name__ == "__main__":
    main()
