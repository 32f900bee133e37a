#!/usr/bin/python3
"""Writes irreps/tests/data/site_representations_numpy.txt, the reference of the site
representations, their decomposition and the basis functions of the representation analysis.

Source: cctbx (sgtbx, Debian python3-cctbx) for the space groups, numpy for the algebra; the
little group G_k and its small irreps come from tools/gen_irreps_fixtures.py (a lattice
translation T represented by exp(+2πi k·T), irreps from the commutant of the regular
projective representation). Run with Debian's /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/gen_site_repr_fixtures.py
The output is byte-identical when re-run (the irreps' random matrix is seeded).

For each case of CASES: G_k as coset representatives {R|t} modulo the centred lattice (t of the
first operator with that rotation, reduced into [0,1)); the site is the orbit of the given
position under G_k, positions told apart modulo the centred lattice and reduced into [0,1),
in the order in which the operators of G_k produce them. For each operator g and atom j the
image l is the atom whose position differs from x' = R x_j + t by a lattice vector
a = x_l - x' (integral, or integral plus a centring), and GAMMA(g) is the 3n x 3n matrix whose
block (l, j) is exp(-2πi k·a)·V_g, V_g = det(R)·R for axial vectors and R for polar ones. The
script checks that GAMMA(g)GAMMA(h) = exp(2πi k·T)·GAMMA([gh]) for g·h = [gh] + T, the factor
system of the irreps. Multiplicities are the character inner products
n = (1/|G|) Σ_g χ(g)·conj(χ_ν(g)) of GAMMA and of the permutation representation (the
permutation matrices with the same phases).

Lines of the file:
    case  name  axial(1)/polar(0)  kx ky kz  n_atoms  order  n_irreps  symbol
    atom  x y z                                     (n_atoms lines, as SUBL positions)
    op    r11 .. r33  t1 t2 t3 (24ths)  Re Im of the permutation character
    gamma Re Im ... of GAMMA(g), column after column (3n x 3n), one line per op
    irrep d  n_mag  n_perm  Re Im of the characters in op order
"""
import importlib.util
import os
from fractions import Fraction as Fr

import numpy as np
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "irreps", "tests", "data", "site_representations_numpy.txt")

_spec = importlib.util.spec_from_file_location("gen_irreps_fixtures", os.path.join(ROOT, "tools", "gen_irreps_fixtures.py"))
gif = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gif)

# name, cctbx symbol, the library's symbol, k, first position, axial
CASES = [
    ("mnf2_gamma", "P 42/m n m", "P 42/m n m", (Fr(0), Fr(0), Fr(0)), (Fr(0), Fr(0), Fr(0)), True),
    ("im3m_h", "I m -3 m", "I m -3 m", (Fr(0), Fr(0), Fr(1)), (Fr(0), Fr(0), Fr(0)), True),
    ("pnma_x", "P n m a", "P n m a", (Fr(1, 2), Fr(0), Fr(0)), (Fr(1, 10), Fr(1, 4), Fr(3, 10)), True),
    ("p21c_incommensurate", "P 1 21/c 1", "P 1 21/c 1", (Fr(3, 10), Fr(0), Fr(1, 10)),
     (Fr(21, 100), Fr(13, 100), Fr(37, 100)), False),
]


