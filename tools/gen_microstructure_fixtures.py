#!/usr/bin/python3
"""Writes the fixtures of the microstructure test: strain, size and hkl-dependent shift of
reflections by an independent numpy transcription (double precision) of the three models,
with their parameter derivatives by central differences; the index groups that cctbx gives
as equivalent under each Laue class (sgtbx sym_equiv_indices, Friedel mates added); and a
check, done here, that every harmonic function of a class lies in the span of the real
spherical harmonics of its order from scipy.special.sph_harm.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_microstructure_fixtures.py

Output: refinement/tests/data/microstructure_fixtures.txt. A case is "case NAME", then
"setup uni str strain_model size_model mods laue lam1 lam2 dtt1_tof dtt1_ed", "cell a b c
alpha beta gamma", "metric A B C D E F", "par ROW VALUE" lines, "axis KIND x y z len2" (KIND
0 strain, 1 size, 2 shift), "cond KIND i n1 n2 n3 n4 n5 a1 a2 a3" and "refl ROUTINE h k l
wave X fhasen ihkl value d1 ... d21" (ROUTINE 0 strain, 1 size, 2 shift). Equivalence groups
are "equiv LAUE n h k l ..." lines.
"""
import math
import os

import numpy as np
from cctbx import miller, sgtbx
from scipy.special import sph_harm

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "microstructure_fixtures.txt")
D2R = math.pi / 180


# ---- the cell -------------------------------------------------------------------------------

def reciprocal(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(x * D2R) for x in (al, be, ga))
    sa, sb, sg = (math.sin(x * D2R) for x in (al, be, ga))
    V = a * b * c * math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    ra, rb, rc = b * c * sa / V, a * c * sb / V, a * b * sg / V
    cas = (cb * cg - ca) / (sb * sg)
    cbs = (ca * cg - cb) / (sa * sg)
    cgs = (ca * cb - cg) / (sa * sb)
    return ra, rb, rc, cas, cbs, cgs


def metric(cell):
    """A..F of 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk."""
    ra, rb, rc, cas, cbs, cgs = reciprocal(cell)
    return np.array([ra * ra, rb * rb, rc * rc, 2 * rb * rc * cas, 2 * ra * rc * cbs, 2 * ra * rb * cgs])


def bl_matrix(cell):
    """Busing-Levy B: the reciprocal vector in the frame x along a*, z along c."""
    ra, rb, rc, cas, cbs, cgs = reciprocal(cell)
    sgs, sbs = math.sqrt(1 - cgs * cgs), math.sqrt(1 - cbs * cbs)
    return np.array([[ra, rb * cgs, rc * cbs], [0, rb * sgs, -rc * sbs * math.cos(cell[3] * D2R)],
                     [0, 0, 1 / cell[2]]])


def qform(m):
    A, B, C, D, E, F = m
    return np.array([[A, F, E], [0, B, D], [0, 0, C]])


def rd2(m, h):
    A, B, C, D, E, F = m
    return A * h[0] ** 2 + B * h[1] ** 2 + C * h[2] ** 2 + D * h[1] * h[2] + E * h[0] * h[2] + F * h[0] * h[1]


def hgt(Q, h, t):
    return sum(Q[i][j] * (h[i] * t[j] + t[i] * h[j]) / 2 for i in range(3) for j in range(i, 3))


# ---- functions of the models ----------------------------------------------------------------

def quartic(laue, h, k, l):
    H = h ** 4 + k ** 4 + 3 * h * h * k * k + 2 * h ** 3 * k + 2 * h * k ** 3
    if laue == 1:
        return [h ** 4, k ** 4, l ** 4, h * h * k * k, h * h * l * l, k * k * l * l, h * h * k * l, h * k * k * l,
                h * k * l * l, h ** 3 * k, h ** 3 * l, h * k ** 3, h * l ** 3, k * l ** 3, k ** 3 * l]
    if laue == 2:
        return [h ** 4, k ** 4, l ** 4, h * h * k * k, h * h * l * l, k * k * l * l, h * k * k * l, h ** 3 * l,
                h * l ** 3]
    if laue == -2:
        return [h ** 4, k ** 4, l ** 4, h * h * k * k, h * h * l * l, k * k * l * l, h * k * l * l, h ** 3 * k,
                h * k ** 3]
    if laue == 3:
        return [h ** 4, k ** 4, l ** 4, h * h * k * k, h * h * l * l, k * k * l * l]
    if laue in (4, 5):
        return [h ** 4 + k ** 4, l ** 4, h * h * k * k, (h * h + k * k) * l * l]
    if laue in (6, 7):
        return [H, l ** 4, (h * h + k * k + h * k) * l * l, h * h * k * l - h * k * k * l + (h ** 3 - k ** 3) * l / 1.5]
    if laue in (8, 9, 10, 11, 12):
        return [H, l ** 4, (h * h + k * k + h * k) * l * l]
    if laue in (13, 14):
        return [h ** 4 + k ** 4 + l ** 4, h * h * k * k + h * h * l * l + k * k * l * l]
    return []


