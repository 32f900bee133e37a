"""Expected moment components of the scene-file writer, computed with numpy from cctbx's
unit-cell matrices; writes refinement/tests/data/scene_moments_cctbx.txt.

Source: cctbx.uctbx gives the orthogonalization matrix O of each cell (a along x). The
writer's cells use the other Cartesian frame (z along c, y in the bc-plane), so the script
builds that frame from O's columns (ez = c/|c|, ey = the part of b normal to c, ex = ey x ez)
and takes M, the Cartesian-to-fractional matrix of that frame, as the inverse of F^T O.

Each case line: kind, cell (6 numbers), the inputs, "|", the expected components:
  components  m phi theta gamma          | out(3)         (components along two axes at gamma)
  spherical   m phi theta                | L_i (M X)_i    (X the Cartesian moment)
  helix       mr mi A B C                | R(3) I(3)      (first two columns of Rz(A)Ry(B)Rz(C))
  cone        mu psi alpha beta          | R(3) I(3) S(3) (cone frame e1, e2, e3, lengths inside)

Run: /usr/bin/python3 tools/gen_scene_moment_fixtures.py
"""
import os

import numpy as np
from cctbx import uctbx

from cctbx_helpers import cctbx_version

OUT = os.path.join(os.path.dirname(__file__), "..", "refinement", "tests", "data", "scene_moments_cctbx.txt")

CELLS = [
    (5.1, 5.1, 13.2, 90.0, 90.0, 120.0),
    (6.3, 7.1, 8.2, 81.0, 97.5, 112.0),
]


def frame_matrices(cell):
    uc = uctbx.unit_cell(cell)
    O = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    a, b, c = O[:, 0], O[:, 1], O[:, 2]
    ez = c / np.linalg.norm(c)
    ey = b - np.dot(b, ez) * ez
    ey /= np.linalg.norm(ey)
    ex = np.cross(ey, ez)
    F = np.vstack([ex, ey, ez])          # rows: the frame's axes in cctbx's Cartesian system
    orth = F @ O                         # fractional -> frame Cartesian
    return np.linalg.inv(orth), np.array(cell[:3])


def rad(x):
    return np.radians(x)


def cart(m, phi, theta):
    return m * np.array([np.sin(rad(theta)) * np.cos(rad(phi)), np.sin(rad(theta)) * np.sin(rad(phi)),
                         np.cos(rad(theta))])


def fmt(vals):
    return " ".join("%.6f" % v for v in vals)


def main():
    lines = ["# scene moment components " + cctbx_version() + ", numpy " + np.__version__]
    for cell in CELLS:
        M, L = frame_matrices(cell)
        cs = fmt(cell)
        for m, phi, theta, gamma in [(1, 0, 90, 120), (1, 90, 90, 120), (2.5, 30, 60, 120), (1.7, 200, 135, 75)]:
            g = rad(gamma)
            out = [m * np.sin(rad(theta)) * (np.cos(rad(phi)) - np.cos(g) / np.sin(g) * np.sin(rad(phi))),
                   m * np.sin(rad(theta)) * np.sin(rad(phi)) / np.sin(g), m * np.cos(rad(theta))]
            lines.append("components %s %s | %s" % (cs, fmt([m, phi, theta, gamma]), fmt(out)))
        for m, phi, theta in [(2, 0, 90), (3.2, 30, 60), (4.1, 250, 100), (1.5, 0, 0)]:
            lines.append("spherical %s %s | %s" % (cs, fmt([m, phi, theta]), fmt(L * (M @ cart(m, phi, theta)))))
        for mr, mi, A, B, C in [(3.0, 2.0, 30, 45, 60), (1.0, 1.0, 0, 0, 0), (2.2, 0.7, 110, 20, 300)]:
            ca, sa, cb, sb, cc, sc = (np.cos(rad(A)), np.sin(rad(A)), np.cos(rad(B)), np.sin(rad(B)),
                                      np.cos(rad(C)), np.sin(rad(C)))
            u = mr * np.array([ca * cb * cc - sa * sc, sa * cb * cc + ca * sc, -sb * cc])
            v = mi * np.array([-ca * cb * sc - sa * cc, ca * cc - sa * cb * sc, sb * sc])
            lines.append("helix %s %s | %s %s" % (cs, fmt([mr, mi, A, B, C]), fmt(L * (M @ u)), fmt(L * (M @ v))))
        for mu, psi, al, be in [(3.0, 40, 30, 20), (2.0, 90, 0, 90)]:
            ca, sa, cb, sb = np.cos(rad(al)), np.sin(rad(al)), np.cos(rad(be)), np.sin(rad(be))
            e1 = np.array([L[0] * ca * cb, L[1] * sa * cb, -L[2] * sb])
            e2 = np.array([-L[0] * sa, L[1] * ca, 0.0])
            e3 = np.array([L[0] * ca * sb, L[1] * sa * sb, L[2] * cb])
            s, c = mu * np.sin(rad(psi)), mu * np.cos(rad(psi))
            lines.append("cone %s %s | %s %s %s" % (cs, fmt([mu, psi, al, be]), fmt(M @ (s * e1)), fmt(M @ (s * e2)),
                                                     fmt(M @ (c * e3))))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
