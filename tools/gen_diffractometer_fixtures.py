#!/usr/bin/python3
"""Reference vectors and angles for the diffractometer-geometry tests.

Sources: SciPy (python3-scipy) for rotations, numpy for the vector algebra. Every row is
worked out in double precision from the laboratory frame (z up, beam along +y, 2theta and
gamma from +y towards +x, nu the elevation) and the rotations written as SciPy's rotations
about the Cartesian axes, not from the library's matrices:
  Omega(w) = Phi(w) = rotation about z by -w,   X(chi) = rotation about y by +chi,
  z4(gamma, nu) = (sin g cos n, cos g cos n - 1, sin n) / lambda,
  z1 = Phi(phi)^T . X(chi)^T . Omega(omega)^T . z4.

Writes, under murvlib/tests/data/:

  diffractometer_frames.tsv   rows
      lambda gamma nu omega chi phi  z4(3)  zNB(3)  z1(3)  z1bis(3)
    with zNB = Omega(omega)^T z4 (the normal-beam vector), z1 as above and z1bis the z1 of
    2theta = gamma in the horizontal plane (nu = 0) at the same omega, chi, phi.

Inputs come from a seeded generator and are rounded to what a user types, so the file is
byte-identical on every run. Run from anywhere: /usr/bin/python3 tools/gen_diffractometer_fixtures.py
"""
import os
import random

import numpy as np
from scipy.spatial.transform import Rotation

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tests", "data")


def rot(axis, angle):
    return Rotation.from_euler(axis, angle, degrees=True).as_matrix()


def omega_mat(w):
    return rot("z", -w)


def chi_mat(c):
    return rot("y", c)


def z4(lam, gamma, nu):
    g, n = np.radians(gamma), np.radians(nu)
    return np.array([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1.0, np.sin(n)]) / lam


def z1_from_z4(v, omega, chi, phi):
    return omega_mat(phi).T @ (chi_mat(chi).T @ (omega_mat(omega).T @ v))


def fmt(values):
    return "\t".join("%.9g" % v for v in values)


def frames(rng):
    rows = ["# lambda gamma nu omega chi phi | z4 | omega^T z4 | z1 | z1 at 2theta=gamma, nu=0"]
    for _ in range(24):
        lam = round(rng.uniform(0.5, 2.5), 4)
        gamma = round(rng.uniform(-150.0, 150.0), 3)
        nu = round(rng.uniform(-40.0, 40.0), 3)
        omega, chi, phi = (round(rng.uniform(-180.0, 180.0), 3) for _ in range(3))
        v4 = z4(lam, gamma, nu)
        nb = omega_mat(omega).T @ v4
        z1 = z1_from_z4(v4, omega, chi, phi)
        z1b = z1_from_z4(z4(lam, gamma, 0.0), omega, chi, phi)
        rows.append(fmt([lam, gamma, nu, omega, chi, phi, *v4, *nb, *z1, *z1b]))
    return rows


def write(name, rows):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(rows) + "\n")


def main():
    write("diffractometer_frames.tsv", frames(random.Random(2611)))


if __name__ == "__main__":
    main()
