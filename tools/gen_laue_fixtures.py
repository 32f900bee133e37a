#!/usr/bin/python3
"""Fixtures of the Laue integrated-intensity code: intensity files, systematic absences,
unique-reflection tables, wavelength histograms and the numeric corrections.

Sources:
  - cctbx (python3-cctbx): d-spacings of the reflections (uctbx.unit_cell.d), systematic
    absences (sgtbx.space_group.is_sys_absent), the unique reflections between two sin
    theta/lambda limits (miller.build_set(anomalous_flag=False) with resolution_filter) and
    the equivalents of a reflection with its Friedel mates (miller.sym_equiv_indices, checked with miller.set.map_to_asu);
  - numpy: the wavelength histogram over 100 grid points in single precision (bin 1 up to the
    second grid point, bin j for grid(j) < lambda <= grid(j+1), bin 100 from Lambda_max on), the Chebychev terms
    T_i(x) - T_i(x0) through numpy.polynomial.chebyshev.chebval, the mosaic extinction factor
    with derivatives by central differences in double precision, the extinction factors of a
    Laue reflection, and the cylinder absorption coefficients in single precision
    (numpy.float32 throughout);
  - the Chebychev argument x = 2 (lambda - mid) / (Lambda_max - Lambda_min), clamped to [-1, 1].

Writes into refinement/tests/data/laue/:
    read_set1.int, read_set2.int, read_vk.int, read_multi.int, read_empty.int
                            intensity files of the reader's cases (see read_cases.tsv)
    read_cases.tsv          per reflection line of the reader's files: file, record, h k l m,
                            the values, and what the reader must make of it
    absences.int            the reflections of the index cube -3..3
    absences.tsv            GROUP lines: name, Hall symbol, and per reflection of absences.int
                            cctbx's is_sys_absent as a 0/1 flag
    tables.tsv              PHASE lines (name, Hall, cell, smin, smax, delta, lambda range,
                            unique count) and OBS lines (h k l, d, lambda, expected link:
                            "-" none, else the equivalents "h,k,l;h,k,l;...")
    tables_<name>.int       the observed reflections of each phase
    tables_<name>.hist      exp_wavelength_histogram.dat of each phase's pattern
    numeric.tsv             MOSAIC, LEXT, CYL and CHEB records (see write_numeric)
Run: /usr/bin/python3 tools/gen_laue_fixtures.py
"""
import os
import random

import numpy as np
from numpy.polynomial import chebyshev
from cctbx import crystal, miller, sgtbx, uctbx
from cctbx.array_family import flex

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "laue")
f32 = np.float32


def hall(symbol):
    return sgtbx.space_group_info(symbol).type().hall_symbol().strip()


def line(h, k, l, F2, sig, d, beta, lam, m=None, phase=None, r3=0.5, r5=1.25, r8=0.0, r9=0.0):
    """One reflection record: h k l [m] F2 sigma R3 d R5 beta lambda R8 R9 [phase]."""
    idx = "%4d%4d%4d" % (h, k, l) + ("%4d" % m if m is not None else "")
    vals = "%12.2f%10.2f%8.3f%10.5f%8.3f%8.2f%9.5f%8.3f%8.3f" % (F2, sig, r3, d, r5, beta, lam, r8, r9)
    return idx + vals + ("%6.1f" % phase if phase is not None else "")


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


# ---- the reader's cases -------------------------------------------------------------------

READ_CELL = (5.2, 7.9, 9.3, 90.0, 104.5, 90.0)
READ_GROUP = "P 1 21/c 1"
LMIN, LMAX = 0.8, 3.2
DMIN = 0.8


