#!/usr/bin/python3
"""Fixtures of the plot program's peak fits (plot/tests/data/peak_fit), from an independent
numpy/scipy model and from gfortran:

- cw_model.txt, tof_model.txt: points of the two peak models with every parameter refined,
  the model's value there and its derivative with respect to each parameter by a central
  difference in double precision. The constant-wavelength model is written here from its
  definition: a linear background through the two background points plus, per peak, a
  K-alpha1 and a K-alpha2 pseudo-Voigt of unit area (Gaussian and Lorentzian of the same full
  width, mixed by eta), each counted within 40 widths of its centre, the K-alpha2 peak at 2 asin(lambda2/lambda1 sin theta) with intensity
  ratio R, the width sqrt((U t + V) t + W) + Z / cos theta + shift and eta = Eta0 + X 2theta +
  shift. The time-of-flight model is the background plus back-to-back exponentials convolved
  with a Gaussian of variance sig2 d^4 + sig1 d^2 + sig0 + shift (tof_shapes.omega), d = T /
  dtt1, with the Lorentzian fraction 0.
- cw_fit_*.txt, tof_fit_*.txt: synthetic patterns of two and five peaks with Gaussian noise of
  variance y, the start values, the true values, and scipy.optimize.least_squares' fit of the
  same model (values and standard deviations sqrt(diag((J^T J)^-1) chi2/(m - n))).
- tch_widths.txt: HG and HL of the Thompson-Cox-Hastings combination for a few (H, eta)
  found with scipy.optimize.brentq.
- cw_head.golden, tof_head.golden, irf_head.golden: the listing heads and resolution-file
  lines written by gfortran with the layouts the program uses.

Run with Debian's /usr/bin/python3 from anywhere: tools/gen_peak_fit_fixtures.py
"""
import math
import os
import subprocess

import numpy as np
from scipy import optimize

import gfortran_helpers
import tof_shapes

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "plot", "tests", "data", "peak_fit")
LN2 = math.log(2.0)


def pseudo_voigt(x, x0, h, eta):
    d = x - x0
    g = 2.0 * math.sqrt(LN2 / math.pi) / h * np.exp(-4.0 * LN2 * d * d / (h * h))
    lor = 2.0 / (math.pi * h) / (1.0 + 4.0 * d * d / (h * h))
    return eta * lor + (1.0 - eta) * g


def cw_model(p, x, n_peaks, lambda_ratio, bck_x):
    """p holds R, S_L, D_L, U, V, W, Z, Eta0, X, b1, b2, then per peak 2theta, I, dH, deta."""
    r, u, v, w, z, eta0, xpv, b1, b2 = p[0], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10]
    uu = (x - bck_x[0]) / (bck_x[1] - bck_x[0])
    y = b1 + (b2 - b1) * uu
    for j in range(n_peaks):
        tt, inten, dh, deta = p[11 + 4 * j:15 + 4 * j]
        th = math.radians(tt / 2.0)
        th2 = math.asin(lambda_ratio * math.sin(th))
        tt2 = 2.0 * math.degrees(th2)
        # Each component counts within 40 widths of its centre (the K-alpha2 bound included).
        for theta, pos, frac, closed in ((th, tt, 1.0 / (1.0 + r), False), (th2, tt2, r / (1.0 + r), True)):
            t = math.tan(theta)
            h = math.sqrt((u * t + v) * t + w) + z / math.cos(theta) + dh
            eta = eta0 + xpv * pos + deta
            ratio = np.abs(x - pos) * 2.0 / h
            window = ratio <= 80.0 if closed else ratio < 80.0
            y = y + np.where(window, inten * frac * pseudo_voigt(x, pos, h, eta), 0.0)
    return y


def tof_model(p, x, n_peaks, dtt1, bck_x):
    """p holds alpha, beta, sig2, sig1, sig0, eta, b1, b2, then per peak T, I, ds, da, db, de."""
    al, be, s2, s1, s0, b1, b2 = p[0], p[1], p[2], p[3], p[4], p[6], p[7]
    uu = (x - bck_x[0]) / (bck_x[1] - bck_x[0])
    y = b1 + (b2 - b1) * uu
    for j in range(n_peaks):
        t, inten, ds, da, db, _ = p[8 + 6 * j:14 + 6 * j]
        d = t / dtt1
        var = abs(s2 * d ** 4 + s1 * d * d + s0 + ds)
        y = y + inten * tof_shapes.omega(x - t, al + da, be + db, var)
    return y


