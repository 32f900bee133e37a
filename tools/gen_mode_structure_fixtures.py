"""A symmetry-mode phase and the positions its modes give, computed with numpy; writes
refinement/tests/data/mode_structures_numpy.txt.

The case: an orthorhombic cell (metric from cctbx.uctbx), three atoms and vector records of
twelve modes in two representations. For each single mode w and for all modes together the
positions are x = x0 + sum over the records r of the atom of A(Nm(r)) Coeff(r) V(r); the
final positions also get sigma_j = sqrt(sum (V_j Coeff sigma(A))^2) over the refined modes,
and the displacement length sqrt(d^T G d).

Lines: "cell" 6 numbers; "atom" label type x y z Biso Occ; "record" Nm Atm Irrep Coeff Vx Vy
Vz; "amp" w A parameter-number sigma; "single" w label x y z; "final" label x y z sx sy sz
length.

Run: /usr/bin/python3 tools/gen_mode_structure_fixtures.py
"""
import os

import numpy as np
from cctbx import uctbx

from cctbx_helpers import cctbx_version

OUT = os.path.join(os.path.dirname(__file__), "..", "refinement", "tests", "data", "mode_structures_numpy.txt")

CELL = (7.8, 5.6, 5.5, 90.0, 90.0, 90.0)
ATOMS = [("Ti1", "TI", 0.0, 0.0, 0.0, 0.4, 0.5), ("O1", "O", 0.25, 0.3, 0.0, 0.6, 0.5),
         ("O2", "O", 0.5, 0.5, 0.25, 0.7, 1.0)]
RECORDS = [(1, "Ti1", "GM1+", 0.5, 0.1, 0.0, 0.0), (1, "O1", "GM1+", 1.0, 0.0, 0.05, 0.0),
           (3, "O1", "X2", 0.7071, 0.02, 0.02, 0.03), (3, "O2", "X2", -0.7071, 0.0, 0.0, 0.04),
           (12, "Ti1", "X2", 1.0, 0.0, 0.0, 0.01), (7, "O2", "GM1+", 0.3, 0.05, -0.05, 0.0)]
# w, amplitude, parameter number (0: not refined), sigma of the refined parameter
AMPS = [(w, 0.1 * w, 0, 0.0) for w in range(1, 13)]
AMPS[2] = (3, 0.35, 2, 0.01)
AMPS[11] = (12, -0.8, 5, 0.02)


def positions(modes):
    amp = {w: a for w, a, _, _ in AMPS}
    sig = {w: s for w, _, _, s in AMPS}
    out = []
    for label, _, x, y, z, _, _ in ATOMS:
        p = np.array([x, y, z], dtype=float)
        var = np.zeros(3)
        for nm, atm, _, coeff, vx, vy, vz in RECORDS:
            if atm != label or nm not in modes:
                continue
            v = np.array([vx, vy, vz])
            p = p + amp[nm] * coeff * v
            var += (v * coeff * sig[nm]) ** 2
        out.append((label, p, np.sqrt(var)))
    return out


def main():
    G = np.array(uctbx.unit_cell(CELL).metrical_matrix())
    G = np.array([[G[0], G[3], G[4]], [G[3], G[1], G[5]], [G[4], G[5], G[2]]])
    lines = ["# mode structures " + cctbx_version() + ", numpy " + np.__version__,
             "cell " + " ".join("%g" % c for c in CELL)]
    lines += ["atom %s %s %g %g %g %g %g" % a for a in ATOMS]
    lines += ["record %d %s %s %g %g %g %g" % r for r in RECORDS]
    lines += ["amp %d %g %d %g" % a for a in AMPS]
    for w in range(1, 13):
        for label, p, _ in positions({w}):
            lines.append("single %d %s %.7f %.7f %.7f" % (w, label, p[0], p[1], p[2]))
    x0 = {a[0]: np.array(a[2:5]) for a in ATOMS}
    for label, p, s in positions(set(range(1, 13))):
        d = p - x0[label]
        lines.append("final %s %.7f %.7f %.7f %.7f %.7f %.7f %.6f" % (label, *p, *s, np.sqrt(d @ G @ d)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