def read_cases():
    uc = uctbx.unit_cell(READ_CELL)
    sg = sgtbx.space_group_info(READ_GROUP).group()
    cases = ["# file\trecord\th k l m\tF2 sigma d beta lambda phase\texpect", "#   expect: used, absent (kept,"
             " excluded), lambda (outside the range, excluded), dropped (d below dmin: no slot), end"]
    # set 1: title, comments, reflections, an end line and lines after it
    s1 = ["Laue set 1 of the reader's cases (title record)"]
    rec = 1

    def add(h, k, l, F2, sig, lam, beta=30.0, expect=None, d=None, m=None, phase=None, to=s1, fname="read_set1.int"):
        nonlocal rec
        d = uc.d((h, k, l)) if d is None else d
        to.append(line(h, k, l, F2, sig, d, beta, lam, m=m, phase=phase))
        rec += 1
        if expect is None:
            expect = "absent" if sg.is_sys_absent((h, k, l)) else "used"
        cases.append("%s\t%d\t%d %d %d %d\t%.2f %.2f %.5f %.2f %.5f %s\t%s" %
                     (fname, rec, h, k, l, 0 if m is None else m, F2, sig, d, beta, lam,
                      "-" if phase is None else "%.1f" % phase, expect))

    s1.append("! a comment line")
    rec += 1
    add(1, 0, 0, 1520.25, 12.5, 1.23456)
    add(0, 1, 0, 33.0, 4.0, 1.5)                   # 0k0, k odd: absent in P 21/c
    add(1, 1, 1, 880.0, 0.0, 2.0, beta=60.0)      # sigma 0 becomes 2.0
    s1.append("# another comment")
    rec += 1
    add(2, 0, 0, 410.5, 8.25, LMIN)                # lambda at both limits: used
    add(0, 2, 1, 205.0, 6.0, LMAX)
    add(-1, 2, 1, 150.0, 5.0, LMIN - 0.0001, expect="lambda")
    add(1, 2, -2, 95.0, 3.0, LMAX + 0.0001, expect="lambda")
    add(3, 1, 2, 2.0, 4.0, 1.1)                    # below Rmub sigma: stored, not observed
    add(2, 3, -4, 60.0, 2.0, 1.7, d=DMIN)          # d = dmin: kept
    add(4, 4, -1, 70.0, 2.0, 1.9, d=DMIN - 0.0001, expect="dropped")
    add(0, 0, 2, 500.0, 10.0, 2.5)
    s1.append("   0   0   0")
    rec += 1
    cases.append("read_set1.int\t%d\t0 0 0 0\t-\tend" % rec)
    s1.append(line(2, 2, 2, 999.0, 9.0, uc.d((2, 2, 2)), 10.0, 1.0))   # after the end: not read
    write("read_set1.int", s1)
    # set 2: a second file of the same pattern
    s2 = ["Laue set 2 (title)"]
    rec = 1
    add(1, 0, -2, 300.0, 7.5, 1.4, to=s2, fname="read_set2.int")
    add(2, 1, 0, 250.0, 5.0, 2.2, to=s2, fname="read_set2.int")
    write("read_set2.int", s2)
    # propagation vectors: a fourth index (fundamentals and satellites)
    sv = ["Laue set with propagation vectors"]
    rec = 1
    for (h, k, l, m, F2, sig, lam) in [(1, 0, 0, 0, 400.0, 10.0, 1.2), (1, 0, 0, 1, 40.0, 4.0, 1.3),
                                       (0, 0, 2, 0, 900.0, 15.0, 2.0), (1, 1, 0, 2, 25.0, 5.0, 2.4),
                                       (1, 1, 1, 1, 1.0, 4.0, 1.6)]:
        add(h, k, l, F2, sig, lam, m=m, to=sv, fname="read_vk.int")
    sv.append("   0   0   0   0")
    rec += 1
    cases.append("read_vk.int\t%d\t0 0 0 0\t-\tend" % rec)
    write("read_vk.int", sv)
    # multiphase: a phase code at the end of each line
    sm = ["Laue multiphase set"]
    rec = 1
    for (h, k, l, ph, lam) in [(1, 0, 0, 1, 1.2), (1, 1, 0, 2, 1.5), (0, 2, 1, 2, 2.0), (0, 0, 2, 1, 2.6)]:
        add(h, k, l, 100.0 * (h + k + l + 1), 5.0, lam, phase=float(ph) + 0.3, to=sm, fname="read_multi.int")
    write("read_multi.int", sm)
    write("read_empty.int", ["An empty Laue set", "   0   0   0"])
    write("read_cases.tsv", cases)


