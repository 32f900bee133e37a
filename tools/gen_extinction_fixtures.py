#!/usr/bin/python3
"""Writes the fixture of the extinction-correction test: reflections of single-crystal
integrated data with random extinction parameters for the five models, and the correction
each model gives, transcribed here in numpy (double precision) from the model definitions:

  y0 = Nvk for a satellite of an effective-moment phase whose vectors were given negative,
       times the absorption factor refs6 of a time-of-flight reflection (Jtyp -1, refs6 > 0);
  v = sqrt(s2) lambda (sin theta), S2T = sin(2 asin v);
  1 Shelx-like isotropic:   x = 1e-3 lambda^3 F2 / S2T,             y = (1 + E1 x)^-1/2
  4 Shelx-like anisotropic: x = c lambda^3 F2 / S2T / (4 s2), c = 1e-6 for Jtyp 0 and 2,
                            else 1e-3; Q = E1 h^2 + E2 k^2 + E3 l^2 + E4 hk + E5 hl + E6 kl,
                            y = (1 + Q x)^-1/2
  2, 3 Becker-Coppens:      P = lambda / S2T (1 / s2 for Jtyp -1), a = 1.5 E1 / P,
                            phi = (1 + a^2 / (2 E2^2))^-1/2 (Gaussian) or
                                  1 / (1 + a / (1.5 E2)) (Lorentzian),
                            x = R1 F2 / 1.5 a phi, y = (1 + 2x + A x^2 / (1 + B x))^-1/2
  CORR = y0 y; 0 0 0 and model 0 give y0; |ipow| > 1 gives R1 (the stored powder factor).

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_extinction_fixtures.py

Output: refinement/tests/data/integrated_extinction.txt, one line per case:
  model jtyp ipow nvk eff ihkl refs6 R1 A B h k l s2 lambda F2 E1 .. E6 corr
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "integrated_extinction.txt")

rng = np.random.default_rng(68201)
f32 = lambda a: float(np.float32(a))


def correction(c):
    model, jtyp, ipow, nvk, eff, ihkl, refs6, R1, A, B, h, k, l, s2, lam, F2 = c[:16]
    E = c[16:22]
    y0 = 1.0
    if eff and ihkl != 0:
        y0 = float(nvk)
    if jtyp == -1 and refs6 > 0:
        y0 *= refs6
    if abs(h) + abs(k) + abs(l) <= 1e-5:
        return y0
    if abs(ipow) > 1:
        return R1
    if model not in (1, 2, 3, 4):
        return y0
    v = np.sqrt(s2) * lam
    S2T = np.sin(2 * np.arcsin(v))
    if model == 1:
        x = 1e-3 * lam ** 3 * F2 / S2T
        return y0 * (1 + max(E[0], 1e-5) * x) ** -0.5
    if model == 4:
        cc = 1e-6 if jtyp in (0, 2) else 1e-3
        x = cc * lam ** 3 * F2 / S2T * 0.25 / s2
        Q = E[0] * h * h + E[1] * k * k + E[2] * l * l + E[3] * h * k + E[4] * h * l + E[5] * k * l
        return y0 * (1 + Q * x) ** -0.5
    P = 1 / s2 if jtyp == -1 else lam / S2T
    a = 1.5 * E[0] / P
    phi = (1 + a * a / (2 * E[1] ** 2)) ** -0.5 if model == 2 else 1 / (1 + a / (1.5 * E[1]))
    x = R1 * F2 / 1.5 * a * phi
    return y0 * (1 + 2 * x + A * x * x / (1 + B * x)) ** -0.5


def case(model, jtyp, ipow=0, eff=0, ihkl=0, refs6=0.0, zero=False):
    lam = f32(rng.uniform(0.7, 1.6)) if jtyp != -1 else f32(rng.uniform(0.8, 3.0))
    h, k, l = [0, 0, 0] if zero else [int(v) for v in rng.integers(-6, 7, 3)]
    if not zero and h == k == l == 0:
        h = 1
    # s2 below the limiting sphere: sin theta between 0.1 and 0.95.
    s2 = f32((rng.uniform(0.1, 0.95) / lam) ** 2)
    F2 = f32(rng.uniform(50, 4000))
    R1 = f32(rng.uniform(2e-4, 3e-3)) if abs(ipow) <= 1 else f32(rng.uniform(0.5, 3))
    A, B = f32(rng.uniform(0.1, 0.3)), f32(rng.uniform(0.05, 0.2))
    if model == 1:
        E = [f32(rng.uniform(0.01, 2.0)), 0, 0, 0, 0, 0]
    elif model in (2, 3):
        E = [f32(rng.uniform(0.05, 3.0)), f32(rng.uniform(0.05, 2.0)), 0, 0, 0, 0]
    elif model == 4:
        E = [f32(v) for v in rng.uniform(0.05, 1.5, 3)] + [f32(v) for v in rng.uniform(-0.1, 0.1, 3)]
    else:
        E = [0] * 6
    c = [model, jtyp, ipow, 4, eff, ihkl, f32(refs6), R1, A, B, h, k, l, s2, lam, F2] + E
    return c + [correction(c)]


def main():
    rows = []
    for model in (1, 2, 3, 4):
        for jtyp in (0, 1, -1):
            for _ in range(4):
                rows.append(case(model, jtyp))
        rows.append(case(model, -1, refs6=rng.uniform(0.5, 0.9)))
        rows.append(case(model, 1, ipow=1, eff=1, ihkl=1))
        rows.append(case(model, 1, ipow=2))
        rows.append(case(model, 2, zero=True, eff=1, ihkl=1))
    rows.append(case(0, 1, eff=1, ihkl=1))
    rows.append(case(0, 1, eff=1, ihkl=0))
    with open(OUT, "w") as f:
        f.write("# model jtyp ipow nvk eff ihkl refs6 R1 A B h k l s2 lambda F2 E1 E2 E3 E4 E5 E6 corr\n")
        f.write("# written by tools/gen_extinction_fixtures.py (numpy transcription of the models)\n")
        for r in rows:
            f.write(" ".join(repr(v) if isinstance(v, float) else str(v) for v in r) + "\n")


main()
