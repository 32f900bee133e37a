#!/usr/bin/python3
"""Writes the fixture of the refinement-cycle test against scipy.optimize.least_squares: a
synthetic constant-wavelength pattern of one profile-matching phase (fixed intensities,
pseudo-Voigt peaks of unit area, Npr 5) with a two-term Chebyshev background and Poisson
noise, refined in eight parameters (Scale, U, V, W, eta0, Zero and the two background
coefficients) from a given start by scipy's Levenberg-Marquardt in double precision, with
the model's analytic Jacobian.

The model is the general constant-wavelength path's: 2theta = 2 asin(lambda sqrt(Q) / 2),
H^2 = W + (V + U tan theta) tan theta, the peak at 2theta + Zero, the profile
pV(eta0, t) / H counted where t = (Delta / H)^2 <= Wdt^2, the background
c0 + c1 T1(2 (x - mid) / range). The weights are 1 / y_obs. The deviations are those the cycles
report: sqrt(diag((J^T W J)^-1) max(1, Chi2)), Chi2 = S / (N - P).

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_cycle_lsq_fixture.py

Output: refinement/tests/data/cycle_lsq_fixture.txt.
"""
import os

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "cycle_lsq_fixture.txt")
LN2 = np.log(2.0)
f32 = lambda a: np.float32(a).astype(np.float64)

rng = np.random.default_rng(20261228)
thmin, step, npts = 24.0, 0.02, 1601
x = f32(thmin + step * np.arange(npts))
thmax = float(f32(thmin + step * (npts - 1)))
lam = float(f32(1.54056))
cell = (6.1, 7.3, 8.2)
A, B, C = (float(f32(1 / a ** 2)) for a in cell)
Wdt = 10.0

refl = []
for h in range(0, 6):
    for k in range(0, 6):
        for l in range(0, 7):
            if h + k + l == 0:
                continue
            Q = A * h * h + B * k * k + C * l * l
            s2 = Q * lam * lam / 4
            tth = 2 * np.degrees(np.arcsin(np.sqrt(s2)))
            if 22.5 < tth < 57.5:
                refl.append((tth, h, k, l))
refl.sort()
hkl = np.array([r[1:] for r in refl])
Q = A * hkl[:, 0] ** 2 + B * hkl[:, 1] ** 2 + C * hkl[:, 2] ** 2
sinth = lam * np.sqrt(Q) / 2
tth = 2 * np.degrees(np.arcsin(sinth))
tanth = np.tan(np.arcsin(sinth))
ff = f32(200 + 1800 * rng.random(len(refl)))

names = ["Scale", "U", "V", "W", "Eta0", "Zero", "Bck0", "Bck1"]
true = np.array([1.0, 0.02, -0.01, 0.01, 0.4, 0.02, 100.0, -10.0])
start = f32([0.8, 0.03, -0.02, 0.015, 0.5, 0.0, 90.0, 0.0])


def model(p):
    scale, U, V, W, eta, zero, c0, c1 = p
    H = np.sqrt(W + (V + U * tanth) * tanth)
    t1 = np.clip(2 * (x - (thmin + thmax) / 2) / (thmax - thmin), -1, 1)
    y = c0 + c1 * t1
    for k in range(len(refl)):
        d = x - (tth[k] + zero)
        t = (d / H[k]) ** 2
        m = t <= Wdt ** 2
        pv = (1 - eta) * 0.93943727 * np.exp(-4 * LN2 * t[m]) + eta * 0.63661975 / (1 + 4 * t[m])
        y[m] += ff[k] * scale * pv / H[k]
    return y


def jacobian(p):
    """d model / d p, analytic: the window's edges move with the widths, which a difference
    Jacobian would see as spikes; the cycles' derivatives (and this one) do not."""
    scale, U, V, W, eta, zero, c0, c1 = p
    H2 = W + (V + U * tanth) * tanth
    H = np.sqrt(H2)
    J = np.zeros((len(x), 8))
    J[:, 6] = 1.0
    J[:, 7] = np.clip(2 * (x - (thmin + thmax) / 2) / (thmax - thmin), -1, 1)
    for k in range(len(refl)):
        d = x - (tth[k] + zero)
        t = (d / H[k]) ** 2
        m = t <= Wdt ** 2
        t, d = t[m], d[m]
        g, l = np.exp(-4 * LN2 * t), 1 / (1 + 4 * t)
        f = (1 - eta) * 0.93943727 * g + eta * 0.63661975 * l
        fp = -(1 - eta) * 0.93943727 * 4 * LN2 * g - eta * 0.63661975 * 4 * l * l
        I = ff[k] * scale
        dH2 = I * (-(2 * t * fp + f) / H2[k]) / (2 * H[k])
        J[m, 0] += ff[k] * f / H[k]
        J[m, 1] += dH2 * tanth[k] ** 2
        J[m, 2] += dH2 * tanth[k]
        J[m, 3] += dH2
        J[m, 4] += I * (0.63661975 * l - 0.93943727 * g) / H[k]
        J[m, 5] += -I * fp * 2 * d / H2[k] / H[k]
    return J


yobs = f32(rng.poisson(model(true)).astype(np.float64))
sig = np.sqrt(yobs)
res = least_squares(lambda p: (yobs - model(p)) / sig, start, jac=lambda p: -jacobian(p) / sig[:, None], method="lm",
                    xtol=1e-14, ftol=1e-14, gtol=1e-14)
J = res.jac
chi2 = float(np.sum(res.fun ** 2) / (npts - len(start)))
cov = np.linalg.inv(J.T @ J) * max(1.0, chi2)

with open(OUT, "w") as f:
    put = lambda key, v: f.write(key + " " + " ".join("%.10g" % float(a) for a in np.atleast_1d(v)) + "\n")
    f.write("case pattern\n")
    put("range", [thmin, step, npts, lam, Wdt])
    put("cell", [A, B, C])
    put("yobs", yobs)
    f.write("case reflections\n")
    for k in range(len(refl)):
        put("refl", [hkl[k, 0], hkl[k, 1], hkl[k, 2], ff[k]])
    f.write("case fit\n")
    put("start", start)
    put("solution", res.x)
    put("sigma", np.sqrt(np.diag(cov)))
    put("chi2", chi2)
print("wrote", OUT, len(refl), "reflections, chi2", chi2, res.x)