# ---- systematic absences --------------------------------------------------------------------

ABSENCE_GROUPS = ["P 1 21/c 1", "P 1 21/n 1", "C 1 2/c 1", "P n m a", "P b n m", "I a -3", "F d -3 m :2",
                  "P 63/m m c", "R -3 c :H", "P 41 21 2", "I 41/a m d :2", "P 42/n :2"]


def absences():
    """One intensity file of every reflection of the index cube -3..3 (its d-spacings those of a
    cubic cell of 10 angstrom: the reader's absence test does not use them) and, per group,
    cctbx's verdict on each."""
    cube = [(h, k, l) for h in range(-3, 4) for k in range(-3, 4) for l in range(-3, 4) if (h, k, l) != (0, 0, 0)]
    recs = ["Absence test: the index cube -3..3"]
    for h in cube:
        recs.append(line(h[0], h[1], h[2], 100.0, 5.0, 10.0 / (h[0] ** 2 + h[1] ** 2 + h[2] ** 2) ** 0.5, 20.0, 1.5))
    write("absences.int", recs)
    out = ["# GROUP name hall flags: per reflection of absences.int, in its order, 1 when cctbx's",
           "# is_sys_absent holds"]
    for name in ABSENCE_GROUPS:
        sg = sgtbx.space_group_info(name).group()
        flags = "".join("1" if sg.is_sys_absent(h) else "0" for h in cube)
        out.append("GROUP\t%s\t%s\t%s" % (name, hall(name), flags))
    write("absences.tsv", out)


# ---- tables, links and histograms -------------------------------------------------------------

TABLE_PHASES = [
    # name, group, cell, smin, smax, delta, lambda_min, lambda_max, observed count
    ("mono", "P 1 21/c 1", (5.2, 7.9, 9.3, 90, 104.5, 90), 0.061, 0.452, 0.01, 0.7, 3.1, 40),
    ("cubic", "F d -3 m :2", (8.1, 8.1, 8.1, 90, 90, 90), 0.052, 0.553, 0.01, 0.9, 2.9, 30),
    ("hexa", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120), 0.047, 0.611, 0.015, 0.6, 2.6, 30),
    ("tric", "P 1", (4.9, 5.5, 6.6, 81, 95, 104), 0.071, 0.355, 0.008, 1.0, 3.0, 35),
]


def grid_bin(lam, lmin, lmax):
    """locate_r over the 100 grid points in single precision, lmin + (j - 1) step and lmax last:
    1 up to grid(2), j with grid(j) < lam <= grid(j+1), 100 from lmax on."""
    lam, lmin, lmax = f32(lam), f32(lmin), f32(lmax)
    step = (lmax - lmin) / f32(99)
    g = np.array([lmin + f32(j) * step for j in range(99)] + [lmax], dtype=np.float32)
    if lam <= g[0]:
        return 1
    if lam >= g[99]:
        return 100
    j = int(np.searchsorted(g, lam, side="left"))  # g[j-1] < lam <= g[j]
    return j


def equivalents(cs, h):
    """The reflections equivalent to h with their Friedel mates: those that map_to_asu sends to
    the same index as h (anomalous_flag False)."""
    eq = miller.sym_equiv_indices(cs.space_group(), h)
    cand = set()
    for i in range(eq.multiplicity(False)):
        m = eq(i).h()
        cand.add(m)
        cand.add(tuple(-x for x in m))
    cand = sorted(cand)
    ms = miller.set(cs, flex.miller_index(cand + [h]), anomalous_flag=False).map_to_asu()
    asu = list(ms.indices())
    assert all(a == asu[-1] for a in asu), (h, cand, asu)
    return cand