def central_differences(model, p, x):
    p = np.asarray(p, dtype=float)
    cols = []
    for k in range(len(p)):
        h = 1e-6 * max(abs(p[k]), 1e-2)
        up, dn = p.copy(), p.copy()
        up[k] += h
        dn[k] -= h
        cols.append((model(up, x) - model(dn, x)) / (2 * h))
    return np.array(cols).T


def write_model_cases(name, kind, cases):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(f"# {kind} model: per case the settings, the parameters and per point x, value and the\n")
        f.write("# central-difference derivative of each parameter; the case line ends with the parameters\n")
        f.write("# whose derivatives are not compared (tools/gen_peak_fit_fixtures.py)\n")
        for c in cases:
            p, x, model = c["p"], c["x"], c["model"]
            y = model(np.asarray(p, float), x)
            der = central_differences(model, p, x)
            skip = ",".join(str(k) for k in c["skip"]) or "-"
            f.write(f"case {c['name']} {c['setting']:.9g} {c['bck_x'][0]:.9g} {c['bck_x'][1]:.9g} {len(p)} {len(x)} "
                    f"{skip}\n")
            f.write(" ".join(f"{v:.9g}" for v in p) + "\n")
            for i in range(len(x)):
                f.write(f"{x[i]:.9g} {y[i]:.12g} " + " ".join(f"{v:.12g}" for v in der[i]) + "\n")


def cw_model_cases():
    bck = (20.0, 40.0)
    lr = 1.5444 / 1.5406
    cases = []
    # Broad peaks with a strong Lorentzian share and a sloping eta, every class non-zero. The
    # model's position derivative leaves out how the width and eta follow 2theta, so the
    # positions are compared only in the case below, where neither does.
    p = [0.5, 0, 0, 0.02, -0.01, 0.015, 0.01, 0.3, 0.004, 120.0, 90.0,
         25.0, 1500.0, 0.02, 0.05, 36.0, 800.0, -0.01, -0.03]
    x = np.concatenate([np.linspace(24.3, 25.9, 33), np.linspace(35.2, 36.9, 27)])
    cases.append(dict(name="doublets", setting=lr, bck_x=bck, p=p, x=x, skip=[12, 16],
                      model=lambda q, xx: cw_model(q, xx, 2, lr, bck)))
    # A width and eta that do not depend on 2theta (U = V = Z = X = 0); Z's derivative is 0
    # by design at Z = 0.
    p = [0.45, 0, 0, 0.0, 0.0, 0.012, 0.0, 0.4, 0.0, 30.0, 60.0, 30.0, 2500.0, 0.01, 0.02]
    x = np.linspace(29.4, 30.8, 36)
    cases.append(dict(name="fixed_width", setting=lr, bck_x=bck, p=p, x=x, skip=[7],
                      model=lambda q, xx: cw_model(q, xx, 1, lr, bck)))
    # A high-angle peak where the K-alpha2 component is well apart, eta near 0.
    p = [0.48, 0, 0, 0.05, -0.02, 0.02, 0.005, 0.02, 0.0005, 50.0, 60.0, 120.0, 400.0, 0.0, 0.0]
    x = np.linspace(118.8, 121.6, 41)
    cases.append(dict(name="high_angle", setting=lr, bck_x=(100.0, 140.0), p=p, x=x, skip=[12],
                      model=lambda q, xx: cw_model(q, xx, 1, lr, (100.0, 140.0))))
    return cases


def tof_model_cases():
    bck = (9000.0, 26000.0)
    dtt1 = 10000.0
    # The position derivative leaves out how the variance follows d, so the positions are
    # compared where the variance is sig0 alone. This model has no Lorentzian part: the eta
    # derivatives are not compared.
    p = [0.08, 0.03, 2.0, 60.0, 25.0, 0.0, 40.0, 55.0,
         12000.0, 3000.0, 5.0, 0.01, 0.002, 0.0, 21000.0, 5000.0, -3.0, -0.01, 0.004, 0.0]
    x = np.concatenate([np.linspace(11900.0, 12150.0, 31), np.linspace(20850.0, 21250.0, 31)])
    q = [0.08, 0.03, 0.0, 0.0, 60.0, 0.0, 40.0, 55.0, 15000.0, 4000.0, 5.0, 0.01, 0.002, 0.0]
    xq = np.linspace(14900.0, 15150.0, 41)
    return [dict(name="two_peaks", setting=dtt1, bck_x=bck, p=p, x=x, skip=[6, 9, 14, 15, 20],
                 model=lambda a, xx: tof_model(a, xx, 2, dtt1, bck)),
            dict(name="constant_variance", setting=dtt1, bck_x=bck, p=q, x=xq, skip=[6, 14],
                 model=lambda a, xx: tof_model(a, xx, 1, dtt1, bck))]