def quadratic(laue, h, k, l):
    return {1: [h * h, k * k, l * l, k * l, h * l, h * k], 2: [h * h, k * k, l * l, h * l],
            -2: [h * h, k * k, l * l, h * k], 3: [h * h, k * k, l * l], 4: [h * h + k * k, l * l],
            5: [h * h + k * k, l * l], 13: [h * h + k * k + l * l], 14: [h * h + k * k + l * l]}.get(
        laue, [h * h + k * k + h * k, l * l] if 6 <= laue <= 12 else [])


def P2(t): return (3 * t * t - 1) / 2
def P4(t): return (35 * t ** 4 - 30 * t * t + 3) / 8
def P6(t): return (((231 * t * t - 315) * t * t + 105) * t * t - 5) / 16


def harmonics(laue, x, y, z):
    """(function, order l) of the class, the constant first one left out."""
    C4 = x ** 4 - 6 * x * x * y * y + y ** 4
    S4 = 4 * x * y * (x * x - y * y)
    C6 = (x * x - y * y) * (x ** 4 - 14 * x * x * y * y + y ** 4)
    S6 = 2 * x * y * (3 * (x ** 4 + y ** 4) - 10 * x * x * y * y)
    T = 0.77778 * (7 * z * z - 1)
    U = 0.81675 * (11 * z * z - 1)
    if laue == 1:
        return [(P2(z), 2), (2 * x * z, 2), (2 * y * z, 2), (x * x - y * y, 2), (2 * x * y, 2)]
    if laue == 2:
        Tp, a, b = 0.77778 * (7 * y * y - 1), z * z - x * x, 2 * x * z
        return [(P2(y), 2), (a, 2), (b, 2), (P4(y), 4), (a * Tp, 4), (b * Tp, 4), (a * a - b * b, 4), (2 * a * b, 4)]
    if laue == -2:
        a, b = x * x - y * y, 2 * x * y
        return [(P2(z), 2), (a, 2), (b, 2), (P4(z), 4), (a * T, 4), (b * T, 4), (a * a - b * b, 4), (2 * a * b, 4)]
    if laue == 3:
        a = x * x - y * y
        return [(P2(z), 2), (a, 2), (P4(z), 4), (a * T, 4), (a * a - 4 * x * x * y * y, 4)]
    if laue == 4:
        return [(P2(z), 2), (P4(z), 4), (C4, 4), (S4, 4), (P6(z), 6), (C4 * U, 6), (S4 * U, 6)]
    if laue == 5:
        return [(P2(z), 2), (P4(z), 4), (C4, 4), (P6(z), 6), (C4 * U, 6)]
    if laue in (6, 8):
        return [(P2(z), 2), (P4(z), 4), (3.0792 * x * (x * x - 3 * y * y) * z, 4),
                (3.0792 * y * (3 * x * x - y * y) * z, 4)]
    if laue in (7, 9, 10):
        # -3m1 and -3m R keep the cos 3phi functions in this frame (x along a*), -31m the sin 3phi ones.
        t = x * (x * x - 3 * y * y) if laue != 10 else y * (3 * x * x - y * y)
        return [(P2(z), 2), (P4(z), 4), (3.0792 * t * z, 4), (P6(z), 6),
                (1.41685 * t * (11 * z * z - 3) * z, 6), (C6, 6)]
    if laue == 11:
        return [(P2(z), 2), (P4(z), 4), (P6(z), 6), (C6, 6), (S6, 6)]
    if laue == 12:
        return [(P2(z), 2), (P4(z), 4), (P6(z), 6), (C6, 6)]
    if laue in (13, 14):
        s4, s6, s8 = (x ** n + y ** n + z ** n for n in (4, 6, 8))
        f = [(2.5 * s4 - 1.5, 4), (21.65625 * s6 + 8.4375 - 29.53125 * s4, 6)]
        if laue == 13:
            f.append((10.392304 * ((x ** 4 - z ** 4) * y * y + (z ** 4 - y ** 4) * x * x + (y ** 4 - x ** 4) * z * z), 6))
        f.append(((97.5 * s8 - 17.5 - 182 * s6 + 105 * s4) / 3, 8))
        return f
    return []


# ---- the three routines (parameters by row, pars a dict row -> value) -------------------------

class Case:
    def __init__(self, name, cell, uni=0, str_=0, strain_model=0, size_model=0, mods=0, laue=3,
                 lam=(1.54056, 1.54439), dtt1=(0.0, 0.0)):
        self.name, self.cell, self.uni, self.str, self.sm = name, cell, uni, str_, strain_model
        self.zm, self.mods, self.laue, self.lam, self.dtt1 = size_model, mods, laue, lam, dtt1
        self.m = np.float32(metric(cell)).astype(float)
        self.pars, self.axes, self.conds, self.refls = {}, {}, [], []

    def p(self, row):
        return self.pars.get(row, 0.0)


