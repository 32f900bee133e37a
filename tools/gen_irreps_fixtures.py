#!/usr/bin/python3
"""Writes the reference data of the representation-analysis tests (irreps/tests/data/).

Source: cctbx (sgtbx, Debian python3-cctbx) for the space groups, numpy for the linear
algebra. Run with Debian's /usr/bin/python3 from the repository root:
    /usr/bin/python3 tools/gen_irreps_fixtures.py
The output is byte-identical when re-run (the random matrix is seeded).

gk_settings_cctbx.txt: for every row of tools/data/space_group_settings.tsv (the group built
by cctbx from the row's Hall symbol) and each propagation vector k of KS, the little group
G_k: the distinct rotations R of the group (all operators, centrings included) for which
k·R − k is a vector of the reciprocal lattice of the centred cell, i.e. integral and with an
integral product with every centring translation. One line per row and k:
    row  k-index  order  rotations (9 integers by rows, sorted, ';'-separated)

irreps_characters_numpy.txt: for each case of CASES, G_k as coset representatives {R|t}
(t of the first operator with that rotation, in 24ths reduced into 0..23) and the characters
of its small irreps, a lattice translation T being represented by exp(+2πi k·T). The irreps
come from the regular projective representation L(g)e_h = ω(g,h)e_[gh], ω(g,h) = exp(2πi k·T)
for g·h = [gh] + T: a generic Hermitian element of its commutant (the average of L Y L† over
the group for a seeded random Y) is diagonalised, and each eigenspace carries one irrep;
its character is tr(P L(g)). Lines:
    case  name  number  kx ky kz  order  n_irreps  symbol (the Hermann-Mauguin symbol without
          its origin suffix, which names the same setting in the library: origin choice 2)
    op    r11 .. r33  t1 t2 t3          (order lines)
    irrep d  re1 im1 re2 im2 ...       (n_irreps lines, characters in the op order)

site_splitting_cctbx.txt: for each case of SPLITS, the orbit of a position under the whole
group (all operators, positions told apart modulo the centred lattice) cut into the orbits of
G_k (the operators whose rotation belongs to G_k, centrings included). One line per case:
    number  kx ky kz  x y z  orbit-size  n_suborbits  sizes (in order of first appearance)
"""
import os
from fractions import Fraction as Fr

import numpy as np
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "irreps", "tests", "data")

KS = [(Fr(0), Fr(0), Fr(0)), (Fr(1, 2), Fr(0), Fr(0)), (Fr(0), Fr(1, 2), Fr(0)), (Fr(0), Fr(0), Fr(1, 2)),
      (Fr(1, 2), Fr(1, 2), Fr(1, 2)), (Fr(1, 3), Fr(1, 3), Fr(0)), (Fr(1, 4), Fr(0), Fr(0))]

# name, space-group number, cctbx symbol of the standard setting (origin choice 2 where two
# exist), k as exact fractions
CASES = [
    ("p1_general", 1, "P 1", (Fr(123, 1000), Fr(231, 1000), Fr(347, 1000))),
    ("p2m_gamma", 10, "P 1 2/m 1", (Fr(0), Fr(0), Fr(0))),
    ("p21c_y", 14, "P 1 21/c 1", (Fr(0), Fr(1, 2), Fr(0))),
    ("p63mmc_gamma", 194, "P 63/m m c", (Fr(0), Fr(0), Fr(0))),
    ("p63mmc_a", 194, "P 63/m m c", (Fr(0), Fr(0), Fr(1, 2))),
    ("fd3m_x", 227, "F d -3 m :2", (Fr(1), Fr(0), Fr(0))),
    ("pnma_sigma", 62, "P n m a", (Fr(3, 10), Fr(0), Fr(0))),
]


def rot_rows(op):
    return [int(v) for v in op.r().as_double()]


def trans_frac(op):
    t = op.t()
    return [Fr(v, t.den()) for v in t.num()]


def little_group_rotations(g, k):
    centrings = [trans_frac(g(i, 0, 0)) for i in range(g.n_ltr())]
    seen = {}
    for op in g.all_ops():
        r = rot_rows(op)
        key = tuple(r)
        if key in seen:
            continue
        h = [sum(k[i] * r[3 * i + c] for i in range(3)) - k[c] for c in range(3)]
        ok = all(x.denominator == 1 for x in h) and all(
            sum(h[c] * t[c] for c in range(3)).denominator == 1 for t in centrings)
        if ok:
            seen[key] = (r, trans_frac(op))
    return seen


def write_gk_settings():
    rows = []
    with open(os.path.join(ROOT, "tools", "data", "space_group_settings.tsv")) as f:
        for line in f:
            if line.startswith("#"):
                continue
            p = line.rstrip("\n").split("\t")
            rows.append((int(p[0]), p[3]))
    out = ["# G_k of every setting (cctbx from the Hall symbols): row  k-index  order  rotations\n"]
    for row, hall in rows:
        g = sgtbx.space_group_info(symbol="Hall: " + hall).group()
        for ik, k in enumerate(KS):
            rots = sorted(" ".join(str(v) for v in r) for r, _ in little_group_rotations(g, k).values())
            out.append("%d\t%d\t%d\t%s\n" % (row, ik, len(rots), ";".join(rots)))
    with open(os.path.join(OUT, "gk_settings_cctbx.txt"), "w") as f:
        f.writelines(out)


def matmul_op(a, b):
    (ra, ta), (rb, tb) = a, b
    r = [sum(ra[3 * i + m] * rb[3 * m + j] for m in range(3)) for i in range(3) for j in range(3)]
    t = [sum(ra[3 * i + m] * tb[m] for m in range(3)) + ta[i] for i in range(3)]
    return r, t


