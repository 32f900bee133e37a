#!/usr/bin/python3
"""Principal axes of displacement tensors: the reference values of the eigen-analysis that
the per-cycle results listing prints for an anisotropic atom.

Sources: numpy (eigh of U = M B M^T, M the fractional-to-Cartesian matrix of cctbx's
unit cell, B = beta / 2 pi^2) and cctbx's adptbx (beta_as_u_cart, eigenvalues,
u_cart_as_u_iso), which must agree with it. The eigenvalues are written sorted: the listing
prints them in the order of its diagonalisation, so the test compares them as sets. The
angles of each principal axis with the cell axes A, B, C do not depend on the Cartesian
frame, so they are written with their eigenvalue (omitted for degenerate eigenvalues, whose
axes are not defined).

Output: refinement/tests/data/u_eigen_fixtures.txt, lines "case NAME", "cell a b c al be ga",
"beta b11 b22 b33 b12 b13 b23" (times 1e4, as the listing passes them), "eigen l1 l2 l3"
(A^2), "axis l angA angB angC" per non-degenerate eigenvalue, "uequiv U", "bequiv B".

Run: /usr/bin/python3 tools/gen_u_eigen_fixtures.py
"""
import math
import os

import numpy as np
from cctbx import adptbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement/tests/data/u_eigen_fixtures.txt")

TWO_PI2 = 2 * math.pi ** 2
CASES = [
    # A cubic cell of 5 A with an isotropic-like tensor of u = 0.01 A^2.
    ("cubic_isotropic", (5.0, 5.0, 5.0, 90.0, 90.0, 90.0), [TWO_PI2 * 0.01 * 1e4 / 25.0] * 3 + [0.0, 0.0, 0.0]),
    ("monoclinic", (7.1, 9.3, 5.2, 90.0, 104.5, 90.0), [45.0, 30.0, 80.0, 5.0, 12.0, -3.0]),
    ("triclinic", (5.5, 6.2, 7.3, 85.0, 95.0, 100.0), [60.0, 40.0, 30.0, 10.0, -5.0, 8.0]),
    # b12 larger than b11: one negative eigenvalue.
    ("negative", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), [50.0, 50.0, 50.0, 60.0, 0.0, 0.0]),
]


def main():
    lines = []
    for name, cell, b in CASES:
        uc = uctbx.unit_cell(cell)
        m = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
        bm = np.array([[b[0], b[3], b[4]], [b[3], b[1], b[5]], [b[4], b[5], b[2]]]) / TWO_PI2
        u = m @ bm @ m.T * 1e-4
        lam, vec = np.linalg.eigh(u)
        beta = tuple(x * 1e-4 for x in (b[0], b[1], b[2], b[3], b[4], b[5]))
        u_cart = adptbx.beta_as_u_cart(uc, beta)
        ref = sorted(adptbx.eigenvalues(u_cart))
        assert np.allclose(sorted(lam), ref, atol=1e-9), name
        uiso = adptbx.u_cart_as_u_iso(u_cart)
        assert abs(uiso - lam.sum() / 3) < 1e-9, name
        lines.append("case " + name)
        lines.append("cell " + " ".join("%.6f" % x for x in cell))
        lines.append("beta " + " ".join("%.8f" % x for x in b))
        lines.append("eigen " + " ".join("%.10f" % x for x in sorted(lam)))
        axes = [m[:, j] / np.linalg.norm(m[:, j]) for j in range(3)]
        for k in range(3):
            if min(abs(lam[k] - lam[j]) for j in range(3) if j != k) < 1e-8:
                continue
            e = vec[:, k]
            ang = [math.degrees(math.acos(max(-1.0, min(1.0, float(abs(a @ e)))))) for a in axes]
            lines.append("axis %.10f " % lam[k] + " ".join("%.6f" % x for x in ang))
        lines.append("uequiv %.10f" % uiso)
        lines.append("bequiv %.10f" % (8 * math.pi ** 2 * uiso))
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")
    print("wrote " + os.path.relpath(OUT, ROOT))


if __name__ == "__main__":
    main()