def fit_case(name, kind, model, truth, start, refine, x, setting, bck_x, seed):
    rng = np.random.default_rng(seed)
    truth = np.asarray(truth, float)
    ycalc = model(truth, x)
    y = ycalc + rng.normal(0.0, 1.0, len(x)) * np.sqrt(ycalc)
    sigma2 = ycalc  # the true variance: weights from the noisy counts would bias the background
    free = [k for k in range(len(truth)) if refine[k]]

    def residuals(a):
        p = np.asarray(start, float).copy()
        p[free] = a
        return (y - model(p, x)) / np.sqrt(sigma2)

    fit = optimize.least_squares(residuals, np.asarray(start, float)[free], x_scale="jac",
                                 xtol=1e-12, ftol=1e-12, gtol=1e-12)
    m, n = len(x), len(free)
    chi2 = float(np.sum(fit.fun ** 2)) / (m - n)
    cov = np.linalg.inv(fit.jac.T @ fit.jac)
    sd = np.sqrt(np.diag(cov) * chi2)
    with open(os.path.join(OUT, name), "w") as f:
        f.write(f"# {kind} fit of a synthetic pattern: start, refine flag, true value, scipy value and sd\n")
        f.write("# per parameter, then x, y and the variance per point (tools/gen_peak_fit_fixtures.py)\n")
        f.write(f"fit {kind} {setting:.9g} {bck_x[0]:.9g} {bck_x[1]:.9g} {len(truth)} {m} {chi2:.9g}\n")
        j = 0
        for k in range(len(truth)):
            v, s = (fit.x[j], sd[j]) if refine[k] else (start[k], 0.0)
            j += 1 if refine[k] else 0
            f.write(f"{start[k]:.9g} {refine[k]} {truth[k]:.9g} {v:.9g} {s:.9g}\n")
        for i in range(m):
            f.write(f"{x[i]:.9g} {y[i]:.9g} {sigma2[i]:.9g}\n")


def cw_fits():
    lr = 1.5444 / 1.5406
    bck = (20.0, 50.0)
    glob = [0.5, 0, 0, 0.01, -0.008, 0.012, 0.0, 0.35, 0.0, 200.0, 150.0]
    gref = [0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1]
    for n, name, seed in ((2, "cw_fit_2.txt", 11), (5, "cw_fit_5.txt", 12)):
        positions = np.linspace(24.0, 46.0, n)
        truth, start, refine = list(glob), list(glob), list(gref)
        if n == 5:
            refine[3] = 1  # U as well
        start[5] *= 1.25
        start[7] = 0.25
        for j, pos in enumerate(positions):
            inten = 900.0 + 350.0 * j
            truth += [pos, inten, 0.0, 0.0]
            start += [pos + 0.02, inten * 0.85, 0.0, 0.0]
            refine += [1, 1, 0, 0]
        x = np.arange(20.01, 49.995, 0.02)
        fit_case(name, "cw", lambda q, xx: cw_model(q, xx, n, lr, bck), truth, start, refine, x, lr, bck, seed)


def tof_fits():
    dtt1 = 10000.0
    bck = (9000.0, 26000.0)
    glob = [0.09, 0.03, 0.0, 60.0, 20.0, 0.0, 60.0, 45.0]
    gref = [0, 0, 0, 1, 0, 0, 1, 1]
    for n, name, seed in ((2, "tof_fit_2.txt", 21), (5, "tof_fit_5.txt", 22)):
        positions = np.linspace(10500.0, 24500.0, n)
        truth, start, refine = list(glob), list(glob), list(gref)
        if n == 5:
            refine[0] = 1  # alpha as well
            start[0] = 0.07
        start[3] = 45.0
        for j, pos in enumerate(positions):
            inten = 20000.0 + 8000.0 * j
            truth += [pos, inten, 0.0, 0.0, 0.0, 0.0]
            start += [pos + 4.0, inten * 0.8, 0.0, 0.0, 0.0, 0.0]
            refine += [1, 1, 0, 0, 0, 0]
        x = np.arange(9002.0, 25999.0, 4.0)
        fit_case(name, "tof", lambda q, xx: tof_model(q, xx, n, dtt1, bck), truth, start, refine, x, dtt1, bck,
                 seed)