def tables():
    rnd = random.Random(61)
    out = ["# PHASE name hall a b c al be ga smin smax delta lmin lmax nuniq (cctbx build_set, no Friedel mates)",
           "# OBS h k l d lambda link: '-' none, else the cctbx equivalents with Friedel mates"]
    for name, group, cell, smin, smax, delta, lmin, lmax, nobs in TABLE_PHASES:
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
        uc, sg = cs.unit_cell(), cs.space_group()
        dmin, dmax = 0.5 / smax, 0.5 / smin
        ms = miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=dmin * 0.999)
        ms = ms.resolution_filter(d_max=dmax, d_min=dmin)
        for s in ms.sin_theta_over_lambda_sq().data():
            assert abs(s ** 0.5 - smin) > 2e-4 and abs(s ** 0.5 - smax) > 2e-4, (name, s ** 0.5)
        out.append("PHASE\t%s\t%s\t%s\t%g\t%g\t%g\t%g\t%g\t%d" %
                   (name, hall(group), " ".join("%g" % c for c in cell), smin, smax, delta, lmin, lmax, ms.size()))
        # observed: equivalents of generated reflections (random operator and sign), some at the
        # range ends of lambda, two outside the sin theta/lambda range and one absence
        gen = list(ms.indices())
        obs = []
        for i in range(nobs):
            h = rnd.choice(gen)
            eq = equivalents(cs, h)
            o = rnd.choice(eq)
            lam = rnd.uniform(lmin + 0.01, lmax - 0.01)
            obs.append((o, lam, eq))
        obs[0] = (obs[0][0], lmin, obs[0][2])           # bin 1
        obs[1] = (obs[1][0], lmin - 0.05, obs[1][2])    # below: bin 1, excluded by the reader
        obs[2] = (obs[2][0], lmax, obs[2][2])           # bin 100
        obs[3] = (obs[3][0], lmax + 0.1, obs[3][2])     # beyond: bin 100
        # outside the sin theta/lambda range: a reflection of the P1 set below smin or above smax
        p1 = miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=0.5 / (smax + 0.08))
        outside = [h for h in p1.indices() if not (smin <= 0.5 / uc.d(h) <= smax)]
        outside.sort(key=lambda h: uc.d(h))
        obs.append((outside[0], 1.5, None))
        low = [h for h in outside if 0.5 / uc.d(h) < smin]
        if low:
            obs.append((low[0], 1.6, None))
        absent = None
        for h in [(0, 1, 0), (0, 0, 1), (0, 0, 3), (1, 0, 0), (2, 0, 0), (0, 2, 1)]:
            if sg.is_sys_absent(h) and smin < 0.5 / uc.d(h) < smax:
                absent = h
                break
        if absent:
            obs.append((absent, 1.7, None))
        recs = ["Observed reflections of phase " + name]
        hist = [0] * 100
        for o, lam, eq in obs:
            d = uc.d(o)
            recs.append(line(o[0], o[1], o[2], 100.0 + 10.0 * len(recs), 3.0, d, 25.0, lam))
            link = "-" if eq is None else ";".join("%d,%d,%d" % e for e in eq)
            out.append("OBS\t%d %d %d\t%.6f\t%.5f\t%s" % (o[0], o[1], o[2], d, lam, link))
            hist[grid_bin(float("%9.5f" % lam), lmin, lmax) - 1] += 1  # the wavelength as the file gives it
        write("tables_%s.int" % name, recs)
        step = (lmax - lmin) / 99.0
        hl = ["%12.5f%12.5f%12.5f  !  Histogram of observed wavelengths" % (lmin, step, lmax)]
        for i in range(0, 100, 10):
            hl.append("".join("%8d" % c for c in hist[i:i + 10]))
        write("tables_%s.hist" % name, hl)
    write("tables.tsv", out)


# ---- numeric corrections -----------------------------------------------------------------------