def strain(c, h, M, Q):
    F = {0: 1.8203743e-4, 1: 2.5e-9 * c.dtt1[0] ** 2, 2: 1e-8 * c.dtt1[1]}.get(c.uni, 0.0)
    s = lambda i: c.p(17 + i)
    hh, kk, ll = h
    a, b, cc, be, ga = c.cell[0], c.cell[1], c.cell[2], c.cell[4], c.cell[5]
    if c.str == 0:
        md = c.sm
        if md in (1, 2, 3, 7):
            if md == 1:
                x = 2 * abs(hh * hh - kk * kk) / (a * a * M)
            elif md == 2:
                x = 2 * hh * hh / (a * a * M)
            elif md == 3:
                u = abs(hh + kk) / (a * math.cos(ga / 2 * D2R))
                x = u * u / (2 * M)
            else:
                t = c.axes[0]
                x = hgt(Q, h, t[:3]) ** 2 / (M * t[3])
            return F * (s(1) * x) ** 2
        if md == 4:
            u = abs(hh + kk) / (a * math.cos(ga / 2 * D2R))
            v = abs(hh - kk) / (b * math.sin(ga / 2 * D2R))
            return F * (s(1) ** 2 * u ** 4 + s(2) ** 2 * v ** 4) / (16 * M * M)
        pp, qq, rr = (hh / a) ** 2, (kk / b) ** 2, (ll / cc) ** 2
        if md == 5:
            A, B = s(1) * pp, s(2) * qq
            return 4 * F * (A * A + 2 * s(3) * A * B + B * B) / M ** 2
        if md == 6:
            A, B, C = s(1) * pp, s(2) * qq, s(3) * rr
            return 4 * F * (A * A + B * B + C * C - 2 * A * B + 2 * A * C) / M ** 2
        if md == 8:
            A, B = s(1) * (hh * hh + hh * kk + kk * kk), s(2) * ll * ll
            return F * (A * A + 2 * s(3) * A * B + B * B) / M ** 2
        if md == 9:
            n = (hh * hh + kk * kk + ll * ll) ** 2
            return s(1) + s(2) * ll ** 4 / n + s(3) * (kk * kk * ll * ll + hh * hh * kk * kk) / n + \
                s(4) * hh * hh * kk * kk / n
        if md == 10:
            A, B, C = s(1) * hh * hh, s(2) * kk * kk, s(3) * ll * ll
            return F * (A * A + B * B + C * C + 2 * s(4) * A * B + 2 * s(5) * A * C + 2 * s(6) * B * C) / M ** 2
        if md == 11:
            A, B, C, D = s(1) * hh * hh, s(2) * kk * kk, s(3) * ll * ll, s(4) * hh * kk
            return F * (A * A + B * B + C * C + D * D + 2 * s(5) * A * B + 2 * s(6) * A * C + 2 * s(7) * B * C +
                        2 * s(8) * C * D) / M ** 2
        return 0.0
    if c.str == 1 and c.sm not in (0, -1) and (c.sm == -2 or 1 <= c.sm <= 14):
        T = quartic(c.sm, hh, kk, ll)
        return F / M ** 2 * sum(s(i + 1) * T[i] for i in range(len(T)))
    if c.str == 4:
        if c.sm in (0, -1) or not (c.sm == -2 or 1 <= c.sm <= 14):
            return 0.0
        x, y, z = bl_matrix(c.cell) @ np.array(h) / math.sqrt(M)
        Y = [1.0] + [f for f, _ in harmonics(c.sm, x, y, z)]
        S = sum(s(i + 1) * Y[i] for i in range(len(Y)))
        return F * S * S
    # The spread of correlated cell parameters.
    if 6 <= c.laue <= 12:
        Da = -8 * (hh * hh + hh * kk + kk * kk) / (3 * a ** 3)
        Dc = -2 * ll * ll / cc ** 3
        ea, ec = s(1) * Da, s(2) * Dc
        return F / M ** 2 * (ea * ea + ec * ec + 2 * math.sin(s(3) * D2R) * ea * ec)
    cb, sb = math.cos(be * D2R), math.sin(be * D2R)
    D = [(-2 * hh * hh / a ** 3 + 2 * hh * ll * cb / (a * a * cc)) / sb ** 2, -2 * kk * kk / b ** 3,
         (-2 * ll * ll / cc ** 3 + 2 * hh * ll * cb / (a * cc * cc)) / sb ** 2,
         D2R * 2 * (cb / sb) * (kk * kk / b ** 2 - M + hh * ll / (a * cc * cb))]
    e = [s(j + 1) * D[j] for j in range(4)]
    pairs = [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]
    tot = sum(x * x for x in e)
    for q, (j, k) in enumerate(pairs):
        tot += 2 * math.sin(s(5 + q) * D2R) * e[j] * e[k]
    return F / M ** 2 * tot


