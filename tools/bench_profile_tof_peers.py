#!/usr/bin/python3
"""Times a peer of the time-of-flight profile pass beside bench/engine_profile_tof_bench,
alternating the two in one run: numpy and scipy (single thread) computing on the benchmark's
case (2,920 points of constant dt/t from 7,200 to 30,000 us, the PbSO4-sized reflections,
profile 9 with the Lorentzian part on, 36 parameters) the back-to-back exponentials convoluted
with the pseudo-Voigt at every point of each reflection's window (scipy.special.erfcx for the
Gaussian part, the complex exp1 for the Lorentzian part), their derivatives by position,
alpha, beta, variance and Lorentzian width, the Jacobian from the class factors times the
stored entries, and J^T W J and J^T W r.

Usage: /usr/bin/python3 tools/bench_profile_tof_peers.py BUILD/bench/engine_profile_tof_bench [ROUNDS]
"""
import os
import re
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402
from scipy.special import erfcx, exp1  # noqa: E402

SQPI = np.sqrt(np.pi)


def case():
    A, B, C, dtt1 = 1 / 8.48 ** 2, 1 / 5.40 ** 2, 1 / 6.96 ** 2, 7500.0
    t0, t1 = 7200.0, 30000.0
    d = []
    for h in range(10):
        for k in range(7):
            for l in range(9):
                if h + k + l == 0 or (h == 0 and (k + l) % 2) or (k == 0 and h % 2) or (l == 0 and (h + k) % 2):
                    continue
                dd = 1 / np.sqrt(A * h * h + B * k * k + C * l * l)
                if t0 + 100 < dd * dtt1 < t1 - 300:
                    d.append(dd)
    d = np.sort(np.array(d))
    x = t0 * (t1 / t0) ** (np.arange(2920) / 2919.0)
    T = 3.0 + dtt1 * d - 1.5 * d * d
    sig2 = 4.0 + (90.0 + 1.0 * d * d) * d * d
    gam = 0.2 + 5.0 * d + 0.5 * d * d
    alpha = 0.05 + 0.3 / d
    beta = 0.03 + 0.01 / d ** 4
    return x, T, sig2, gam, alpha, beta


def tch(hg, hl):
    P = hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 + \
        0.07842 * hg * hl ** 4 + hl ** 5
    H = P ** 0.2
    q = hl / H
    return H, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def pairs(x, T, H, alpha, beta):
    lo = T - 8 * (H + 1.3862944 / alpha)
    hi = T + 8 * (H + 1.3862944 / beta)
    i0 = np.searchsorted(x, lo)
    i1 = np.searchsorted(x, hi)
    ii = np.concatenate([np.arange(a, b) for a, b in zip(i0, i1)])
    kk = np.concatenate([np.full(b - a, k) for k, (a, b) in enumerate(zip(i0, i1))])
    return ii, kk


