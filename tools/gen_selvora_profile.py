#!/usr/bin/python3
"""Reference profiles of the calculator's pattern accumulation (pattern_calculator/tests/data/
selvora_profiles.txt), from a transcription in numpy (double precision) written here apart
from the C++ code:

  2theta = 2 asin(s lambda); HG^2 = (lambda k / Gs)^2 / cos^2 + W + (U tan + V) tan and
  HL = lambda k / (Ls cos) + X tan (k degrees per radian); H and eta of Thompson, Cox and
  Hastings (J. Appl. Cryst. 20 (1987) 79); the pseudo-Voigt of unit area
  (1 - eta) G + eta L with G = 2 sqrt(ln 2 / pi) / H exp(-4 ln 2 x^2 / H^2) and
  L = 2 / (pi H) / (1 + 4 x^2 / H^2); the intensity m V* |F|^2 / (2 cos sin^2); each peak
  evaluated on the points of its window [2theta - f H, 2theta + f H], f = 25, 45, 60, 90 by
  nint(10 eta), the window's ends clamped onto the first and last point (numpy.searchsorted
  finds the points).

The cases: neutrons with the default resolution on 10 to 60 degrees, with reflections below
the range and beyond it (their tails land on the end points); X-rays whose widths come from
the sizes alone; a nearly Lorentzian job.

Lines: case NAME / job lambda U V W X Ls Gs thmin step thmax rec_volume / refl mult s |F| /
y POINT VALUE (every point, 1-based) / end.
Run: /usr/bin/python3 tools/gen_selvora_profile.py   (numpy)
"""
import math
import os

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data", "selvora_profiles.txt")
K = 57.29577951308232


def f32(x):
    return float(np.float32(x))


def profile(job, refl):
    lam, u, v, w, x_, ls, gs, thmin, step, thmax, vrec = job
    n = int(np.float32(np.float32(thmax - thmin) / np.float32(step)) + np.float32(1.02))
    xs = np.array([f32(f32(thmin) + f32(i * f32(step))) for i in range(n)])
    y = np.zeros(n)
    for m, s, f in refl:
        sin_t = s * lam
        cos_t = math.sqrt(abs(1 - sin_t * sin_t))
        tan_t = sin_t / cos_t
        tth = 2 * math.degrees(math.asin(min(sin_t, 1.0)))
        hg = math.sqrt((lam * K / gs) ** 2 / cos_t ** 2 + w + (u * tan_t + v) * tan_t)
        hl = lam * K / ls / cos_t + x_ * tan_t
        h = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
             + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
        q = hl / h
        eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)
        nn = int(math.floor(10 * eta + 0.5))
        fac = 25 if nn <= 2 else 45 if nn <= 5 else 60 if nn <= 7 else 90
        lo, hi = tth - fac * h, tth + fac * h
        # The point i (0-based) with x[i-1] < value <= x[i], clamped onto the grid.
        j1 = min(max(int(np.searchsorted(xs, lo, side="left")) - 1, 0), n - 1)
        j2 = min(max(int(np.searchsorted(xs, hi, side="left")) - 1, 0), n - 1)
        if hi >= xs[-1]:
            j2 = n - 1
        if lo <= xs[0]:
            j1 = 0
        inten = m * vrec * f * f * 0.5 / (cos_t * sin_t * sin_t)
        d = xs[j1:j2 + 1] - tth
        g = 2 * math.sqrt(math.log(2) / math.pi) / h * np.exp(-4 * math.log(2) * d * d / (h * h))
        l = 2 / (math.pi * h) / (1 + 4 * d * d / (h * h))
        y[j1:j2 + 1] += inten * ((1 - eta) * g + eta * l)
    return y


def cubic_reflections(a, lam, thmax, stride=1):
    """(mult, s, |F|) of a cubic cell up to 2theta thmax + 10, with made-up moduli."""
    smax = math.sin(math.radians(min((thmax + 10) / 2, 90))) / lam
    out = {}
    m = int(2 * smax * a) + 1
    for h in range(0, m + 1):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                n2 = h * h + k * k + l * l
                s = math.sqrt(n2) / (2 * a)
                if n2 == 0 or s > smax:
                    continue
                out.setdefault(n2, [0, s])[0] += 1
    refl = []
    for i, n2 in enumerate(sorted(out)[::stride]):
        mult, s = out[n2]
        refl.append((6 * mult, f32(s), f32(40.0 / (1 + 0.3 * i) + 3 * (i % 3))))
    return refl


def main():
    cases = [
        ("neutrons_default", (1.56, 0.02, -0.02, 0.12, 0.0015, 4900.0, 4900.0, 10.0, 0.05, 60.0, 0.0168),
         cubic_reflections(3.9, 1.56, 60.0)),
        ("xrays_sizes_only", (1.54, 0.0, 0.0, 0.0, 0.0, 500.0, 800.0, 20.0, 0.02, 80.0, 0.0168),
         cubic_reflections(4.1, 1.54, 80.0)),
        ("nearly_lorentzian", (1.2, 0.0, 0.0, 0.001, 0.35, 300.0, 20000.0, 5.0, 0.1, 100.0, 0.011),
         cubic_reflections(5.3, 1.2, 100.0, stride=2)),
    ]
    lines = ["# Reference profiles from numpy, written by tools/gen_selvora_profile.py", ""]
    for name, job, refl in cases:
        job = tuple(f32(v) for v in job)
        lines.append("case %s" % name)
        lines.append("job %s" % " ".join("%.9g" % v for v in job))
        for m, s, f in refl:
            lines.append("refl %d %.9g %.9g" % (m, s, f))
        for i, v in enumerate(profile(job, refl), start=1):
            lines.append("y %d %.10g" % (i, v))
        lines += ["end", ""]
    with open(OUT, "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
