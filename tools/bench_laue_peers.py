#!/usr/bin/python3
"""Peers of bench/engine_laue_bench.cpp, timed on the same 20000 observed reflections (P 21/c,
cell 10.4 12.1 14.3 90 101.5 90; h -16..16, k -19..19, l -22..22 in that order, the first
20000 with sin theta/lambda s up to 0.75, lambda (0.3 + 0.6 (n mod 1000)/1000) / s within
0.8 .. 3.2):

  * reading: numpy.loadtxt of the intensity file the benchmark writes (written here the same
    way into a temporary folder), all twelve columns;
  * tables and links: cctbx miller.build_set (anomalous_flag False) between the sin
    theta/lambda limits 0.02 and 0.75, the observations mapped to the asymmetric unit
    (map_to_asu) and matched to the generated set (miller.match_indices), with numpy's
    histogram of the wavelengths over 100 bins;
  * corrections: numpy, vectorised over the reflections in float32: the Chebychev terms of
    orders 1..12 (cos(i acos x) - cos(i acos x0)), the flux exp(-sum c_i T_i) over six
    coefficients, the efficiency 1 + sum e_i T_i / cos beta, the isotropic extinction and
    the derivatives of ln CORR with respect to the 19 parameters.

Prints the best of several runs in milliseconds. Run with Debian's python3:
    /usr/bin/python3 tools/bench_laue_peers.py
"""
import os
import tempfile
import timeit

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

f32 = np.float32
CELL = (10.4, 12.1, 14.3, 90.0, 101.5, 90.0)
N_OBS = 20000


def observations():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1 21/c 1")
    uc = cs.unit_cell()
    rows = []
    for h in range(-16, 17):
        for k in range(-19, 20):
            for l in range(-22, 23):
                if (h, k, l) == (0, 0, 0):
                    continue
                d = uc.d((h, k, l))
                if 0.5 / d > 0.75:
                    continue
                if len(rows) == N_OBS:
                    return cs, rows
                n = len(rows)
                lam = min(max((0.3 + 0.6 * (n % 1000) / 1000.0) * 2 * d, 0.8), 3.2)
                rows.append((h, k, l, 100 + n % 97, 1.5, 0.5, d, 1.25, 30.0, lam, 0.0, 0.0))
    return cs, rows


def best(fn, number=3, repeat=5):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number * 1000.0


def main():
    cs, rows = observations()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "laue.int")
        with open(path, "w") as f:
            f.write("benchmark\n")
            for r in rows:
                f.write("%4d%4d%4d%12.2f%10.2f%8.3f%10.5f%8.3f%8.2f%9.5f%8.3f%8.3f\n" % r)
        print("read (numpy.loadtxt): %.1f ms" % best(lambda: np.loadtxt(path, skiprows=1, dtype=np.float32)))
    idx = flex.miller_index([r[:3] for r in rows])
    lam = np.array([r[9] for r in rows], dtype=np.float32)

    def links():
        gen = miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=0.5 / 0.75)
        gen = gen.resolution_filter(d_max=0.5 / 0.02)
        obs = miller.set(cs, idx, anomalous_flag=False).map_to_asu()
        m = miller.match_indices(gen.indices(), obs.indices())
        np.histogram(lam, bins=100, range=(0.8, 3.2))
        return m.pairs().size()

    print("tables and links (cctbx build_set, map_to_asu, match_indices): %.1f ms" % best(links))
    s = np.array([0.5 / r[6] for r in rows], dtype=np.float32)
    beta = np.full(N_OBS, np.radians(30.0), dtype=np.float32)
    L = (f32(4) * (np.array([r[6] for r in rows], dtype=np.float32) / lam) ** 2).astype(np.float32)
    c = np.array([0.1 / i for i in range(1, 7)], dtype=np.float32)
    e = np.array([0.01 * i for i in range(1, 13)], dtype=np.float32)

    def corrections():
        x = np.clip(f32(2) * (lam - f32(2.0)) / f32(2.4), -1, 1).astype(np.float32)
        a = np.arccos(x)
        b = np.arccos(f32(2) * (f32(1.6) - f32(2.0)) / f32(2.4))
        i = np.arange(1, 13, dtype=np.float32)[:, None]
        T = (np.cos(i * a) - np.cos(i * b)).astype(np.float32)
        phi = np.exp(-(c[:, None] * T[:6]).sum(axis=0))
        cb = np.cos(beta)
        eps = f32(1) + (e[:, None] * T).sum(axis=0) / cb
        st = lam * s
        s2t = f32(2) * st * np.sqrt(f32(1) - st * st)
        E = f32(0.001) * lam ** 3 * f32(1000) / s2t
        y = f32(1) / np.sqrt(f32(1) + f32(0.4) * E)
        corr = L * y * phi * eps
        d_ext = -f32(0.5) * E * y * y
        d_flux = -T[:6]
        d_eff = (T / cb) / eps
        return corr.sum() + d_ext.sum() + d_flux.sum() + d_eff.sum()

    print("corrections (numpy float32, vectorised): %.2f ms" % best(corrections, number=10))


if __name__ == "__main__":
    main()
