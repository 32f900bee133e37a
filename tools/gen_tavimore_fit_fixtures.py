#!/usr/bin/python3
"""Reference values of the classic plot program's constant-wavelength peak fit.

Writes classic_plot/tests/data/fitting/:
  pv_single.dat            a synthetic pattern, lines "2theta counts sigma": one pseudo-Voigt of
                           area 1000 at 30 degrees, FWHM 0.3, eta 0.4, on a flat background of
                           50, 28..32 in steps of 0.02, with Gaussian noise of sigma sqrt(y)
                           (numpy RandomState(151)); sigma = sqrt(counts).
  pv_single_reference.txt  the weighted least-squares answer on that file, from two programs:
                           scipy.optimize.least_squares (trust region, tight tolerances) on the
                           model "straight background through its values at 28 and 32 plus
                           area x ((1 - eta) G + eta L)" with unit-area G and L of one common
                           FWHM; and fityk's cfityk (Linear + PseudoVoigt, Levenberg-Marquardt),
                           converted to the same parameters (area, FWHM = 2 hwhm, eta the
                           area fraction of its height-mixing shape, background values at 28
                           and 32).
  pv_single_sigmas.txt     scipy's standard deviations of the same parameters, the square roots
                           of the diagonal of (J^T W J)^-1 at the answer (unscaled by chi-square).
  tch_split.txt            the Thompson-Cox-Hastings split of H = 0.3, eta = 0.4 by
                           scipy.optimize.brentq: q = HL / H on [0, 1], then HG on [0, H].

Run: /usr/bin/python3 tools/gen_tavimore_fit_fixtures.py (needs numpy, scipy and the Debian
package fityk; cfityk runs with QT_QPA_PLATFORM=offscreen).
"""
import os
import subprocess
import tempfile

import numpy as np
from scipy.optimize import brentq, least_squares

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "classic_plot", "tests", "data", "fitting")


def pv(x, pos, area, h, eta):
    dx = x - pos
    g = 2.0 * np.sqrt(np.log(2.0) / np.pi) / h * np.exp(-4.0 * np.log(2.0) * dx * dx / (h * h))
    l = 2.0 / (np.pi * h) / (1.0 + 4.0 * dx * dx / (h * h))
    return area * ((1.0 - eta) * g + eta * l)


def pattern():
    x = np.round(np.arange(28.0, 32.0 + 1e-9, 0.02), 2)
    y = 50.0 + pv(x, 30.0, 1000.0, 0.3, 0.4)
    rs = np.random.RandomState(151)
    y = y + np.sqrt(y) * rs.standard_normal(len(x))
    lines = ["%.2f %.3f %.4f" % (a, b, np.sqrt(b)) for a, b in zip(x, y)]
    # The values as written are the data of both references.
    data = np.array([[float(v) for v in l.split()] for l in lines])
    return lines, data


def model(p, x):
    b1, b2, pos, area, h, eta = p
    return b1 + (b2 - b1) * (x - 28.0) / 4.0 + pv(x, pos, area, h, eta)


def scipy_fit(data):
    x, y, s = data.T
    r = least_squares(lambda p: (y - model(p, x)) / s, [45.0, 45.0, 30.02, 900.0, 0.28, 0.5],
                      xtol=1e-15, ftol=1e-15, gtol=1e-15)
    sig = np.sqrt(np.diag(np.linalg.inv(r.jac.T @ r.jac)))
    return r.x, float(np.sum(r.fun ** 2) / (len(x) - 6)), sig


def fityk_fit(path):
    script = "\n".join([
        "set numeric_format='%.10g'",
        "@0 < %s:1:2:3:" % path,
        "%bg = Linear(~45, ~0)",
        "%pk = PseudoVoigt(~1700, ~30.02, ~0.14, ~0.5)",
        "F = %bg + %pk",
        "fit",
        "fit",
        "print %pk.center, %pk.Area, %pk.hwhm, %pk.shape, %bg.a0, %bg.a1",
    ]) + "\n"
    with tempfile.TemporaryDirectory() as d:
        fs = os.path.join(d, "fit.fit")
        with open(fs, "w") as f:
            f.write(script)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        out = subprocess.run(["cfityk", "-q", fs], capture_output=True, text=True, env=env, cwd=d).stdout
    vals = None
    for line in out.splitlines():
        parts = line.replace(",", " ").split()
        try:
            v = [float(t) for t in parts]
        except ValueError:
            continue
        if len(v) == 6:
            vals = v
    pos, area, hwhm, shape, a0, a1 = vals
    # fityk's shape mixes unit-height curves; as a fraction of the area it becomes
    # shape pi / (shape pi + (1 - shape) sqrt(pi / ln 2)).
    l_area, g_area = np.pi, np.sqrt(np.pi / np.log(2.0))
    eta = shape * l_area / (shape * l_area + (1.0 - shape) * g_area)
    return [a0 + a1 * 28.0, a0 + a1 * 32.0, pos, area, 2.0 * hwhm, eta]


def main():
    os.makedirs(OUT, exist_ok=True)
    lines, data = pattern()
    path = os.path.join(OUT, "pv_single.dat")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    p, chi2, sig = scipy_fit(data)
    q = fityk_fit(path)
    names = ["background_28", "background_32", "position", "area", "fwhm", "eta"]
    with open(os.path.join(OUT, "pv_single_reference.txt"), "w") as f:
        f.write("# name scipy fityk\n")
        for n, a, b in zip(names, p, q):
            f.write("%s %.8g %.8g\n" % (n, a, b))
        f.write("reduced_chi2 %.8g %.8g\n" % (chi2, chi2))
    with open(os.path.join(OUT, "pv_single_sigmas.txt"), "w") as f:
        f.write("# name sigma\n")
        for n, v in zip(names, sig):
            f.write("%s %.6g\n" % (n, v))
    h, eta = 0.3, 0.4
    qq = brentq(lambda t: eta - t * (1.36603 - 0.47719 * t + 0.11116 * t * t), 0.0, 1.0, xtol=1e-12)
    hl = qq * h
    hg = brentq(lambda g: h - (g**5 + 2.69269 * g**4 * hl + 2.42843 * g**3 * hl**2 + 4.47163 * g**2 * hl**3
                               + 0.07842 * g * hl**4 + hl**5) ** 0.2, 0.0, h, xtol=1e-12)
    with open(os.path.join(OUT, "tch_split.txt"), "w") as f:
        f.write("# H eta q HL HG\n%.8g %.8g %.8g %.8g %.8g\n" % (h, eta, qq, hl, hg))


if __name__ == "__main__":
    main()
