#!/usr/bin/python3
"""Writes the fixtures of the refinement engine's peak-shape tests:

- every profile function of the constant-wavelength paths on a grid of distances from the
  peak, from fityk (cfityk, Debian package fityk) where fityk has the shape: Gaussian,
  Lorentzian, Pearson7, PseudoVoigt, SplitPseudoVoigt (fityk's functions are height-
  normalised with HWHM = H/2), each divided by its area from scipy.integrate.quad of the same
  formula in numpy (after checking that numpy reproduces fityk's values), so that the
  expected values have unit area;
- the axial-divergence profile (FCJAsymm, h_l = D_L, s_l = S_L) from fityk, normalised by its
  area on a fine grid, beside a brute-force numpy integration of the Finger-Cox-Jephcoat
  weights, which decides where the two disagree;
- the tripled pseudo-Voigt and the numerical profile, which fityk lacks, from numpy;
- the FWHM of the Voigt function (scipy.special.voigt_profile) over HL/HG from 0.01 to 10.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_profile_fixtures.py

Output: refinement/tests/data/profile_fixtures.txt ("case NAME" starts a case, then
"key v1 v2 ..." lines, reals with ten significant digits).
"""
import os
import subprocess
import tempfile

import numpy as np
from scipy import integrate, optimize, special

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "profile_fixtures.txt")
lines = []


def put(key, values):
    vals = np.atleast_1d(values)
    lines.append(key + " " + " ".join("%.10g" % float(v) for v in vals))


def fityk_values(func, xs):
    """Values of one fityk function (given as its definition text) at the points xs."""
    with tempfile.TemporaryDirectory() as d:
        data = os.path.join(d, "x.dat")
        np.savetxt(data, np.column_stack([xs, np.zeros_like(xs)]), fmt="%.12g")
        script = os.path.join(d, "s.fit")
        with open(script, "w") as f:
            f.write("set numeric_format='%.12g'\n")
            f.write("@0 < '%s'\n" % data)
            f.write("%%ff = %s\n" % func)
            f.write("print all: x, %%ff(x) > '%s'\n" % os.path.join(d, "out.txt"))
        subprocess.run(["cfityk", "-n", "-q", "-I", script], capture_output=True, text=True, check=True)
        with open(os.path.join(d, "out.txt")) as f:
            out = f.read()
    vals = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2:
            try:
                vals.append((float(parts[0]), float(parts[1])))
            except ValueError:
                pass
    assert len(vals) == len(xs), (func, len(vals))
    return np.array([v for _, v in vals])


LN2 = np.log(2.0)


def pv_height(x, hw, eta):
    """fityk's PseudoVoigt of height 1 and HWHM hw."""
    return (1 - eta) * np.exp(-LN2 * (x / hw) ** 2) + eta / (1 + (x / hw) ** 2)


def p7_height(x, hw, m):
    return 1.0 / (1 + (x / hw) ** 2 * (2 ** (1 / m) - 1)) ** m


def area(f):
    return integrate.quad(f, -np.inf, np.inf, limit=400, epsabs=1e-13, epsrel=1e-11)[0]


def symmetric_case(name, npr, H, shape, fityk, numpy_f):
    x = np.linspace(-3.0 * H, 3.0 * H, 25)
    fy = fityk_values(fityk, x)
    ny = numpy_f(x)
    assert np.allclose(fy, ny, rtol=2e-9, atol=1e-12), name
    a = area(numpy_f)
    lines.append("case " + name)
    put("npr", npr)
    put("shape", shape)
    put("delta", x)
    put("value", fy / a)


H = 0.35
symmetric_case("gauss", 0, H, [H], "Gaussian(height=1, center=0, hwhm=%r)" % (H / 2),
               lambda x: np.exp(-LN2 * (x / (H / 2)) ** 2))
symmetric_case("lorentz", 1, H, [H], "Lorentzian(height=1, center=0, hwhm=%r)" % (H / 2),
               lambda x: 1 / (1 + (x / (H / 2)) ** 2))
