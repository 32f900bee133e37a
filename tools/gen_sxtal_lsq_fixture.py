#!/usr/bin/python3
"""Writes the fixture of the single-crystal normal-equation test: an integrated F^2 dataset
(one phase of 5 atoms, 300 reflections from row MaxREFLX down, groups of lines with negative
observed values, half-wavelength companions, reflections of two scale codes and of code 0),
and for each weighting case the normal matrix J^T W J (upper triangle) and vector J^T W r
built here in numpy, with J the central differences (double precision, step 1e-6) of the
observations' calculated intensities computed here from the model:

  F(h) = sum_a occ_a exp(-B_a s2) exp(2 pi i h.x_a), FF = |F|^2 (the test's stand-in kernel),
  s2 = (A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) / 4 from the metric coefficients,
  y = (1 + E1 x)^-1/2 with x = 1e-3 lambda^3 FF / sin 2theta (Shelx-like extinction),
  t = the scale of the reflection's code (Scale1 or Scale2; with three domains Scale1 times the
      domain fraction, the third 1 - f1 - f2),
  I = t FF y + t xl2 FF(2h) y(2h, lambda/2) for a line with a companion (x-Lambda/2 = xl2),
  an observation the sum of I over a run of lines with negative observed value and the line
  that closes it (observed value and sigma of that line); lines below Rmub sigma, or whose
  code is 0, close their group without being used;
  weight Rmua W_PAT / V with V by the scheme Iwg: 1 MeanVariance, 2 s^2 + 0.01 ((2I + F)/3)^2,
  3 s^2 + (aP)^2 + bP + d + e sin(theta)/lambda with P = fF + (1-f)I and the numerator factor
  1 - exp(c s^2) (c < -1e-4) or exp(c s^2) (c > 1e-4), other s^2; times Chi2 when Rmuc > 0.9.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_sxtal_lsq_fixture.py

Output: refinement/tests/data/sxtal_lsq_fixture.txt.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "sxtal_lsq_fixture.txt")

rng = np.random.default_rng(682210)
f32 = lambda a: float(np.float32(a))

NREF = 300
NPAR = 17
LAMBDA = 1.1
CELL = [1 / 25.0, 1 / 36.0, 1 / 49.0, 0.004, -0.003, 0.002]  # A .. F
RMUA, RMUB, WPAT, MEANVAR, CHI2 = 0.8, 1.0, 1.3, 12.5, 1.7
WGHT = [0.05, 0.3, 0.0, 0.5, 2.0, 0.3]  # a b c d e f (c set per case)

atoms = [[f32(v) for v in rng.uniform(0, 1, 3)] + [f32(rng.uniform(0.3, 1.2)), f32(rng.uniform(2.5, 5.0))]
         for _ in range(5)]


def metric_s2(h):
    A, B, C, D, E, F = CELL
    return 0.25 * (A * h[0] ** 2 + B * h[1] ** 2 + C * h[2] ** 2 + D * h[1] * h[2] + E * h[0] * h[2] + F * h[0] * h[1])


def ff(h, p):
    s2 = metric_s2(h)
    F = 0j
    for a in range(5):
        x = p["x"][a]
        F += p["occ"][a] * np.exp(-p["B"][a] * s2) * np.exp(2j * np.pi * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2]))
    return abs(F) ** 2


def extinction(F2, s2, lam, e1):
    v = np.sqrt(s2) * lam
    s2t = np.sin(2 * np.arcsin(v))
    x = 1e-3 * lam ** 3 * F2 / s2t
    return (1 + e1 * x) ** -0.5


def scale(code, p, domains):
    d = abs(code)
    if domains:
        fr = [0.0, p["f1"], p["f2"], 1 - p["f1"] - p["f2"]]
        return p["s1"] * fr[d]
    return p["s1"] if d <= 1 else p["s2"]


# Parameter vector -> model values. Number j moves its slot by its multiplier.
MULT = {5: 0.5}


def model(q, domains):
    m = lambda j: MULT.get(j, 1.0)
    x = [list(a[:3]) for a in atoms]
    for a in range(5):
        x[a][0] = atoms[a][0] + m(a + 1) * q[a]
    return {
        "x": x,
        "B": [atoms[a][3] + q[5 + a] for a in range(5)],
        "occ": [atoms[a][4] + (q[10] if a == 1 else q[11] if a == 2 else 0.0) for a in range(5)],
        "s1": 1.4 + q[12],
        "s2": 0.9 + q[13] if not domains else 0.0,
        "f1": 0.35 + q[13] if domains else 0.0,
        "f2": 0.25 + q[16] if domains else 0.0,
        "e1": 0.4 + q[14],
        "xl2": 0.06 + q[15],
    }


def reflections():
    rows = []
    for i in range(NREF):
        while True:
            h = [int(v) for v in rng.integers(-7, 8, 3)]
            if h != [0, 0, 0] and np.sqrt(metric_s2(h)) * LAMBDA < 0.9:
                break
        rows.append(h)
    return rows


HKL = reflections()
CODE2 = [int(rng.integers(1, 3)) for _ in range(NREF)]
CODE3 = [int(rng.integers(1, 4)) for _ in range(NREF)]
ZERO = [rng.uniform() < 0.05 for _ in range(NREF)]
HALF = [rng.uniform() < 0.1 for _ in range(NREF)]
MEMBER = [rng.uniform() < 0.15 for _ in range(NREF)]
MEMBER[-1] = False
DROP = [rng.uniform() < 0.04 for _ in range(NREF)]


def intensities(q, domains):
    p = model(q, domains)
    codes = CODE3 if domains else CODE2
    out = []
    for i, h in enumerate(HKL):
        code = 0 if ZERO[i] else codes[i]
        iww = codes[i] if HALF[i] else 0
        t = scale(code if code != 0 else iww, p, domains)
        s2 = metric_s2(h)
        I = 0.0
        if code != 0:
            F2 = ff(h, p)
            I += t * F2 * extinction(F2, s2, LAMBDA, p["e1"])
        if iww != 0:
            h2 = [2 * v for v in h]
            F2 = ff(h2, p)
            I += t * p["xl2"] * F2 * extinction(F2, 4 * s2, LAMBDA / 2, p["e1"])
        out.append(I)
    return out


def observations(I, fobs):
    """(line index closing it, calculated sum) of every observation."""
    obs, acc = [], 0.0
    for i in range(NREF):
        acc += I[i]
        if fobs[i] < 0:
            continue
        obs.append((i, acc))
        acc = 0.0
    return obs


def write_case(f, name, domains, iwg, c, rmuc, fobs, sig):
    q0 = np.zeros(NPAR)
    base = observations(intensities(q0, domains), fobs)
    J = np.zeros((len(base), NPAR))
    for j in range(NPAR):
        h = 1e-6
        qp, qm = q0.copy(), q0.copy()
        qp[j] += h
        qm[j] -= h
        op = observations(intensities(qp, domains), fobs)
        om = observations(intensities(qm, domains), fobs)
        J[:, j] = [(a[1] - b[1]) / (2 * h) for a, b in zip(op, om)]
    a, b, _, d, e, ff_ = WGHT
    M = np.zeros((NPAR, NPAR))
    V = np.zeros(NPAR)
    Vabs = np.zeros(NPAR)
    for n, (i, calc) in enumerate(base):
        F, s = fobs[i], sig[i]
        # A line of code 0 closes its group without being an observation.
        if F < RMUB * s or ZERO[i]:
            continue
        w, var = 1.0, s * s
        if iwg == 1:
            var = MEANVAR
        elif iwg == 2:
            var = s * s + 0.01 * ((2 * calc + F) / 3) ** 2
        elif iwg == 3:
            stl = np.sqrt(metric_s2(HKL[i]))
            w = 1 - np.exp(c * stl * stl) if c < -1e-4 else np.exp(c * stl * stl) if c > 1e-4 else 1.0
            P = ff_ * F + (1 - ff_) * calc
            var = s * s + (a * P) ** 2 + b * P + d + e * stl
        if rmuc > 0.9:
            var *= CHI2
        g = w * RMUA * WPAT / max(var, 1e-10)
        M += g * np.outer(J[n], J[n])
        V += g * (F - calc) * J[n]
        Vabs += np.abs(g * (F - calc) * J[n])
    f.write("case %s %d %d %r %r\n" % (name, int(domains), iwg, c, rmuc))
    for j in range(NPAR):
        f.write("rjac " + " ".join(repr(float(M[j, k])) for k in range(j, NPAR)) + "\n")
    f.write("vx " + " ".join(repr(float(v)) for v in V) + "\n")
    f.write("vxabs " + " ".join(repr(float(v)) for v in Vabs) + "\n")


def main():
    # Observed values from the two models with noise; members of groups -1, some below the cut.
    fobs, sig = {}, {}
    for domains in (False, True):
        I = intensities(np.zeros(NPAR), domains)
        fo, sg = [], []
        acc = 0.0
        for i in range(NREF):
            acc += I[i]
            if MEMBER[i]:
                fo.append(-1.0)
                sg.append(1.0)
                continue
            s = f32(0.05 * acc + 2.0)
            F = f32(acc * (1 + 0.2 * rng.standard_normal()) + 3 * s * rng.standard_normal())
            if DROP[i]:
                F = f32(0.5 * s)
            fo.append(F)
            sg.append(s)
            acc = 0.0
        fobs[domains], sig[domains] = fo, sg
    with open(OUT, "w") as f:
        f.write("# written by tools/gen_sxtal_lsq_fixture.py\n")
        f.write("global %d %d %r %r %r %r %r %r %r\n" % (NREF, NPAR, LAMBDA, RMUA, RMUB, WPAT, MEANVAR, CHI2, 0.0))
        f.write("cell " + " ".join(repr(v) for v in CELL) + "\n")
        f.write("wght " + " ".join(repr(v) for v in WGHT) + "\n")
        for a in atoms:
            f.write("atom " + " ".join(repr(v) for v in a) + "\n")
        for i, h in enumerate(HKL):
            f.write("refl %d %d %d %d %d %d %d %d %r %r %r %r\n" % (
                h[0], h[1], h[2], 0 if ZERO[i] else CODE2[i], 0 if ZERO[i] else CODE3[i],
                CODE2[i] if HALF[i] else 0, CODE3[i] if HALF[i] else 0, 0,
                fobs[False][i], sig[False][i], fobs[True][i], sig[True][i]))
        for iwg, c in ((1, 0.0), (2, 0.0), (3, -0.5), (3, 0.0), (3, 0.5), (0, 0.0)):
            for rmuc in (0.0, 1.0):
                write_case(f, "iwg%d_c%g_rmuc%g" % (iwg, c, rmuc), False, iwg, c, rmuc, fobs[False], sig[False])
        for rmuc in (0.0, 1.0):
            write_case(f, "domains_rmuc%g" % rmuc, True, 2, 0.0, rmuc, fobs[True], sig[True])


main()