def reduced(x):
    return tuple(v - (v.numerator // v.denominator) for v in x)


def apply(el, x):
    r, t = el
    return tuple(sum(r[3 * i + j] * x[j] for j in range(3)) + t[i] for i in range(3))


def lattice_vector(d, centrings):
    return any(all((d[c] - t[c]).denominator == 1 for c in range(3)) for t in centrings)


def site_orbit(els, x, centrings):
    atoms = []
    for el in els:
        p = reduced(apply(el, x))
        if not any(lattice_vector(tuple(p[c] - q[c] for c in range(3)), centrings) for q in atoms):
            atoms.append(p)
    return atoms


def det3(r):
    m = np.array(r, dtype=int).reshape(3, 3)
    return int(round(np.linalg.det(m)))


def gamma_matrices(els, atoms, k, centrings, axial, vector=True):
    n = len(atoms)
    size = 3 * n if vector else n
    mats, perm_chars = [], []
    for el in els:
        r, _ = el
        v = np.array(r, dtype=float).reshape(3, 3) * (det3(r) if axial else 1)
        g = np.zeros((size, size), dtype=complex)
        chi = 0.0
        for j, xj in enumerate(atoms):
            xp = apply(el, xj)
            found = [(l, tuple(xl[c] - xp[c] for c in range(3))) for l, xl in enumerate(atoms)
                     if lattice_vector(tuple(xl[c] - xp[c] for c in range(3)), centrings)]
            assert len(found) == 1, "site not closed"
            l, a = found[0]
            f = np.exp(-2j * np.pi * float(sum(k[c] * a[c] for c in range(3))))
            if vector:
                g[3 * l:3 * l + 3, 3 * j:3 * j + 3] = f * v
            else:
                g[l, j] = f
            if l == j:
                chi += f
        mats.append(g)
        perm_chars.append(chi)
    return mats, perm_chars


def check_factor_system(els, mats, k):
    index = {tuple(r): i for i, (r, _) in enumerate(els)}
    for gi, g in enumerate(els):
        for hi, h in enumerate(els):
            r, t = gif.matmul_op(g, h)
            j = index[tuple(r)]
            T = [t[c] - els[j][1][c] for c in range(3)]
            w = np.exp(2j * np.pi * float(sum(k[c] * T[c] for c in range(3))))
            assert np.allclose(mats[gi] @ mats[hi], w * mats[j], atol=1e-9), "not a projective representation"


def multiplicity(chars, irrep_chars):
    s = sum(c * np.conj(complex(*x)) for c, x in zip(chars, irrep_chars)) / len(chars)
    assert abs(s.imag) < 1e-6 and abs(s.real - round(s.real)) < 1e-6, s
    return int(round(s.real))


def number(x):
    return "%.9f" % float(x)


def write():
    out = ["# Site representations, multiplicities and GAMMA matrices (numpy, cctbx); see tools/gen_site_repr_fixtures.py\n"]
    for name, cctbx_symbol, symbol, k, x, axial in CASES:
        g = sgtbx.space_group_info(symbol=cctbx_symbol).group()
        centrings = [gif.trans_frac(g(i, 0, 0)) for i in range(g.n_ltr())]
        els = [(r, [v - (v.numerator // v.denominator) for v in t]) for r, t in gif.little_group_rotations(g, k).values()]
        atoms = site_orbit(els, x, centrings)
        mats, perm = gamma_matrices(els, atoms, k, centrings, axial)
        check_factor_system(els, mats, k)
        pmats, _ = gamma_matrices(els, atoms, k, centrings, axial, vector=False)
        check_factor_system(els, pmats, k)
        irreps = gif.small_irreps(els, k)
        gamma_chars = [np.trace(m) for m in mats]
        out.append("case\t%s\t%d\t%s\t%d\t%d\t%d\t%s\n" % (name, 1 if axial else 0, " ".join(str(float(c)) for c in k),
                                                       len(atoms), len(els), len(irreps), symbol))
        for p in atoms:
            out.append("atom\t%s\n" % " ".join(number(c) for c in p))
        for (r, t), chi in zip(els, perm):
            out.append("op\t%s\t%s\t%.9f %.9f\n" % (" ".join(map(str, r)), " ".join(str(int(v * 24)) for v in t),
                                                  chi.real + 0.0, chi.imag + 0.0))
        for m in mats:
            flat = m.flatten(order="F")
            out.append("gamma\t%s\n" % " ".join("%.9f %.9f" % (z.real + 0.0, z.imag + 0.0) for z in flat))
        for chars, d in irreps:
            out.append("irrep\t%d\t%d\t%d\t%s\n" % (d, multiplicity(gamma_chars, chars), multiplicity(perm, chars),
                                                 " ".join("%.6f %.6f" % c for c in chars)))
    with open(OUT, "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    write()