def size(c, h, M, Q, wave, ihkl):
    G = {0: 0.036475625 * c.lam[wave - 1], 1: 6.3661975e-4 * c.dtt1[0], 2: 6.3661975e-4 * c.dtt1[1]}.get(c.uni, 0.0)
    z = lambda i: c.p(50 + i)
    hh, kk, ll = h
    if c.str in (2, 3) or c.zm == 30:
        t = [hh * hh, kk * kk, ll * ll, 2 * kk * ll, 2 * hh * ll, 2 * hh * kk]
        return G / M * sum(z(i + 1) * t[i] for i in range(6))
    md = c.zm
    if md == 0:
        return 0.0
    H, K, L = (int(math.copysign(math.floor(abs(v) + 0.5), v)) for v in h)
    if md in (1, -1):
        v = c.axes[1]
        cs = hgt(Q, h, v[:3]) / math.sqrt(M * v[3])
        return G * z(1) * (abs(cs) if md == 1 else math.sqrt(abs(1 - cs * cs)))
    odd = lambda n: n % 2 != 0
    rules = {2: H == 0 and K == 0 and L != 0, 3: H == 0 and K != 0 and L == 0, 4: H != 0 and K == 0 and L == 0,
             5: H != 0 and K != 0 and L == 0, 6: H != 0 and K == 0 and L != 0, 7: H == 0 and K != 0 and L != 0,
             8: ihkl != 0, 9: odd(H) and odd(K), 10: (H + L) % 2 == 0 and K == 0, 11: H != K, 12: odd(H),
             13: not odd(H) and odd(K), 14: odd(L) and (odd(H) or odd(K)),
             -14: not ((not odd(H) and not odd(K) and not odd(L)) or (odd(H) and odd(K) and odd(L)))}
    if md in rules:
        return G * z(1) if rules[md] else 0.0
    if -9 <= md <= -2:
        rows = [r for r in c.conds if r[0] == 1]
        free = sum(1 for r in rows if r[2] == r[3] == r[4] == 0)
        idx = (H, K, L)
        for r in rows[:(-md - free)]:
            i, n, a = r[1], r[2:7], r[7:10]
            if any(a):
                if not all(aj == 0 or (aj > 0 and idx[j] == aj) or (aj < 0 and idx[j] % (-aj) == 0)
                           for j, aj in enumerate(a)):
                    continue
            s = round_half_away(n[0] * hh + n[1] * kk + n[2] * ll)
            if s == 0:
                if n[3] != n[4]:
                    return 0.0
                return G * z(i)
            t = s - n[4]
            if n[4] > 0 and t < 0:
                continue
            if n[3] != 0 and t % n[3] == 0:
                return G * z(i)
        return 0.0
    if 15 <= md <= 22:
        laue = [2, 7, 13, 3, 11, 6, 4, 1][md - 15]
        if 19 <= md <= 21:
            r = math.sqrt(M)
            if md == 21:
                x, y, zz = math.sqrt(Q[0][0]) * hh / r, math.sqrt(Q[1][1]) * kk / r, math.sqrt(Q[2][2]) * ll / r
            else:
                x = math.sqrt(Q[0][0]) * (hh + kk / 2) / r
                y, zz = math.sqrt(Q[1][1]) * 0.8660254 * kk / r, math.sqrt(Q[2][2]) * ll / r
        else:
            x, y, zz = bl_matrix(c.cell) @ np.array(h) / math.sqrt(M)
        Y = [1.0] + [f for f, _ in harmonics(laue, x, y, zz)]
        return G * sum(z(i + 1) * Y[i] for i in range(len(Y)))
    return G * z(1)


def round_half_away(v):
    return int(math.copysign(math.floor(abs(v) + 0.5), v))


def shift(c, h, M, Q, wave, X, fhasen):
    md = c.mods
    if md == 0:
        return 0.0
    S = {0: 0.01 * 2 * X / M, 1: -0.01 * X * c.dtt1[0] / M, 2: 0.01 * 0.5 * c.dtt1[1] / X}.get(c.uni, 0.0)
    hh, kk, ll = h
    if md in (1, -1):
        w = c.axes[2]
        cs = hgt(Q, h, w[:3]) / math.sqrt(M * w[3])
        return c.p(38) * (abs(cs) if md == 1 else math.sqrt(abs(1 - cs * cs)))
    if md == 2:
        s = M * c.lam[wave - 1] ** 2 / 4
        return c.p(38) * math.sqrt(abs(s / (1 - s))) * fhasen
    if -10 <= md <= -2:
        rows = [r for r in c.conds if r[0] == 2]
        free = sum(1 for r in rows if r[2] == r[3] == r[4] == 0)
        for r in rows[:(-md - free)]:
            i, n = r[1], r[2:7]
            s = round_half_away(n[0] * hh + n[1] * kk + n[2] * ll)
            if s == 0:
                if n[3] != n[4]:
                    return 0.0
                return S * c.p(63 + i)
            if n[3] != 0 and (s - n[4]) % n[3] == 0:
                return S * c.p(63 + i)
        return 0.0
    if md == -102 or 101 <= md <= 114:
        laue = -2 if md == -102 else md - 100
        T2, T4 = quadratic(laue, hh, kk, ll), quartic(laue, hh, kk, ll)
        return S * (sum(c.p(64 + i) * T2[i] for i in range(len(T2))) +
                    sum(c.p(70 + i) * T4[i] for i in range(len(T4))))
    return 0.0