def mosaic_y(T, P, rho, g, kind):
    P1, P2, A, B = P
    f = 1.5 * rho / P2
    G = 1.5 * g
    if kind == 1:
        h = (1 + f * f / (2 * g * g)) ** -0.5
    elif kind == 2:
        h = 1 / (1 + f / G)
    else:
        h = 0.0
    x = (P1 * T / 1.5) * f * h
    D = 1 + 2 * x + A * x * x / (1 + B * x)
    return D ** -0.5


MOSAIC_CASES = [
    (0.3, (1.2, 0.8, 0.6, 0.4), 0.7, 0.5, 1),
    (0.3, (1.2, 0.8, 0.6, 0.4), 0.7, 0.5, 2),
    (1.7, (0.9, 1.3, 0.0, 0.0), 2.2, 0.35, 1),
    (1.7, (0.9, 1.3, 0.0, 0.0), 2.2, 0.35, 2),
    (0.05, (2.5, 0.4, 1.1, 0.9), 0.01, 1.5, 1),
    (4.0, (0.6, 2.0, 0.25, 0.15), 5.0, 0.08, 2),
    (0.8, (1.0, 1.0, 0.5, 0.5), 1.0, 1.0, 3),
]

# model, Jtyp, lambda, s, F2, Ext1..Ext6, H
LEXT_CASES = [
    (1, 1, 1.5, 0.25, 1200.0, (0.8, 0, 0, 0, 0, 0), (1, 2, 3)),
    (1, 0, 0.9, 0.41, 50000.0, (2.5, 0, 0, 0, 0, 0), (2, -1, 4)),
    (4, 1, 1.2, 0.3, 8000.0, (0.6, 0.4, 0.9, 0.05, -0.02, 0.1), (2, 1, -3)),
    (4, 0, 2.1, 0.2, 3.0e5, (1.1, 0.7, 0.3, 0.2, 0.1, -0.05), (1, 1, 2)),
    (4, 2, 0.7, 0.55, 9.0e5, (0.2, 0.2, 0.2, 0.0, 0.0, 0.0), (3, 0, 1)),
]


def lext(model, jtyp, lam, s, F2, e, H):
    st = lam * s
    s2t = 2 * st * np.sqrt(1 - st * st)
    if model == 1:
        E = 0.001 * lam ** 3 * F2 / s2t
        return (1 + e[0] * E) ** -0.5
    fJ = 1e-6 if jtyp in (0, 2) else 0.001
    E = fJ * lam ** 3 * F2 / (4 * s * s * s2t)
    h1, h2, h3 = H
    Q = e[0] * h1 * h1 + e[1] * h2 * h2 + e[2] * h3 * h3 + e[3] * h1 * h2 + e[4] * h1 * h3 + e[5] * h2 * h3
    return (1 + E * Q) ** -0.5


def cyl(x):
    x = f32(x)
    x2 = x * x
    rx = np.sqrt(x)
    qx = np.sqrt(rx)
    E1 = np.exp(f32(-0.024514) * x)
    E2 = np.exp(f32(3.27094) * x)
    c = [f32(1.7133) - f32(0.0368) * x2,
         f32(-0.0927) - f32(0.375) * x2,
         f32(1.697653),
         (f32(25.99978) - f32(0.01911) * qx) * E1 - f32(26.0456) + f32(0.109561) * rx,
         (f32(0.871081) * x * rx - f32(0.2327) * x2 - f32(0.39499)) * x + f32(1.219077) * x * rx - f32(0.02489)
         - f32(1.31268) * x2,
         f32(0.003045) + f32(0.018167) * x - f32(0.03305) * x2,
         (((f32(0.1002088) - f32(0.0336778) * x) * x - f32(0.0877629)) * x + f32(0.11075504)) * x + f32(0.01433902),
         (f32(0.013869) - f32(0.01249) * x) * E2 + (f32(13.77317) * x + f32(0.337894)) /
         np.power(f32(1) + f32(11.53544) * x, f32(1.555039)),
         f32(1.163198) - f32(0.13576) * rx + f32(1.933433) / np.power(f32(1) + f32(23.12967) * x, f32(1.686715)),
         f32(0.00044365) - f32(0.004259) / np.power(f32(1) + f32(0.41051) * x, f32(148.4202))]
    return [f32(v) for v in c]


