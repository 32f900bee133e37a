#!/usr/bin/python3
"""Writes the fixture of the time-of-flight and energy-dispersive pattern tests: the
calculated profile, point by point, from independent pieces: |F|^2 of cctbx's direct
summation (the structure-factor fixture's values, whole cell; the Friedel mean for X-rays),
cctbx's multiplicities (miller.set.multiplicities) and numpy's d-spacings.

- Time of flight, PbSO4 (Pnma) with neutrons: T = Zero + Dtt1 d + Dtt2 d^2, Lorentz factor
  sin(theta_bank) d^4, back-to-back exponentials convoluted with a Gaussian of variance
  Sig-0 + Sig-1 d^2 + Sig-2 d^4 (alpha = alph0 + alph1/d, beta = beta0 + beta1/d^4) in closed
  form with scipy.special.erfcx, checked here against a numerical convolution
  (scipy.integrate.quad). Every reflection is summed at every point (no window).
- Energy dispersive, a P2(1)2(1)2(1) structure with X-rays: E = Zero + StE1/d + StE2/d^2,
  Lorentz factor d^2, HG^2 = W + G-Size + V E0 + U E0^2 (E0 = StE1/d), pseudo-Voigt peaks of
  unit area counted within Wdt FWHM: profile 5 with eta = eta0 + X E0, profile 7 with the
  Lorentzian width X E0 + Y combined with HG by the Thompson-Cox-Hastings formulas.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_tof_ed_pattern_fixtures.py

Output: refinement/tests/data/tof_ed_pattern_fixture.txt.
"""
import math
import os

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex
from scipy import integrate

from tof_shapes import omega

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "refinement", "tests", "data")
OUT = os.path.join(DATA, "tof_ed_pattern_fixture.txt")

cases, cur = {}, None
for line in open(os.path.join(DATA, "sfac_nuclear_cases.txt")):
    w = line.split()
    if not w or w[0].startswith("#"):
        continue
    if w[0] == "case":
        cur = cases.setdefault(w[1], {"refl": []})
    elif w[0] == "cell":
        cur["cell"] = [float(v) for v in w[1:7]]
    elif w[0] == "group":
        cur["group"] = " ".join(w[1:])
    elif w[0] == "refl":
        h = tuple(int(float(v)) for v in w[1:4])
        fp = complex(float(w[5]), float(w[6]))
        fm = complex(float(w[7]), float(w[8]))
        cur["refl"].append((h, 0.5 * (abs(fp) ** 2 + abs(fm) ** 2)))


def reflections(name, dlo, dhi):
    """The case's reflections folded to one per Friedel-mmm orbit (h, k, l >= 0), with their
    multiplicities and d, inside dlo..dhi."""
    c = cases[name]
    seen = {}
    for h, F2 in c["refl"]:
        seen.setdefault(tuple(abs(v) for v in h), F2)
    xs = crystal.symmetry(unit_cell=c["cell"], space_group_symbol=c["group"])
    idx = list(seen)
    mult = list(miller.set(xs, flex.miller_index(idx), anomalous_flag=False).multiplicities().data())
    a, b, cc = c["cell"][:3]
    out = []
    for h, m in zip(idx, mult):
        d = 1 / math.sqrt((h[0] / a) ** 2 + (h[1] / b) ** 2 + (h[2] / cc) ** 2)
        if dlo <= d <= dhi:
            out.append((h, seen[h], m, d))
    return out


# Instrument and profile: bank at 2theta 145 degrees, Dtt1 7000 us/A.
ZERO, DTT1, DTT2, BANK = 5.0, 7000.0, -1.5, 145.0
SIG2, SIG1, SIG0 = 2.0, 40.0, 5.0
ALPH0, ALPH1, BETA0, BETA1 = 0.0, 0.6, 0.03, 0.005
SCALE = 1.5
DLO, DHI = 1.22, 3.5
X0, STEP, NPTS = 9000.0, 5.0, 2801


def omega_numeric(dt, a, b, s2):
    pulse = lambda t: (a * b / (a + b)) * (math.exp(a * t) if t < 0 else math.exp(-b * t))
    g = lambda x: math.exp(-x * x / (2 * s2)) / math.sqrt(2 * math.pi * s2)
    f = lambda t: pulse(t) * g(dt - t)
    lo, hi = -60 / a, 60 / b
    return sum(integrate.quad(f, p, q, points=[dt] if p < dt < q else None, limit=800, epsabs=1e-15,
                              epsrel=1e-12)[0] for p, q in ((lo, 0.0), (0.0, hi)))