# ---- fixture cases ----------------------------------------------------------------------------

def rows_of(routine, c):
    """The phase rows behind the derivative positions 1 ... 21 of a routine for the case."""
    if routine == 0:
        return [17 + i for i in range(1, 22)]
    if routine == 1:
        return [50 + i for i in range(1, 22)]
    md = c.mods
    if md in (1, -1, 2):
        return [38] + [None] * 20
    if -10 <= md <= -2:
        return [63 + i if i <= -md else None for i in range(1, 22)]
    if md == -102 or 101 <= md <= 114:
        laue = -2 if md == -102 else md - 100
        nq, n4 = len(quadratic(laue, 1, 1, 1)), len(quartic(laue, 1, 1, 1))
        r = [63 + i for i in range(1, nq + 1)] + [69 + i for i in range(1, n4 + 1)]
        return r + [None] * (21 - len(r))
    return [None] * 21


def evaluate(routine, c, h, wave, X, fhasen, ihkl):
    Q = qform(c.m)
    M = rd2(c.m, h)
    if routine == 0:
        return strain(c, h, M, Q)
    if routine == 1:
        return size(c, h, M, Q, wave, ihkl)
    return shift(c, h, M, Q, wave, X, fhasen)


def add(c, routine, h, wave=1, fhasen=0.0, ihkl=0):
    h = tuple(float(v) for v in h)
    M = rd2(c.m, h)
    lam = c.lam[wave - 1]
    s2 = M * lam * lam / 4
    X = {0: math.sqrt(s2 / (1 - s2)) if s2 < 1 else 1.0, 1: 1 / math.sqrt(M), 2: math.sqrt(M)}.get(c.uni, 1.0)
    X = float(np.float32(X))
    v = evaluate(routine, c, h, wave, X, fhasen, ihkl)
    d = []
    for row in rows_of(routine, c):
        if row is None:
            d.append(0.0)
            continue
        had = row in c.pars
        p0 = c.pars.get(row, 0.0)
        e = 1e-6 * max(abs(p0), 1e-3)
        c.pars[row] = p0 + e
        vp = evaluate(routine, c, h, wave, X, fhasen, ihkl)
        c.pars[row] = p0 - e
        vm = evaluate(routine, c, h, wave, X, fhasen, ihkl)
        c.pars[row] = p0
        if not had:
            del c.pars[row]
        d.append((vp - vm) / (2 * e))
    c.refls.append((routine, h, wave, X, fhasen, ihkl, v, d))


CASES = []
rng = np.random.default_rng(20261228)


def new(*a, **k):
    c = Case(*a, **k)
    CASES.append(c)
    return c


def pars(c, first, values):
    for i, v in enumerate(values):
        c.pars[first + i] = float(np.float32(v))


def some_hkl(n, top=4, allow_zero=False):
    out = []
    while len(out) < n:
        h = tuple(int(x) for x in rng.integers(-top, top + 1, 3))
        if h != (0, 0, 0) and (allow_zero or 0 not in h or len(out) % 3 == 0):
            out.append(h)
    return out


CUBIC = (5.43, 5.43, 5.43, 90, 90, 90)
ORTHO = (5.1, 6.3, 7.4, 90, 90, 90)
MONO = (5.1, 6.3, 7.4, 90, 103.5, 90)
HEX = (4.9, 4.9, 6.7, 90, 90, 120)
TETRA = (4.2, 4.2, 9.8, 90, 90, 90)
TRIC = (5.1, 6.3, 7.4, 82.0, 103.5, 95.0)
CELL_OF = {1: TRIC, 2: MONO, -2: (5.1, 6.3, 7.4, 90, 90, 104.0), 3: ORTHO, 4: TETRA, 5: TETRA, 6: HEX, 7: HEX,
           8: HEX, 9: HEX, 10: HEX, 11: HEX, 12: HEX, 13: CUBIC, 14: CUBIC}

