#!/usr/bin/python3
"""Times a peer of the constant-wavelength profile pass beside bench/engine_profile_cw_bench,
alternating the two in one run: numpy (single thread, float32) computing on the benchmark's
case (2,901 points, 178 reflections, 37 parameters) the Thompson-Cox-Hastings pseudo-Voigt of
every reflection at every point of its window, the class factors of the width, position and
shape derivatives, the Jacobian as the sum over classes of (factor x profile) @ (stored
entries), and J^T W J and J^T W r. The peer leaves out the axial-divergence convolution (no
numpy routine has it), so it does less work than the engine below AsyLim.

Usage: /usr/bin/python3 tools/bench_profile_cw_peers.py BUILD/bench/engine_profile_cw_bench [ROUNDS]
"""
import os
import re
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402

f32 = np.float32


def case():
    A, B, C, lam = 1 / 8.48 ** 2, 1 / 5.40 ** 2, 1 / 6.96 ** 2, 1.909
    refl = []
    for h in range(10):
        for k in range(7):
            for l in range(9):
                if h + k + l == 0 or (h == 0 and (k + l) % 2) or (k == 0 and h % 2) or (l == 0 and (h + k) % 2):
                    continue
                s2 = (A * h * h + B * k * k + C * l * l) * lam * lam / 4
                if s2 >= 1:
                    continue
                tth = 2 * np.degrees(np.arcsin(np.sqrt(s2)))
                if 10.5 < tth < 154:
                    refl.append(tth)
    tth = f32(np.sort(refl))
    x = f32(10 + 0.05 * np.arange(2901))
    t = np.tan(np.radians(tth / 2))
    hg = np.sqrt(0.25 + (-0.3 + 0.12 * t) * t).astype(f32)
    hl = (0.01 * t + 0.05 / np.cos(np.radians(tth / 2))).astype(f32)
    return x, tth, hg, hl


def tch(hg, hl):
    P = hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 + \
        0.07842 * hg * hl ** 4 + hl ** 5
    H = P ** 0.2
    q = hl / H
    return H.astype(f32), (1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3).astype(f32)


def profile_pass(x, tth, hg, hl, D, y, w):
    H, eta = tch(hg, hl)
    d = x[:, None] - tth[None, :]
    t = (d / H) ** 2
    inside = t <= f32(64.0)
    g = np.exp(f32(-2.7725887) * t)
    l = f32(1) / (f32(1) + f32(4) * t)
    om = ((f32(1) - eta) * f32(0.93943727) * g + eta * f32(0.63661975) * l) / H
    om = np.where(inside, om, f32(0))
    slope = (eta * f32(2.546479) * l * l + (f32(1) - eta) * f32(2.6046731) * g) / H
    dfac = np.where(om > 0, slope / np.maximum(om * H, f32(1e-30)), f32(0))
    yc = om.sum(axis=1) * f32(100)
    # Classes: intensity, position, squared Gaussian width, Lorentzian width, shape.
    gpos = f32(2) * d * dfac / (H * H)
    gw = (f32(2) * dfac * t - f32(1)) / (f32(2) * H * H)
    geta = (f32(0.63661975) * l - f32(0.93943727) * g) / np.maximum(om * H, f32(1e-30))
    J = (om @ D[0]) + ((om * gpos) @ D[1]) + ((om * gw) @ D[2]) + ((om * gw * hl) @ D[3]) + ((om * geta) @ D[4])
    Jw = J * w[:, None]
    return Jw.T @ J, Jw.T @ (y - yc)


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    x, tth, hg, hl = case()
    rng = np.random.default_rng(1)
    D = [f32(rng.normal(size=(len(tth), 37))) for _ in range(5)]
    y = f32(250 + 50 * np.sin(0.37 * np.arange(len(x))))
    w = f32(1) / y
    for r in range(rounds):
        out = subprocess.run([bench, "--benchmark_filter=BM_profile_pass", "--benchmark_min_time=1"],
                             capture_output=True, text=True).stdout
        m = re.search(r"BM_profile_pass\s+([\d.]+) ms\s+([\d.]+) ms", out)
        best = 1e9
        for _ in range(20):
            t0 = time.process_time()
            profile_pass(x, tth, hg, hl, D, y, w)
            best = min(best, time.process_time() - t0)
        print("round %d: engine %s ms (CPU), numpy peer %.2f ms (CPU, best of 20)" % (r + 1, m.group(2) if m else "?",
                                                                                   best * 1e3))


if __name__ == "__main__":
    main()