# lmin, lmax, lnorm, lambda, coefficients
CHEB_CASES = [
    (0.8, 3.2, 1.6, 1.1, [0.3, -0.2, 0.05]),
    (0.8, 3.2, 1.6, 1.6, [0.3, -0.2, 0.05, 0.01]),
    (0.8, 3.2, 1.6, 3.2, [0.1, 0.2, 0.3, 0.4, 0.5, 0.6]),
    (0.8, 3.2, 2.9, 0.8, [1.0, 0.5, -0.25, 0.125, -0.0625, 0.03, 0.02, -0.01, 0.005, 0.004, 0.003, 0.002]),
    (0.5, 4.5, 2.0, 3.7, [-0.4, 0.33, 0.07, -0.12, 0.2]),
    (0.5, 4.5, 2.0, 5.0, [0.2, 0.1]),   # beyond Lambda_max: the argument clamped to 1
    (0.5, 4.5, 0.2, 1.0, [0.2, 0.1]),   # Lambda_norm below the range: its argument clamped to -1
]


def cheb_x(lmin, lmax, lam):
    return min(1.0, max(-1.0, 2 * (lam - 0.5 * (lmin + lmax)) / (lmax - lmin)))


def write_numeric():
    out = ["# MOSAIC T P1 P2 P3 P4 rho g kind | y dy/drho dy/dg (numpy float64, central differences)",
           "# LEXT model Jtyp lambda s F2 Ext1..Ext6 h k l | y (numpy float64)",
           "# CYL x | c0..c9 (numpy float32)",
           "# CHEB lmin lmax lnorm lambda n c1..cn | Phi T1..Tn (numpy.polynomial.chebyshev)"]
    for T, P, rho, g, kind in MOSAIC_CASES:
        e = 1e-6
        y = mosaic_y(T, P, rho, g, kind)
        dr = (mosaic_y(T, P, rho + e, g, kind) - mosaic_y(T, P, rho - e, g, kind)) / (2 * e)
        dg = (mosaic_y(T, P, rho, g + e, kind) - mosaic_y(T, P, rho, g - e, kind)) / (2 * e)
        out.append("MOSAIC\t%g %g %g %g %g %g %g %d\t%.9g %.9g %.9g" % ((T,) + P + (rho, g, kind, y, dr, dg)))
    for model, jtyp, lam, s, F2, e, H in LEXT_CASES:
        out.append("LEXT\t%d %d %g %g %g %s %d %d %d\t%.9g" %
                   ((model, jtyp, lam, s, F2, " ".join("%g" % v for v in e)) + H + (lext(model, jtyp, lam, s, F2, e, H),)))
    for x in [0.0, float(np.sin(np.radians(45.0))), float(np.sin(np.radians(75.0))), 0.3, 1.0]:
        out.append("CYL\t%.9g\t%s" % (f32(x), " ".join("%.9g" % v for v in cyl(x))))
    for lmin, lmax, lnorm, lam, c in CHEB_CASES:
        x, x0 = cheb_x(lmin, lmax, lam), cheb_x(lmin, lmax, lnorm)
        T = []
        for i in range(1, len(c) + 1):
            unit = [0.0] * i + [1.0]
            T.append(chebyshev.chebval(x, unit) - chebyshev.chebval(x0, unit))
        phi = np.exp(-sum(ci * ti for ci, ti in zip(c, T)))
        out.append("CHEB\t%g %g %g %g %d %s\t%.9g %s" % (lmin, lmax, lnorm, lam, len(c), " ".join("%g" % v for v in c),
                                                         phi, " ".join("%.9g" % t for t in T)))
    write("numeric.tsv", out)


def main():
    os.makedirs(OUT, exist_ok=True)
    read_cases()
    absences()
    tables()
    write_numeric()


if __name__ == "__main__":
    main()
