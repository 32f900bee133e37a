#!/usr/bin/python3
"""Reference values of the rigid-body tests (refinement/tests/data/):

  rigid_masses.tsv     the standard atomic mass of every symbol of the rigid-body mass table,
                       from periodictable (D: deuterium's mass).
  rigid_tls_cases.txt  TLS displacement tensors U at arbitrary Cartesian sites from mmtbx's
                       tools.uaniso_from_tls_one_group (T in A^2, L in deg^2, S in A deg,
                       zeroize_trace=False), and Cartesian U turned into betas by cctbx's
                       adptbx.u_cart_as_beta on a monoclinic and a triclinic cell, with cctbx's
                       orthogonalisation matrix so the test can rotate U into the suite's frame.
  rigid_zmatrix_cases.txt  random Z-matrices (bond N1, angle N2, torsion N3, degrees) with the
                       Cartesian coordinates that Open Babel's Gaussian Z-matrix reader ("gzmat")
                       gives and those of an independent numpy NeRF placement.

Run: /usr/bin/python3 tools/gen_rigid_fixtures.py
(python3-periodictable, python3-cctbx (mmtbx), python3-openbabel, numpy)
"""
import math
import os

import numpy
import periodictable
import mmtbx.tls.tools as tls_tools
from cctbx import adptbx, uctbx
from openbabel import openbabel as ob
from scitbx.array_family import flex

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data")
MASS_SOURCE = os.path.join(ROOT, "refinement", "kernels", "kv_rigid_mass.cpp")


def table_symbols():
    """The symbols of the suite's mass table, in its order."""
    import re
    text = open(MASS_SOURCE).read()
    return [s.strip() for s in re.findall(r'\{"(..)", [0-9.]+f\}', text)]


def write_masses():
    with open(os.path.join(OUT, "rigid_masses.tsv"), "w") as f:
        f.write("# symbol  mass (u) from periodictable %s\n" % periodictable.__version__)
        for s in table_symbols():
            m = periodictable.D.mass if s == "D" else periodictable.elements.symbol(s.capitalize()).mass
            f.write("%s\t%.5f\n" % (s, m))


def write_tls(rng):
    with open(os.path.join(OUT, "rigid_tls_cases.txt"), "w") as f:
        f.write("# tls T(6, A^2) L(6, deg^2) S(9: S11 S12 S13 S21 S22 S23 S31 S32 S33, A deg) origin(3)\n")
        f.write("# site x y z (Cartesian, A) U11 U22 U33 U12 U13 U23 (mmtbx uaniso_from_tls_one_group)\n")
        for case in range(4):
            t = rng.uniform(-0.01, 0.01, 6)
            t[:3] = rng.uniform(0.01, 0.04, 3)
            l = rng.uniform(-1.0, 1.0, 6)
            l[:3] = rng.uniform(1.0, 6.0, 3)
            s = rng.uniform(-0.08, 0.08, 9)
            origin = rng.uniform(-3, 3, 3)
            f.write("tls " + " ".join("%.6f" % v for v in list(t) + list(l) + list(s) + list(origin)) + "\n")
            o = tls_tools.tlso(t=tuple(t), l=tuple(l), s=tuple(s), origin=tuple(origin))
            sites = [tuple(rng.uniform(-6, 6, 3)) for _ in range(5)]
            u = tls_tools.uaniso_from_tls_one_group(tlso=o, sites_cart=flex.vec3_double(sites),
                                                      zeroize_trace=False)
            for x, uu in zip(sites, u):
                f.write("site " + " ".join("%.6f" % v for v in x) + " " + " ".join("%.9e" % v for v in uu) + "\n")
        cells = [(7.1, 8.3, 9.2, 90.0, 104.3, 90.0), (5.1, 6.2, 7.3, 81.0, 95.0, 103.0)]
        f.write("# beta: cell(6), cctbx orthogonalisation matrix O (by rows), U_cart(6) in cctbx's frame,\n")
        f.write("# beta11 beta22 beta33 beta12 beta13 beta23 (adptbx.u_cart_as_beta)\n")
        for cell in cells:
            uc = uctbx.unit_cell(cell)
            for k in range(3):
                m = rng.uniform(-0.1, 0.1, (3, 3))
                uc_mat = m @ m.T + numpy.diag(rng.uniform(0.005, 0.03, 3))
                u_cart = (uc_mat[0, 0], uc_mat[1, 1], uc_mat[2, 2], uc_mat[0, 1], uc_mat[0, 2], uc_mat[1, 2])
                beta = adptbx.u_cart_as_beta(uc, u_cart)
                f.write("beta " + " ".join("%.4f" % v for v in cell) + " " +
                        " ".join("%.9e" % v for v in uc.orthogonalization_matrix()) + " " +
                        " ".join("%.9e" % v for v in u_cart) + " " + " ".join("%.9e" % v for v in beta) + "\n")


