#!/usr/bin/python3
"""Writes the fixtures of the per-phase R-factor test: a synthetic constant-wavelength pattern
of one phase (pseudo-Voigt peaks of unit area, a flat background of 50 counts, Poisson
noise from numpy's generator), its calculated profile from other intensities, and the Bragg
and RF factors of the Rietveld partition computed here in double precision:

  for each reflection, c_i = step_i * Omega(x_i - x_k) over the points within Wdt * H,
  Sc = sum c_i, So = sum c_i (y_i - b_i) / yc_i (c_i alone where |yc_i| <= 1e-6 ymax),
  Io = max(1e-8, Iclc So), Ic = Iclc Sc, Fo = sqrt(Io / (q s)), Fc = sqrt(Ic / (q s)),
  R_B = 100 sum |Io - Ic| / sum Io, R_F = 100 sum |Fo - Fc| / sum Fo.

The observed pattern also serves the intensity-extraction test, whose true intensities are
written with it (two reflections at one position share their sum).

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_rfactor_fixtures.py

Output: refinement/tests/data/rfactor_fixtures.txt.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "rfactor_fixtures.txt")
LN2 = np.log(2.0)

rng = np.random.default_rng(20261228)
f32 = lambda a: np.float32(a).astype(np.float64)

x = f32(20.0 + 0.02 * np.arange(1001))
step = np.diff(x)
step = np.append(step, step[-1])  # the last point takes the previous step
pos = f32([22.3, 24.1, 25.0, 25.25, 27.9, 27.9, 30.6, 33.2, 33.5, 36.8, 38.9])
H = f32(0.12 + 0.004 * (pos - 20.0))
eta = np.float32(0.4)
q = f32(1.0 + 0.05 * np.arange(len(pos)))
scale = np.float32(0.9)
true_I = f32([900, 400, 1500, 700, 600, 300, 2500, 800, 1200, 500, 1000])  # scale q FF
calc_F2 = f32([700, 500, 1300, 900, 500, 500, 2700, 600, 1100, 650, 950])
Wdt = 8.0


def omega(d, h):
    t = (d / h) ** 2
    return ((1 - eta) * 0.93943727 * np.exp(-4 * LN2 * t) + eta * 0.63661975 / (1 + 4 * t)) / h


def profile(I):
    y = np.zeros_like(x)
    for k in range(len(pos)):
        d = x - pos[k]
        m = (d / H[k]) ** 2 <= Wdt ** 2
        y[m] += I[k] * omega(d[m], H[k])
    return y


bkg = 50.0
yobs = f32(rng.poisson(profile(true_I) + bkg).astype(np.float64))
Iclc = calc_F2 * scale * q
yc = f32(profile(Iclc))
eps = 1e-6 * yobs.max()
sIo = sFo = sdI = sdF = 0.0
for k in range(len(pos)):
    i1 = max(int((pos[k] - Wdt * H[k] - x[0]) / 0.02 + 1.5), 1)
    i2 = min(int((pos[k] + Wdt * H[k] - x[0]) / 0.02 + 1.5), len(x))
    Sc = So = 0.0
    for i in range(i1 - 1, i2):
        d = x[i] - pos[k]
        if (d / H[k]) ** 2 > Wdt ** 2:
            continue
        c = step[i] * omega(d, H[k])
        Sc += c
        So += c * (yobs[i] - bkg) / yc[i] if abs(yc[i]) > eps else c
    Io = max(1e-8, Iclc[k] * So)
    Ic = Iclc[k] * Sc
    if Ic <= 1e-8:
        Ic = 1e-8
    Fo, Fc = np.sqrt(abs(Io / (q[k] * scale))), np.sqrt(abs(Ic / (q[k] * scale)))
    sIo += Io
    sFo += Fo
    sdI += abs(Io - Ic)
    sdF += abs(Fo - Fc)

with open(OUT, "w") as f:
    put = lambda key, v: f.write(key + " " + " ".join("%.9g" % float(a) for a in np.atleast_1d(v)) + "\n")
    f.write("case pattern\n")
    put("x", x)
    put("yobs", yobs)
    put("yc", yc)
    f.write("case reflections\n")
    put("pos", pos)
    put("fwhm", H)
    put("q", q)
    put("calc", calc_F2)
    put("true", true_I)
    put("scalars", [eta, scale, Wdt, bkg])
    f.write("case factors\n")
    put("rb_rf", [100 * sdI / max(1, sIo), 100 * sdF / max(1, sFo)])
print("wrote", OUT, 100 * sdI / max(1, sIo), 100 * sdF / max(1, sFo))