@np.errstate(all="ignore")
def profile_pass(x, T, sig2, gam, alpha, beta, D, y, w, ii, kk):
    H, eta = tch(2.35482 * np.sqrt(sig2), gam)
    dl = x[ii] - T[kk]
    a, b, h, e = alpha[kk], beta[kk], H[kk], eta[kk]
    s2 = 0.18033688 * h * h
    s = np.sqrt(2 * s2)
    N = a * b / (2 * (a + b))
    u = a / 2 * (a * s2 + 2 * dl)
    v = b / 2 * (b * s2 - 2 * dl)
    yy = (a * s2 + dl) / s
    zz = (b * s2 - dl) / s
    ey = np.exp(u - yy * yy)
    ez = np.exp(v - zz * zz)
    cy, cz = erfcx(yy), erfcx(zz)
    G = N * (ey * cy + ez * cz)
    # slopes of the Gaussian part (erfcx' = 2 y erfcx - 2/sqrt(pi))
    dy, dz = 2 * yy * cy - 2 / SQPI, 2 * zz * cz - 2 / SQPI
    g_dt = N * (ey * (a * cy + (dy - 2 * yy * cy) / s) + ez * (-b * cz - (dz - 2 * zz * cz) / s))
    g_a = G * (1 / a - 1 / (a + b)) + N * ey * ((a * s2 + dl) * cy + s2 / s * (dy - 2 * yy * cy))
    g_b = G * (1 / b - 1 / (a + b)) + N * ez * ((b * s2 - dl) * cz + s2 / s * (dz - 2 * zz * cz))
    g_s = N * (ey * (a * a / 2 * cy + (dy - 2 * yy * cy) * (a / s - (a * s2 + dl) / (s * 2 * s2)))
               + ez * (b * b / 2 * cz + (dz - 2 * zz * cz) * (b / s - (b * s2 - dl) / (s * 2 * s2))))
    p = -a * dl + 0.5j * a * h
    q = b * dl + 0.5j * b * h
    fp, fq = np.exp(p) * exp1(p), np.exp(q) * exp1(q)
    L = -2 * N / np.pi * (fp.imag + fq.imag)
    dfp, dfq = fp - 1 / p, fq - 1 / q
    l_dt = -2 * N / np.pi * (-a * dfp + b * dfq).imag
    l_a = L * (1 / a - 1 / (a + b)) - 2 * N / np.pi * (dfp * (-dl + 0.5j * h)).imag
    l_b = L * (1 / b - 1 / (a + b)) - 2 * N / np.pi * (dfq * (dl + 0.5j * h)).imag
    l_h = -2 * N / np.pi * (dfp * 0.5j * a + dfq * 0.5j * b).imag
    om = (1 - e) * G + e * L
    inv = 1 / np.maximum(om, 1e-30)
    r_dt = ((1 - e) * g_dt + e * l_dt) * inv
    r_a = ((1 - e) * g_a + e * l_a) * inv
    r_b = ((1 - e) * g_b + e * l_b) * inv
    r_h = ((1 - e) * g_s * 0.36067376 * h + e * l_h) * inv
    r_e = (L - G) * inv
    c = 100.0 * om
    yc = np.bincount(ii, weights=c, minlength=len(x))
    # the Jacobian: intensity, position, alpha, beta, widths, mixing
    rows = (D[0][kk] + (r_dt[:, None] * D[1][kk]) + (r_a[:, None] * D[2][kk]) + (r_b[:, None] * D[3][kk]) +
            ((r_h + r_e)[:, None] * D[4][kk])) * c[:, None]
    J = np.zeros((len(x), D[0].shape[1]))
    np.add.at(J, ii, rows)
    Jw = J * w[:, None]
    return Jw.T @ J, Jw.T @ (y - yc)


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    x, T, sig2, gam, alpha, beta = case()
    H, _ = tch(2.35482 * np.sqrt(sig2), gam)
    ii, kk = pairs(x, T, H, alpha, beta)
    rng = np.random.default_rng(1)
    D = [rng.normal(size=(len(T), 36)) for _ in range(5)]
    y = 250 + 50 * np.sin(0.37 * np.arange(len(x)))
    w = 1 / y
    print("reflections %d, point-reflection pairs %d" % (len(T), len(ii)))
    for r in range(rounds):
        out = subprocess.run([bench, "--benchmark_filter=BM_tof_profile_pass", "--benchmark_min_time=1"],
                             capture_output=True, text=True).stdout
        m = re.search(r"BM_tof_profile_pass\s+([\d.]+) ms\s+([\d.]+) ms", out)
        best = 1e9
        for _ in range(10):
            t0 = time.process_time()
            profile_pass(x, T, sig2, gam, alpha, beta, D, y, w, ii, kk)
            best = min(best, time.process_time() - t0)
        print("round %d: engine %s ms (CPU), numpy/scipy peer %.2f ms (CPU, best of 10)" %
              (r + 1, m.group(2) if m else "?", best * 1e3))


if __name__ == "__main__":
    main()