symmetric_case("modlor2", 2, H, [H], "Pearson7(height=1, center=0, hwhm=%r, shape=2)" % (H / 2),
               lambda x: p7_height(x, H / 2, 2.0))
symmetric_case("modlor15", 3, H, [H], "Pearson7(height=1, center=0, hwhm=%r, shape=1.5)" % (H / 2),
               lambda x: p7_height(x, H / 2, 1.5))
# The profile's eta is the Lorentzian fraction of the area; fityk's shape is that of the
# height, s = eta a / (pi (1 - eta) + eta a) with a = sqrt(pi / ln 2).
A_G = np.sqrt(np.pi / LN2)
for eta in (0.0, 0.37, 1.0):
    sh = eta * A_G / (np.pi * (1 - eta) + eta * A_G)
    symmetric_case("pv_%g" % eta, 5, H, [H, eta],
                   "PseudoVoigt(height=1, center=0, hwhm=%r, shape=%r)" % (H / 2, sh),
                   lambda x, sh=sh: pv_height(x, H / 2, sh))
for m in (0.7, 1.0, 1.3, 2.7, 10.0):
    symmetric_case("pvii_%g" % m, 6, H, [H, m],
                   "Pearson7(height=1, center=0, hwhm=%r, shape=%r)" % (H / 2, m),
                   lambda x, m=m: p7_height(x, H / 2, m))

# Split pseudo-Voigt: left FWHM and eta, right FWHM and eta.
for hl, hr, el, er in ((0.30, 0.45, 0.25, 0.70), (0.5, 0.2, 0.9, 0.1)):
    x = np.linspace(-3.0 * hl, 3.0 * hr, 25)
    x = np.sort(np.append(x, 0.0))
    f = "SplitPseudoVoigt(height=1, center=0, hwhm1=%r, hwhm2=%r, shape1=%r, shape2=%r)" % (hl / 2, hr / 2, el, er)
    fy = fityk_values(f, x)
    nf = lambda x: np.where(x < 0, pv_height(x, hl / 2, el), pv_height(x, hr / 2, er))
    assert np.allclose(fy, nf(x), rtol=2e-9, atol=1e-12)
    a = integrate.quad(lambda x: pv_height(x, hl / 2, el), -np.inf, 0)[0] + \
        integrate.quad(lambda x: pv_height(x, hr / 2, er), 0, np.inf)[0]
    lines.append("case split_%g_%g" % (hl, hr))
    put("npr", 11)
    put("shape", [hl, el, hr, er])
    put("delta", x)
    put("value", fy / a)

# Tripled pseudo-Voigt (numpy): weights Wx at Delta + Ds, Wy at Delta - Ds.
Ht, eta, Ds, Wx, Wy = 0.3, 0.4, 0.12, 0.2, 0.15


def pv_area(x, h, eta):
    """Unit-area pseudo-Voigt of FWHM h whose Lorentzian carries the fraction eta of the area."""
    g = np.exp(-LN2 * (x / (h / 2)) ** 2) / (h / 2 * np.sqrt(np.pi / LN2))
    l = 1 / (1 + (x / (h / 2)) ** 2) / (h / 2 * np.pi)
    return (1 - eta) * g + eta * l


x = np.linspace(-3 * Ht, 3 * Ht, 31)
y = Wx * pv_area(x + Ds, Ht, eta) + (1 - Wx - Wy) * pv_area(x, Ht, eta) + Wy * pv_area(x - Ds, Ht, eta)
lines.append("case tripled")
put("npr", 4)
put("shape", [Ht, eta, Ds, Wx, Wy])
put("delta", x)
put("value", y)