# Classic strain models.
for md, cell, np_ in [(1, TETRA, 1), (2, CUBIC, 1), (3, HEX, 1), (4, (5.0, 5.6, 7.0, 90, 90, 110), 2),
                      (5, ORTHO, 3), (6, ORTHO, 3), (7, MONO, 1), (8, HEX, 3), (9, CUBIC, 4), (10, ORTHO, 6),
                      (11, ORTHO, 8)]:
    c = new("strain_classic_%d" % md, cell, strain_model=md)
    pars(c, 18, rng.uniform(0.2, 1.5, np_) * [1, 1, 0.3, 1, 0.3, 0.3, 0.3, 0.3][:np_] * (100 if md != 9 else 1))
    if md == 7:
        c.axes[0] = (0.0, 1.0, 1.0, float(np.float32(rd2(c.m, (0, 1, 1)))))
    for h in some_hkl(8):
        add(c, 0, h)
c = new("strain_model2_cubic", CUBIC, strain_model=2)
pars(c, 18, [100.0])
add(c, 0, (2, 0, 0))
for uni, dt in [(1, (6000.0, 0.0)), (2, (0.0, 30.0))]:
    c = new("strain_scaling_uni%d" % uni, CUBIC, uni=uni, strain_model=2, dtt1=dt)
    pars(c, 18, [100.0])
    add(c, 0, (2, 0, 0))
    add(c, 0, (1, 1, 3))
c = new("strain_model0", CUBIC, strain_model=0)
add(c, 0, (1, 2, 3))
c = new("strain_model12", CUBIC, strain_model=12)
add(c, 0, (1, 2, 3))

# Quartic forms and harmonics, every class; the cell-parameter spread.
for laue in [1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]:
    cell = CELL_OF[laue]
    c = new("strain_quartic_%d" % laue, cell, str_=1, strain_model=laue)
    pars(c, 18, rng.uniform(-1, 1, 15) * 0.5)
    for h in some_hkl(6):
        add(c, 0, h)
    c = new("strain_harmonic_%d" % laue, cell, str_=4, strain_model=laue)
    pars(c, 18, rng.uniform(-1, 1, 9) * 0.3 + np.array([1.0] + [0.0] * 8))
    for h in some_hkl(6):
        add(c, 0, h)
c = new("strain_quartic_fallback", MONO, str_=1, strain_model=-1, laue=2)
pars(c, 18, [0.01, 0.02, 0.015, 0.3, 20, 30, 40, 15, 25, 35])
for h in some_hkl(6):
    add(c, 0, h)
c = new("strain_cell_spread_mono", MONO, str_=2, laue=2)
pars(c, 18, [0.01, 0.02, 0.015, 0.3, 20, 30, 40, 15, 25, 35])
for h in some_hkl(6):
    add(c, 0, h)
c = new("strain_cell_spread_hex", HEX, str_=3, laue=9)
pars(c, 18, [0.01, 0.02, 25.0])
for h in some_hkl(6):
    add(c, 0, h)
c = new("strain_harmonic_other", CUBIC, str_=4, strain_model=-1)
pars(c, 18, [1.0, 0.5])
add(c, 0, (1, 2, 3))
c = new("strain_satellite", ORTHO, str_=1, strain_model=3)
pars(c, 18, [0.3, 0.2, 0.4, 0.1, 0.2, 0.3])
add(c, 0, (1.0, 2.0, 3.23))

# Size.
for name, kw, first, vals, hs in [
        ("size_quadratic_str2", dict(str_=2), 51, [0.3, 0.2, 0.4, 0.05, -0.03, 0.02], some_hkl(6)),
        ("size_quadratic_30", dict(size_model=30), 51, [0.3, 0.2, 0.4, 0.05, -0.03, 0.02], some_hkl(6)),
        ("size_axis_1", dict(size_model=1), 51, [0.7], some_hkl(5) + [(0, 0, 3), (2, 0, 0)]),
        ("size_axis_m1", dict(size_model=-1), 51, [0.7], some_hkl(5) + [(0, 0, 3), (2, 0, 0)])]:
    c = new(name, CUBIC if "axis" in name else MONO, **kw)
    pars(c, first, vals)
    if "axis" in name:
        c.axes[1] = (0.0, 0.0, 1.0, float(np.float32(rd2(c.m, (0, 0, 1)))))
    for h in hs:
        add(c, 1, h)
for md in list(range(2, 15)) + [-14, -10, -12, 25]:
    c = new("size_rule_%d" % md, ORTHO, size_model=md)
    pars(c, 51, [0.9])
    for h in [(0, 0, 4), (1, 0, 4), (2, 2, 0), (1, 1, 1), (1, 0, 0), (0, 3, 0), (3, 1, 0), (2, 0, 2), (0, 1, 1),
              (3, 3, 1), (2, 1, 0), (1, 2, 3)]:
        add(c, 1, h, ihkl=1 if h == (1, 1, 1) else 0)