def tch_widths():
    def widths(h, eta):
        q = optimize.brentq(lambda q: eta - ((0.11116 * q - 0.47719) * q + 1.36603) * q, 0.0, 1.0, xtol=1e-14)
        hl = q * h
        def fwhm(hg):
            return h - (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
                        + 0.07842 * hg * hl ** 4 + hl ** 5) ** 0.2
        return optimize.brentq(fwhm, 0.0, h, xtol=1e-14), hl
    with open(os.path.join(OUT, "tch_widths.txt"), "w") as f:
        f.write("# H, eta, HG, HL by scipy.optimize.brentq (tools/gen_peak_fit_fixtures.py)\n")
        for h, eta in ((0.1, 0.5), (0.1, 0.000002), (0.25, 0.05), (0.08, 0.999), (1.3, 0.73)):
            hg, hl = widths(h, eta)
            f.write(f"{h:.9g} {eta:.9g} {hg:.9g} {hl:.9g}\n")


HEADS = r"""
program heads
  implicit none
  character(len=180) :: title
  real :: pv(30), bx(2), peaks(6, 3)
  integer :: code(30), pcode(6, 3), j, i
  title = "Synthetic pattern for the heads"
  bx = (/ 20.0, 40.0 /)
  pv(1:11) = (/ 0.5, 0.0, 0.0, 0.01, -0.02, 0.03, 0.0, 0.3, 0.001, 100.5, 120.25 /)
  code(1:11) = (/ 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1 /)
  peaks(1:4, 1) = (/ 25.123456, 1234.56, 0.0, 0.0 /)
  peaks(1:4, 2) = (/ 31.5, 98765.4321, 0.01, -0.02 /)
  peaks(1:4, 3) = (/ 123456789.0, 5.0, 0.0, 0.0 /)
  pcode(1:4, 1) = (/ 1, 1, 0, 0 /)
  pcode(1:4, 2) = (/ 1, 1, 1, 1 /)
  pcode(1:4, 3) = (/ 0, 1, 0, 0 /)
  open(7, file="cw_head.golden", status="replace")
  write(7, "(a)") " "
  write(7, "(a)") " "
  write(7, "(a)") "            ------------------------------------ "
  write(7, "(a)") "                  --- PROGRAM: PELVORA ---"
  write(7, "(a)") "                 (version 4.0 April - 2009) "
  write(7, "(a)") "            ------------------------------------ "
  write(7, "(/,a,a)") " => TITLE: ", title
  write(7, "(/,a)") " => 2Theta range, peaks and cycles read "
  write(7, "(a,1x,f12.6)") " => 2Theta(init)    :", bx(1)
  write(7, "(a,1x,f12.6)") " => 2Theta(fin )    :", bx(2)
  write(7, "(a,1x,i5)") " => Number of peaks :", 3
  write(7, "(a,1x,i5)") " => Number of background points :", 2
  write(7, "(a,1x,i5)") " => Number of cycles:", 30
  write(7, "(a,2f14.6)") " => Wave (A)               :", 1.5406, 1.5444
  write(7, "(/,a)") " => Global parameters                 Flag"
  write(7, "(a,f14.6,i3)") " => Kalph2/Kalph1 ratio    :", pv(1), code(1)
  write(7, "(a,f14.6,i3)") " => Asymmetry parameter S_L:", pv(2), code(2)
  write(7, "(a,f14.6,i3)") " => Asymmetry parameter D_L:", pv(3), code(3)
  write(7, "(/,a)") "      Profile Parameters for Pseudo-Voigt"
  write(7, "(a)") "        pV(x) = ETA* L(x) + (1-ETA)* G(x)"
  write(7, "(a)") "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT"
  write(7, "(a,/)") "    ETA  = Eta0 + X * 2T "
  write(7, "(a,f14.6,i3)") " => Parameter  U           :", pv(4), code(4)
  write(7, "(a,f14.6,i3)") " => Parameter  V           :", pv(5), code(5)
  write(7, "(a,f14.6,i3)") " => Parameter  W           :", pv(6), code(6)
  write(7, "(a,f14.6,i3)") " => Parameter  Z           :", pv(7), code(7)
  write(7, "(a,f14.6,i3)") " => Parameter Eta0         :", pv(8), code(8)
  write(7, "(a,f14.6,i3)") " => Parameter  X           :", pv(9), code(9)
  write(7, "(/,a)") " => Background parameters"
  write(7, "(a)") "      Scatt. Variable     Background  Flag"
  do i = 1, 2
    write(7, "(2f18.4,i4)") bx(i), pv(9 + i), code(9 + i)
  end do
  write(7, "(/,a,/)") "      Position      Intensity      D-Gamma         D-Eta          Flags"
  do j = 1, 3
    write(7, "(f14.6,f14.2,2f14.6,5x,4i3)") peaks(1:4, j), pcode(1:4, j)
  end do
  write(7, "(/,a,i4,/)") " => Total number of refined parameters: ", 14
  close(7)

  bx = (/ 10000.0, 25000.5 /)
  pv(1:8) = (/ 0.1, 0.03, 0.0, 60.0, 20.0, 0.0, 50.0, 55.5 /)
  code(1:8) = (/ 1, 0, 0, 1, 1, 0, 1, 1 /)
  peaks(:, 1) = (/ 12000.123, 5000.5, 0.1, 0.2, 0.3, 0.4 /)
  peaks(:, 2) = (/ 20000.5, 123.0, -1.5, 0.0, 0.0, 0.0 /)
  pcode(:, 1) = (/ 1, 1, 0, 0, 0, 0 /)
  pcode(:, 2) = (/ 1, 1, 1, 1, 1, 1 /)
  open(7, file="tof_head.golden", status="replace")
  write(7, "(a)") " "
  write(7, "(a)") "            ------------------------------------ "
  write(7, "(a)") "                  --- PROGRAM: TOF-PELVORA ---"
  write(7, "(a)") "                 (version 4.0 April - 2009) "
  write(7, "(a)") "            ------------------------------------ "
  write(7, "(/,a,a)") " => TITLE: ", title
  write(7, "(/,a)") " => TOF range, peaks and cycles read "
  write(7, "(a,f14.3)") " => TOF(init)       : ", bx(1)
  write(7, "(a,f14.3)") " => TOF(fin )       : ", bx(2)
  write(7, "(a,i5)") " => Number of peaks : ", 2
  write(7, "(a,i5)") " => Number of background points : ", 2
  write(7, "(a,i5)") " => Number of cycles: ", 12
  write(7, "(/,a)") " => Global parameters          Flag"
  write(7, "(a,f14.6,i3)") " => Global-Alpha", pv(1), code(1)
  write(7, "(a,f14.6,i3)") " => Global-Beta ", pv(2), code(2)
  write(7, "(a,f14.6,i3)") " => Sig-2       ", pv(3), code(3)
  write(7, "(a,f14.6,i3)") " => Sig-1       ", pv(4), code(4)
  write(7, "(a,f14.6,i3)") " => Sig-0       ", pv(5), code(5)
  write(7, "(a,f14.6,i3)") " => Global-Eta  ", pv(6), code(6)
  write(7, "(/,a)") " => Background parameters"
  write(7, "(a)") "      Scatt. Variable     Background  Flag"
  do i = 1, 2
    write(7, "(2f18.4,i4)") bx(i), pv(6 + i), code(6 + i)
  end do
  write(7, "(/,a,/)") &
    "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags"
  do j = 1, 2
    write(7, "(f14.6,f14.2,4f14.6,5x,6i2)") peaks(:, j), pcode(:, j)
  end do
  write(7, "(/,a,i4,/)") " => Total number of refined parameters: ", 13
  close(7)

  open(7, file="irf_head.golden", status="replace")
  write(7, "(a)") "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L"
  write(7, "(5x,i3,a)") 2, "    <<<< Include nomber of points in the following list"
  write(7, "(1x,f12.6,1x,2a,2f12.6)") 25.5, "    ******", "    ******", 0.012, 0.0034
  close(7)
end program heads
"""


def goldens():
    with gfortran_helpers.built_program(HEADS, "peak_fit_heads") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_model_cases("cw_model.txt", "constant-wavelength", cw_model_cases())
    write_model_cases("tof_model.txt", "time-of-flight", tof_model_cases())
    cw_fits()
    tof_fits()
    tch_widths()
    goldens()


if __name__ == "__main__":
    main()