rows = []
for h, F2, m, d in reflections("pbso4_neutron", DLO, DHI):
    T = ZERO + DTT1 * d + DTT2 * d * d
    L = math.sin(math.radians(BANK / 2)) * d ** 4
    alpha = ALPH0 + ALPH1 / d
    beta = BETA0 + BETA1 / d ** 4
    s2 = SIG0 + SIG1 * d * d + SIG2 * d ** 4
    rows.append((h, F2, m, d, T, L, alpha, beta, s2))
rows.sort(key=lambda r: r[4])
# The closed form agrees with the numerical convolution.
for dt in (-80.0, -20.0, 0.0, 15.0, 60.0, 200.0):
    _, _, _, d, _, _, al, be, s2 = rows[len(rows) // 2]
    ref = omega_numeric(dt, al, be, s2)
    got = float(omega(np.array([dt]), al, be, s2)[0])
    assert abs(got - ref) < 1e-9 * max(ref, 1e-3), (dt, got, ref)
x = np.float32(X0 + STEP * np.arange(NPTS)).astype(np.float64)
yc = np.zeros_like(x)
with np.errstate(over="raise", invalid="raise"):
    for h, F2, m, d, T, L, alpha, beta, s2 in rows:
        yc += SCALE * F2 * m * L * omega(x - T, alpha, beta, s2)
assert np.all(np.isfinite(yc))

out = open(OUT, "w")
put = lambda k, v: out.write(k + " " + " ".join("%.10g" % float(a) for a in np.atleast_1d(v)) + "\n")
out.write("# Time-of-flight and energy-dispersive patterns: cctbx |F|^2 and multiplicities, numpy positions,\n")
out.write("# Lorentz factors and shapes; written by tools/gen_tof_ed_pattern_fixtures.py\n")
out.write("case pbso4_tof\n")
put("values", [ZERO, DTT1, DTT2, 2 * math.sin(math.radians(BANK / 2)), SIG2, SIG1, SIG0, ALPH0, ALPH1, BETA0, BETA1,
               SCALE, X0, STEP])
for h, F2, m, d, T, L, alpha, beta, s2 in rows:
    put("refl", [h[0], h[1], h[2], F2, m, d, T, L, alpha, beta, s2])
put("x", x)
put("yc", yc)


def tch(hg, hl):
    """Total width and Lorentzian fraction of the Thompson-Cox-Hastings pseudo-Voigt."""
    H = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 +
         0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
    q = hl / H
    return H, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def ed_pattern(name, npr):
    ZERO_E, STE1, STE2 = 0.02, 120.0, 0.05
    U, V, W, GSIZE = 4.0e-5, 2.0e-4, 0.01, 0.002
    ETA0, X5 = 0.3, 0.004
    X7, Y7 = 0.002, 0.03
    SCALE_E, WDT = 0.05, 10.0
    E_START, E_STEP, E_NPTS = 25.0, 0.05, 1401
    rows = []
    for h, F2, m, d in reflections("p212121_xray_anomalous", 1.35, 4.2):
        E0 = STE1 / d
        Ep = ZERO_E + E0 + STE2 / (d * d)
        HG = math.sqrt(W + GSIZE + V * E0 + U * E0 * E0)
        if npr == 5:
            H, eta = HG, ETA0 + X5 * E0
        else:
            H, eta = tch(HG, X7 * E0 + Y7)
        rows.append((h, F2, m, d, Ep, d * d, H, eta))
    rows.sort(key=lambda r: r[4])
    x = np.float32(E_START + E_STEP * np.arange(E_NPTS)).astype(np.float64)
    yc = np.zeros_like(x)
    for h, F2, m, d, Ep, L, H, eta in rows:
        t = ((x - Ep) / H) ** 2
        sel = t <= WDT ** 2
        pv = eta * 0.63661975 / (1 + 4 * t[sel]) + (1 - eta) * 0.93943727 * np.exp(-2.7725887 * t[sel])
        yc[sel] += SCALE_E * F2 * m * L * pv / H
    out.write("case %s\n" % name)
    put("values", [npr, ZERO_E, STE1, STE2, U, V, W, GSIZE, ETA0, X5, X7, Y7, SCALE_E, WDT, E_START, E_STEP])
    for h, F2, m, d, Ep, L, H, eta in rows:
        put("refl", [h[0], h[1], h[2], F2, m, d, Ep, L, H, eta])
    put("x", x)
    put("yc", yc)
    print(name, len(rows), "reflections,", E_NPTS, "points")


ed_pattern("p212121_ed_5", 5)
ed_pattern("p212121_ed_7", 7)
out.close()
print(len(rows), "time-of-flight reflections,", NPTS, "points")