c = new("size_rule_8_satellite", ORTHO, size_model=8)
pars(c, 51, [0.9])
add(c, 1, (1.0, 1.0, 1.27), ihkl=1)
add(c, 1, (1.0, 1.0, 1.0), ihkl=0)
c = new("size_rows", ORTHO, size_model=-4)
pars(c, 51, [0.9, 0.4, 0.6, 0.8])
c.conds = [(1, 1, 1, 1, 0, 2, 0, 0, 0, 0), (1, 2, 0, 0, 1, 3, 1, 0, 0, 0), (1, 3, 1, 0, 1, 0, 1, 2, 0, 0),
           (1, 4, 0, 0, 0, 0, 0, 0, 0, 0)]
for h in [(1, 1, 0), (1, 0, 0), (0, 0, 1), (0, 0, 4), (2, 3, 1), (2, 0, 1), (2, 0, 3), (1, 2, 3), (3, 1, 2),
          (2, 2, 2), (0, 1, 2), (4, 0, -1), (-1, 0, 2)]:
    add(c, 1, h)
c = new("size_rows_n4_zero", ORTHO, size_model=-2)
pars(c, 51, [0.9, 0.4])
c.conds = [(1, 1, 1, 0, 0, 0, 1, -2, 0, 0), (1, 2, 0, 1, 0, 1, 0, 0, 0, 0)]
for h in [(1, 0, 0), (2, 1, 0), (0, 1, 0), (3, 0, 0), (2, 2, 0)]:
    add(c, 1, h)
for md in range(15, 23):
    laue = [2, 7, 13, 3, 11, 6, 4, 1][md - 15]
    c = new("size_harmonic_%d" % md, CELL_OF[laue], size_model=md)
    pars(c, 51, rng.uniform(-1, 1, 9) * 0.2 + np.array([0.8] + [0.0] * 8))
    for h in some_hkl(6):
        add(c, 1, h)
c = new("size_wavelength2", ORTHO, size_model=4)
pars(c, 51, [0.9])
add(c, 1, (2, 0, 0), wave=2)
add(c, 1, (2, 0, 0), wave=1)
for uni, dt in [(1, (6000.0, 0.0)), (2, (0.0, 30.0))]:
    c = new("size_scaling_uni%d" % uni, ORTHO, uni=uni, size_model=30, dtt1=dt)
    pars(c, 51, [0.3, 0.2, 0.4, 0.05, -0.03, 0.02])
    add(c, 1, (1, 2, 3))

# Shift.
for laue in [1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]:
    md = -102 if laue == -2 else 100 + laue
    c = new("shift_form_%d" % md, CELL_OF[laue], mods=md)
    pars(c, 64, rng.uniform(-1, 1, 21) * 0.05)
    for h in some_hkl(6):
        add(c, 2, h)
c = new("shift_form_114_pair", CUBIC, mods=114)
pars(c, 64, [0.02] + [0.0] * 5 + [0.01, 0.03])
add(c, 2, (1, 1, 0))
add(c, 2, (1, -1, 0))
for md in (1, -1):
    c = new("shift_axis_%d" % md, CUBIC, mods=md)
    pars(c, 38, [0.05])
    c.axes[2] = (0.0, 0.0, 1.0, float(np.float32(rd2(c.m, (0, 0, 1)))))
    for h in some_hkl(5) + [(0, 0, 3), (2, 0, 0)]:
        add(c, 2, h)
c = new("shift_phase", ORTHO, mods=2)
pars(c, 38, [0.05])
add(c, 2, (1, 2, 3), fhasen=0.7)
add(c, 2, (1, 2, 3), wave=2, fhasen=-0.4)
c = new("shift_rows", ORTHO, mods=-3)
pars(c, 64, [0.05, -0.03, 0.02])
c.conds = [(2, 1, 0, 0, 1, 2, 1, 0, 0, 0), (2, 2, 1, 1, 0, 3, 0, 0, 0, 0), (2, 3, 1, 0, 0, 0, 0, 0, 0, 0)]
for h in [(0, 0, 3), (0, 0, 2), (1, 0, 0), (1, 2, 1), (2, 1, 5), (1, 1, 4), (3, 0, 4), (0, 2, 0)]:
    add(c, 2, h)
c = new("shift_rows_n4_zero", ORTHO, mods=-2)
pars(c, 64, [0.05, -0.03])
c.conds = [(2, 1, 1, 0, 0, 0, 1, 0, 0, 0), (2, 2, 0, 1, 0, 2, 0, 0, 0, 0)]
for h in [(1, 0, 0), (2, 1, 0), (0, 1, 0), (3, 2, 0)]:
    add(c, 2, h)
c = new("shift_model50", ORTHO, mods=50)
pars(c, 38, [0.05])
add(c, 2, (1, 2, 3))
for uni, dt in [(1, (6000.0, 0.0)), (2, (0.0, 30.0))]:
    c = new("shift_scaling_uni%d" % uni, ORTHO, uni=uni, mods=103, dtt1=dt)
    pars(c, 64, [0.02, 0.01, -0.03, 0, 0, 0, 0.002, 0.001, -0.003])
    add(c, 2, (1, 2, 3))