def small_irreps(elements, k):
    n = len(elements)
    index = {tuple(r): i for i, (r, _) in enumerate(elements)}
    L = np.zeros((n, n, n), dtype=complex)
    for gi, g in enumerate(elements):
        for hi, h in enumerate(elements):
            r, t = matmul_op(g, h)
            j = index[tuple(r)]
            T = [t[c] - elements[j][1][c] for c in range(3)]
            phase = sum(k[c] * T[c] for c in range(3))
            L[gi][j, hi] = np.exp(2j * np.pi * float(phase))
    rng = np.random.default_rng(20261227)
    y = rng.normal(size=(n, n)) + 1j * rng.normal(size=(n, n))
    y = y + y.conj().T
    x = sum(L[g] @ y @ L[g].conj().T for g in range(n))
    x = (x + x.conj().T) / 2
    w, v = np.linalg.eigh(x)
    groups, start = [], 0
    for i in range(1, n + 1):
        if i == n or abs(w[i] - w[start]) > 1e-6 * max(1.0, abs(w[start])):
            groups.append((start, i))
            start = i
    irreps = {}
    for a, b in groups:
        P = v[:, a:b] @ v[:, a:b].conj().T
        chars = [np.trace(P @ L[g]) for g in range(n)]
        key = tuple((round(c.real, 6) + 0.0, round(c.imag, 6) + 0.0) for c in chars)
        irreps[key] = b - a
    return sorted(irreps.items(), key=lambda kv: (kv[1], kv[0]))


def write_characters():
    out = ["# Small irreps of G_k from the commutant of the regular projective representation (numpy, cctbx)\n"]
    for name, number, symbol, k in CASES:
        g = sgtbx.space_group_info(symbol=symbol).group()
        els = []
        for r, t in little_group_rotations(g, k).values():
            els.append((r, [x - (x.numerator // x.denominator) for x in t]))
        irreps = small_irreps(els, k)
        out.append("case\t%s\t%d\t%s\t%d\t%d\t%s\n" % (name, number, " ".join(str(float(c)) for c in k), len(els), len(irreps),
                                                   symbol.split(":")[0].strip()))
        for r, t in els:
            out.append("op\t%s\t%s\n" % (" ".join(map(str, r)), " ".join(str(int(x * 24)) for x in t)))
        for chars, d in irreps:
            out.append("irrep\t%d\t%s\n" % (d, " ".join("%.6f %.6f" % c for c in chars)))
    with open(os.path.join(OUT, "irreps_characters_numpy.txt"), "w") as f:
        f.writelines(out)


SPLITS = [
    (62, "P n m a", (Fr(3, 10), Fr(0), Fr(0)), (Fr(1, 10), Fr(1, 4), Fr(3, 10))),
    (62, "P n m a", (Fr(0), Fr(0), Fr(0)), (Fr(1, 10), Fr(1, 5), Fr(3, 10))),
    (62, "P n m a", (Fr(1, 4), Fr(0), Fr(0)), (Fr(1, 10), Fr(1, 5), Fr(3, 10))),
    (194, "P 63/m m c", (Fr(0), Fr(0), Fr(1, 2)), (Fr(1, 3), Fr(2, 3), Fr(1, 4))),
    (194, "P 63/m m c", (Fr(1, 3), Fr(1, 3), Fr(0)), (Fr(1, 10), Fr(23, 100), Fr(3, 10))),
    (194, "P 63/m m c", (Fr(1, 3), Fr(1, 3), Fr(0)), (Fr(1, 10), Fr(1, 5), Fr(3, 10))),
    (139, "I 4/m m m", (Fr(1, 2), Fr(1, 2), Fr(0)), (Fr(0), Fr(0), Fr(1, 5))),
    (15, "C 1 2/c 1", (Fr(0), Fr(1, 2), Fr(1, 2)), (Fr(1, 10), Fr(1, 5), Fr(3, 10))),
    (166, "R -3 m :H", (Fr(0), Fr(0), Fr(3, 2)), (Fr(0), Fr(0), Fr(1, 5))),
]


def reduced(x):
    return tuple(v - (v.numerator // v.denominator) for v in x)


def apply(op, x):
    r, t = rot_rows(op), trans_frac(op)
    return tuple(sum(r[3 * i + j] * x[j] for j in range(3)) + t[i] for i in range(3))


def write_splits():
    out = ["# Orbits of a position split by G_k (cctbx): number k x orbit n_sub sizes\n"]
    for number, symbol, k, x in SPLITS:
        g = sgtbx.space_group_info(symbol=symbol).group()
        centrings = [trans_frac(g(i, 0, 0)) for i in range(g.n_ltr())]

        def key(p):
            return min(reduced(tuple(p[c] + t[c] for c in range(3))) for t in centrings)

        orbit = []
        for op in g.all_ops():
            p = key(apply(op, x))
            if p not in orbit:
                orbit.append(p)
        gk_rots = set(little_group_rotations(g, k).keys())
        gk_ops = [op for op in g.all_ops() if tuple(rot_rows(op)) in gk_rots]
        label = {}
        sizes = []
        for p in orbit:
            if p in label:
                continue
            sizes.append(0)
            for op in gk_ops:
                q = key(apply(op, p))
                if q not in label:
                    label[q] = len(sizes)
                    sizes[-1] += 1
        out.append("%d\t%s\t%s\t%d\t%d\t%s\n" % (number, " ".join(str(float(c)) for c in k),
                                                  " ".join(str(float(c)) for c in x), len(orbit), len(sizes),
                                                  " ".join(map(str, sizes))))
    with open(os.path.join(OUT, "site_splitting_cctbx.txt"), "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_gk_settings()
    write_characters()
    write_splits()