def nerf(zm):
    """Cartesian positions of a Z-matrix by natural extension reference frames."""
    x = []
    for i, (sym, j, d, k, a, l, t) in enumerate(zm):
        if i == 0:
            x.append(numpy.zeros(3))
        elif i == 1:
            x.append(numpy.array([d, 0.0, 0.0]))
        elif i == 2:
            aa = math.radians(a)
            bj, bk = x[j - 1], x[k - 1]
            u = (bk - bj) / numpy.linalg.norm(bk - bj)
            perp = numpy.array([-u[1], u[0], 0.0])
            x.append(bj + d * (math.cos(aa) * u + math.sin(aa) * perp))
        else:
            aa, tt = math.radians(a), math.radians(t)
            c, b, a_ = x[j - 1], x[k - 1], x[l - 1]
            bc = (c - b) / numpy.linalg.norm(c - b)
            n = numpy.cross(b - a_, bc)
            n /= numpy.linalg.norm(n)
            m = numpy.cross(n, bc)
            d2 = numpy.array([-d * math.cos(aa), d * math.sin(aa) * math.cos(tt), d * math.sin(aa) * math.sin(tt)])
            x.append(c + d2[0] * bc + d2[1] * m + d2[2] * n)
    return x


def babel(zm):
    lines = ["#Put Keywords Here, check Charge and Multiplicity.", "", " zmatrix", "", "0  1"]
    for i, (sym, j, d, k, a, l, t) in enumerate(zm):
        if i == 0:
            lines.append(sym)
        elif i == 1:
            lines.append("%s  %d  %.6f" % (sym, j, d))
        elif i == 2:
            lines.append("%s  %d  %.6f  %d  %.6f" % (sym, j, d, k, a))
        else:
            lines.append("%s  %d  %.6f  %d  %.6f  %d  %.6f" % (sym, j, d, k, a, l, t))
    conv = ob.OBConversion()
    conv.SetInFormat("gzmat")
    mol = ob.OBMol()
    assert conv.ReadString(mol, "\n".join(lines) + "\n")
    return [numpy.array([a.GetX(), a.GetY(), a.GetZ()]) for a in ob.OBMolAtomIter(mol)]


def write_zmatrices(rng):
    with open(os.path.join(OUT, "rigid_zmatrix_cases.txt"), "w") as f:
        f.write("# molecule n; z symbol N1 d N2 angle N3 torsion (degrees); ob x y z (Open Babel gzmat);\n")
        f.write("# nerf x y z (numpy NeRF)\n")
        for case in range(4):
            n = 6 + 2 * case
            zm = []
            for i in range(n):
                sym = "CNOS"[int(rng.integers(0, 4))]
                if i == 0:
                    zm.append((sym, 0, 0.0, 0, 0.0, 0, 0.0))
                    continue
                j = int(rng.integers(1, i + 1))
                d = float(rng.uniform(1.0, 1.8))
                if i == 1:
                    zm.append((sym, 1, d, 0, 0.0, 0, 0.0))
                    continue
                k = int(rng.choice([v for v in range(1, i + 1) if v != j]))
                a = float(rng.uniform(95.0, 150.0))
                if i == 2:
                    zm.append((sym, j, d, k, a, 0, 0.0))
                    continue
                l = int(rng.choice([v for v in range(1, i + 1) if v not in (j, k)]))
                t = float(rng.uniform(-179.0, 179.0))
                zm.append((sym, j, d, k, a, l, t))
            f.write("molecule %d\n" % n)
            for z in zm:
                f.write("z %s %d %.6f %d %.6f %d %.6f\n" % z)
            for x in babel(zm):
                f.write("ob %.8f %.8f %.8f\n" % tuple(x))
            for x in nerf(zm):
                f.write("nerf %.8f %.8f %.8f\n" % tuple(x))


def main():
    rng = numpy.random.default_rng(20261228)
    write_masses()
    write_tls(rng)
    write_zmatrices(rng)


if __name__ == "__main__":
    main()
