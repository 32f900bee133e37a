#!/usr/bin/python3
"""Writes the fixture of the microstructure-file tests: reflections of a 2theta pattern with
their observed and instrumental breadths and the phase's size and strain parameters, and what
each line of the file must hold, computed here by an independent numpy transcription of the
method: the Thompson-Cox-Hastings total width and mixing, the De Keijser integral breadth,
Scherrer sizes and maximum strains. The integral breadth of each pseudo-Voigt (observed,
TCH, size and strain parts) is the area under the peak over its height, integrated with
scipy.integrate.quad, not the closed form H/(2b) the program uses.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_mic_fixtures.py

Output: refinement/tests/data/mic_cases.txt.
"""
import math
import os

import numpy as np
from scipy import integrate

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "mic_cases.txt")

LAMBDA = 1.54056


def tch(hg, hl):
    """Total FWHM and mixing of the pseudo-Voigt of Gaussian and Lorentzian FWHMs."""
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1e-6)
    return h, eta


def breadth(h, eta):
    """Integral breadth (area / height) of the pseudo-Voigt of FWHM h and mixing eta."""
    if h <= 0:
        return 0.0
    # Unit-area Gaussian and Lorentzian of FWHM h, mixed by eta.
    ln2 = math.log(2.0)
    g = lambda x: 2.0 * math.sqrt(ln2 / math.pi) / h * math.exp(-4.0 * ln2 * (x / h) ** 2)
    l = lambda x: 2.0 / (math.pi * h) / (1.0 + 4.0 * (x / h) ** 2)
    f = lambda x: eta * l(x) + (1.0 - eta) * g(x)
    area = integrate.quad(f, -np.inf, np.inf, epsabs=1e-13, epsrel=1e-12)[0]
    return area / f(0.0)


def line(tth, d, hgo, hlo, ggi, cci, U, X, Y, IG):
    """What the file holds for one reflection (no anisotropic models: DST^2 = F = 0)."""
    H, eta = tch(hgo, hlo)
    hgi, hli = math.sqrt(ggi), cci
    hg2, hl = hgo * hgo - hgi * hgi, hlo - hli
    out = dict(s=1.0 / d, HGo=hgo, HGi=hgi, HLo=hlo, HLi=hli, HG2=hg2, HL=hl, H=H, eta=eta)
    if hg2 < 0 or hl < 0:
        out["limited"] = 1
        return out
    out["limited"] = 0
    th = math.radians(tth / 2.0)
    c, t = math.cos(th), math.tan(th)
    hgz, hlz = math.sqrt(abs(IG)) / c, Y / c
    hls, hgs = X * t, t * math.sqrt(abs(U))
    q = math.cos(th) / LAMBDA
    f = math.pi / 180.0
    bl = hl * (math.pi / 2.0) * f * q
    g = 0.5 * math.sqrt(math.pi / math.log(2.0)) * f
    bg = math.sqrt(abs((g * hgo) ** 2 - (g * hgi) ** 2)) * q
    if bg > 1e-8:
        k = abs(bl / (math.sqrt(math.pi) * bg))
        beta = bg / (0.5 * math.sqrt(math.pi * k * k + 4.0) - 0.5 * math.sqrt(math.pi) * k
                     - 0.234 * k * math.exp(-2.176 * k))
    else:
        beta = bl
    ht, et = tch(math.sqrt(abs(hg2)), hl)
    bz = breadth(*tch(hgz, hlz)) * f * q if abs(hgz) + abs(hlz) >= 1e-6 else 0.0
    bs = breadth(*tch(hgs, hls)) * f * q if abs(hgs) + abs(hls) >= 1e-6 else 0.0
    out.update(betaG=bg, betaL=bl, beta=beta, betaVo=breadth(H, eta) * f * q,
               beta_tch=breadth(ht, et) * f * q,
               size=1.0 / bz if bz >= 1e-5 else 99999.0,
               strain=0.5 * bs * d * 1e4 if bs >= 1e-5 else 0.0)
    return out


def main():
    U, X, Y, IG = 0.004, 0.02, 0.03, 0.001
    cases = [
        # name, 2theta, d, HGo, HLo, GGI, CCI, and the phase's U X Y IG
        ("low", 22.5, 3.9487, 0.118, 0.061, 0.0081, 0.012, U, X, Y, IG),
        ("mid", 47.3, 1.9203, 0.142, 0.083, 0.0110, 0.018, U, X, Y, IG),
        ("high", 101.8, 0.9930, 0.251, 0.190, 0.0290, 0.041, U, X, Y, IG),
        ("gauss_limited", 35.0, 2.5616, 0.080, 0.070, 0.0081, 0.012, U, X, Y, IG),
        ("lorentz_limited", 60.0, 1.5406, 0.150, 0.010, 0.0100, 0.020, U, X, Y, IG),
        ("no_size", 75.2, 1.2626, 0.190, 0.120, 0.0200, 0.030, U, X, 0.0, 0.0),
        ("no_broadening", 55.0, 1.6692, 0.140, 0.060, 0.0150, 0.020, 0.0, 0.0, 0.0, 0.0),
    ]
    keys = ["s", "HGo", "HGi", "HLo", "HLi", "HG2", "HL", "H", "eta", "limited", "betaG", "betaL", "beta",
            "betaVo", "beta_tch", "size", "strain"]
    sizes, strains = [], []
    with open(OUT, "w") as fh:
        fh.write("# Microstructure-file cases from tools/gen_mic_fixtures.py (lambda %.5f).\n" % LAMBDA)
        fh.write("# case name 2theta d HGo HLo GGI CCI U X Y IG; want then the values of: %s\n" % " ".join(keys))
        for c in cases:
            r = line(*c[1:])
            fh.write("case %s %s\n" % (c[0], " ".join("%.9g" % v for v in c[1:])))
            fh.write("want %s\n" % " ".join("%.9g" % r.get(k, 0.0) for k in keys))
            if not r["limited"]:
                if r["size"] != 99999.0:
                    sizes.append(r["size"])
                if r["strain"] != 0.0:
                    strains.append(r["strain"])
        a, e = np.array(sizes), np.array(strains)
        fh.write("average %d %.9g %.9g %d %.9g %.9g\n" % (len(a), a.mean(), a.std(), len(e), e.mean(), e.std()))


if __name__ == "__main__":
    main()