# ---- equivalence groups by Laue class, from cctbx ----------------------------------------------

LAUE_GROUP = {1: "P -1", 2: "P 1 2/m 1", -2: "P 1 1 2/m", 3: "P m m m", 4: "P 4/m", 5: "P 4/m m m",
              6: "R -3 :H", 7: "R -3 m :H", 8: "P -3", 9: "P -3 m 1", 10: "P -3 1 m", 11: "P 6/m",
              12: "P 6/m m m", 13: "P m -3", 14: "P m -3 m"}


def equivalents(laue, h):
    g = sgtbx.space_group_info(LAUE_GROUP[laue]).group()
    se = miller.sym_equiv_indices(g, h)
    out = set()
    for i in range(se.multiplicity(False)):
        hh = se(i).h()
        out.add(tuple(hh))
        out.add(tuple(-x for x in hh))
    return sorted(out)


equiv_lines = []
for laue, sym in LAUE_GROUP.items():
    for h in [(1, 2, 3), (3, 1, 2), (2, 0, 1), (1, 1, 4), (4, 2, 1)]:
        e = equivalents(laue, h)
        if laue in (6, 7):  # rhombohedral centring: only -h + k + l = 3n
            if (-h[0] + h[1] + h[2]) % 3 != 0:
                continue
        equiv_lines.append("equiv %d %d " % (laue, len(e)) + " ".join("%d %d %d" % t for t in e))


# ---- the harmonic functions against scipy's spherical harmonics ---------------------------------

def real_sph(l, m, x, y, z):
    th = np.arccos(np.clip(z, -1, 1))
    ph = np.arctan2(y, x)
    Y = sph_harm(abs(m), l, ph, th)
    return Y.real if m >= 0 else Y.imag


def check_harmonic_span():
    dirs = rng.normal(size=(60, 3))
    dirs /= np.linalg.norm(dirs, axis=1)[:, None]
    for laue in LAUE_GROUP:
        funcs = [harmonics(laue, *d) for d in dirs]
        for j in range(len(funcs[0])):
            l = funcs[0][j][1]
            f = np.array([fs[j][0] for fs in funcs])
            basis = np.array([[real_sph(l, m, *d) for m in range(-l, l + 1)] for d in dirs])
            coef, *_ = np.linalg.lstsq(basis, f, rcond=None)
            res = np.max(np.abs(basis @ coef - f)) / max(np.max(np.abs(f)), 1e-12)
            assert res < 1e-9, (laue, j, res)


check_harmonic_span()


def check_invariance():
    """The numpy transcription itself keeps every class form equal on cctbx's equivalents."""
    for laue in LAUE_GROUP:
        cell = CELL_OF[laue]
        for line in [x for x in equiv_lines if x.split()[1] == str(laue)]:
            v = [int(t) for t in line.split()[3:]]
            group = [tuple(v[i:i + 3]) for i in range(0, len(v), 3)]
            B = bl_matrix(cell)
            vals = []
            for h in group:
                u = B @ np.array(h, float)
                u /= np.linalg.norm(u)
                vals.append([f for f, _ in harmonics(laue, *u)] + quartic(laue, *h) + quadratic(laue, *h))
            vals = np.array(vals)
            spread = np.max(np.abs(vals - vals[0]), axis=0)
            assert np.all(spread < 1e-6 * (1 + np.abs(vals[0]))), (laue, group[0], spread)


check_invariance()

with open(OUT, "w") as out:
    out.write("# Written by tools/gen_microstructure_fixtures.py: numpy transcription, cctbx equivalents.\n")
    for c in CASES:
        out.write("case %s\n" % c.name)
        out.write("setup %d %d %d %d %d %d %.9g %.9g %.9g %.9g\n" % (c.uni, c.str, c.sm, c.zm, c.mods, c.laue,
                                                                    c.lam[0], c.lam[1], c.dtt1[0], c.dtt1[1]))
        out.write("cell " + " ".join("%.9g" % v for v in c.cell) + "\n")
        out.write("metric " + " ".join("%.9g" % v for v in c.m) + "\n")
        for r, v in sorted(c.pars.items()):
            out.write("par %d %.9g\n" % (r, v))
        for k, a in sorted(c.axes.items()):
            out.write("axis %d %.9g %.9g %.9g %.9g\n" % ((k,) + tuple(a)))
        for r in c.conds:
            out.write("cond " + " ".join(str(x) for x in r) + "\n")
        for routine, h, wave, X, fh, ihkl, v, d in c.refls:
            out.write("refl %d %.9g %.9g %.9g %d %.9g %.9g %d %.12g " % (routine, h[0], h[1], h[2], wave, X, fh,
                                                                         ihkl, v) +
                      " ".join("%.12g" % x for x in d) + "\n")
    for line in equiv_lines:
        out.write(line + "\n")
print("wrote", OUT, len(CASES), "cases")
