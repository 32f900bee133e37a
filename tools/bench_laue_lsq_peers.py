#!/usr/bin/python3
"""Peer of bench/engine_laue_lsq_bench.cpp: the same Laue cycle in numpy, vectorised in float32.

The case: 202 generated reflections (s = 0.05 + 0.002 a), 2920 observations (observation n links
to generated 1 + 37 n mod 202, lambda = min(0.85 + 0.0007 n, 0.9 / s), beta = 20 + n mod 30,
Lorentz factor 4, Iobs = -1 for every fifth (a harmonic pair with the next) else
300 + n mod 97, sigma 12), 35 parameters; F2 = (50 + 20 (a mod 37)) exp(-0.6 s^2) with
derivatives F2 (0.01 j - 0.1) for j = 6..35; isotropic extinction (Ext1 0.01 refined), a
six-term Chebychev flux (three refined), efficiency 1/cos beta, scale 1.2 refined. Then the
groups (numpy.add.reduceat), the weights 1/sigma^2, the normal vector and the normal matrix by
one matrix product, and the agreement sums of the statistics.

Prints the best of several runs in milliseconds. Run: /usr/bin/python3 tools/bench_laue_lsq_peers.py
"""
import timeit

import numpy as np

f32 = np.float32
NG, NO, NP = 202, 2920, 35


def setup():
    a = np.arange(1, NG + 1)
    s = (0.05 + 0.002 * a).astype(f32)
    F0 = (50.0 + 20.0 * (a % 37)).astype(f32)
    n = np.arange(NO)
    g = (n * 37) % NG
    lam = np.minimum(0.85 + 0.0007 * n, 0.9 / s[g]).astype(f32)
    beta = np.radians(20.0 + n % 30).astype(f32)
    iobs = np.where(n % 5 == 4, -1.0, 300.0 + n % 97).astype(f32)
    return s, F0, g, lam, beta, iobs


def cycle(s, F0, g, lam, beta, iobs):
    F2g = F0 * np.exp(f32(-0.6) * s * s)
    dg = np.zeros((NG, NP), f32)
    j = np.arange(5, NP)
    dg[:, 5:] = F2g[:, None] * (f32(0.01) * j - f32(0.1)).astype(f32)
    F2 = F2g[g]
    deriv = dg[g] / F2[:, None]
    st = lam * s[g]
    s2t = 2 * st * np.sqrt(1 - st * st)
    E = f32(0.001) * lam ** 3 * F2 / s2t
    y = 1 / np.sqrt(1 + f32(0.01) * E)
    x = np.clip(2 * (lam - f32(2.0)) / f32(2.4), -1, 1)
    x0 = f32(2 * (1.6 - 2.0) / 2.4)
    ac, a0 = np.arccos(x), np.arccos(x0)
    T = np.stack([np.cos(i * ac) - np.cos(i * a0) for i in range(1, 7)], axis=1).astype(f32)
    c = np.array([0.1, 0.05, 0.1 / 3, 0.005, 0.004, 0.02 / 6], f32)
    phi = np.exp(-(T @ c))
    eps = 1 / np.cos(beta)
    corr = f32(4.0) * y * phi * eps
    deriv[:, 1] = -E * y * y / 2
    deriv[:, 2:5] = -T[:, :3]
    deriv[:, 0] = 1 / f32(1.2)
    icalc = corr * f32(1.2) * F2
    D = icalc[:, None] * deriv
    close = np.flatnonzero(iobs >= 0)
    starts = np.concatenate(([0], close[:-1] + 1))
    Dg = np.add.reduceat(D, starts, axis=0)
    Tg = np.add.reduceat(icalc, starts)
    Io = iobs[close]
    w = np.full(len(close), f32(1 / 144.0))
    vx = Dg.T @ (w * (Io - Tg))
    rj = (Dg * w[:, None]).T @ Dg
    srf = np.abs(np.sqrt(Io) - np.sqrt(np.abs(Tg))).sum()
    srf2 = np.abs(Io - Tg).sum()
    sw = (w * (Io - Tg) ** 2).sum()
    return vx, np.triu(rj), srf, srf2, sw


def main():
    args = setup()
    best = min(timeit.repeat(lambda: cycle(*args), number=20, repeat=7)) / 20
    print("laue cycle (PbSO4 size): %.3f ms" % (best * 1e3))


if __name__ == "__main__":
    main()