# Numerical profile (numpy.interp): two shapes at 20 and 60 degrees on a reduced grid u,
# evaluated for a peak at 35 degrees (weight 0.375 on the second shape).
u = np.linspace(-4.0, 4.0, 41)
s1 = np.exp(-4 * LN2 * u ** 2) * 0.93943727
s2 = 0.63661975 / (1 + 4 * u ** 2)
Hn, xp = 0.25, 35.0
w = (xp - 20.0) / 40.0
x = np.linspace(-4.5 * Hn, 3.9 * Hn, 29)
y = np.interp(x / Hn, u, (1 - w) * s1 + w * s2, left=0.0, right=0.0) / Hn
y[(x / Hn < u[0]) | (x / Hn >= u[-1])] = 0.0
lines.append("case numerical")
put("npr", 8)
put("shape", [Hn, xp])
put("grid", u)
put("angles", [20.0, 60.0])
put("shape1", s1)
put("shape2", s2)
put("delta", x)
put("value", y)


# Axial-divergence profile: fityk's FCJAsymm and a brute-force numpy integration.
def fcj_numpy(tth, tth0, h, eta, sl, dl):
    """Pseudo-Voigt (FWHM h) convoluted with the Finger-Cox-Jephcoat weights, unit area."""
    c0 = np.cos(np.radians(tth0))
    cmin = c0 * np.sqrt(1 + (sl + dl) ** 2)
    cinf = c0 * np.sqrt(1 + (sl - dl) ** 2)
    pmin = np.degrees(np.arccos(min(cmin, 1.0)))
    pinf = np.degrees(np.arccos(min(cinf, 1.0)))
    umax = np.sqrt(tth0 - pmin)
    uu = np.linspace(0.0, umax, 40001)[1:]
    phi = tth0 - uu * uu
    hh = np.sqrt(np.maximum(np.cos(np.radians(phi)) ** 2 / c0 ** 2 - 1, 1e-300))
    W = np.where(phi < pinf, sl + dl - hh, 2 * min(sl, dl))
    wt = W / (hh * np.abs(np.cos(np.radians(phi)))) * 2 * uu
    du = uu[1] - uu[0]
    wt *= du
    wt /= wt.sum()
    out = []
    for t in np.atleast_1d(tth):
        out.append(np.sum(wt * pv_area(t - phi, h, eta)))
    return np.array(out)


for name, tth0, h, eta, sl, dl in (("fcj30", 30.0, 0.2, 0.4, 0.02, 0.015), ("fcj8", 8.0, 0.1, 0.3, 0.04, 0.03)):
    x = np.linspace(tth0 - 8 * h, tth0 + 3 * h, 45)
    fine = np.linspace(tth0 - 40 * h, tth0 + 20 * h, 60001)
    fdef = "FCJAsymm(height=1, center=%r, hwhm=%r, shape=%r, h_l=%r, s_l=%r)" % (tth0, h / 2, eta, dl, sl)
    ff = fityk_values(fdef, x)
    a = integrate.simpson(fityk_values(fdef, fine), x=fine)
    lines.append("case " + name)
    put("npr", 7)
    put("shape", [h, eta, sl, dl, tth0])
    put("delta", x - tth0)
    put("value", ff / a)
    put("numpy", fcj_numpy(x, tth0, h, eta, sl, dl))

# FWHM of the Voigt function with Gaussian and Lorentzian FWHMs HG, HL.
ratios = np.geomspace(0.01, 10.0, 25)
rows = []
for r in ratios:
    hg, hl = 1.0, float(r)
    sig, gam = hg / (2 * np.sqrt(2 * LN2)), hl / 2
    peak = special.voigt_profile(0.0, sig, gam)
    half = optimize.brentq(lambda x: special.voigt_profile(x, sig, gam) - peak / 2, 1e-6, 50.0, xtol=1e-14)
    rows.append((hg, hl, 2 * half))
lines.append("case voigt_fwhm")
for hg, hl, fw in rows:
    put("row", [hg, hl, fw])

with open(OUT, "w") as f:
    f.write("\n".join(lines) + "\n")
print("wrote", OUT, len(lines), "lines")
