#!/usr/bin/python3
"""Times a peer of the single-crystal cycle beside bench/engine_sxtal_bench, alternating the two
in one run: numpy (single thread, float32) on the benchmark's case (the 100-atom P1 structure
of refinement/tests/data/sfac_p1_atoms.txt, the 8,000 reflections of a half-space nearest the
origin, x, y, z and B of every atom and the scale: 401 parameters) computing F(h) =
sum b exp(-B s2) exp(2 pi i h.x) with every derivative as (reflections x atoms) arrays, the
Shelx-like extinction factor, the Jacobian and J^T W J and J^T W r by matrix products. The
peer uses the scattering length 1 for every atom (the engine looks up each species).

Usage: /usr/bin/python3 tools/bench_sxtal_peers.py BUILD/bench/engine_sxtal_bench [ROUNDS]
"""
import os
import re
import subprocess
import sys
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
f32 = np.float32


def case():
    path = os.path.join(HERE, "..", "refinement", "tests", "data", "sfac_p1_atoms.txt")
    atoms = []
    for line in open(path):
        if line.startswith("#") or line.startswith("cell") or not line.strip():
            continue
        w = line.split()
        atoms.append([float(v) for v in w[2:6]])
    a, b, c, al, be, ga = 10.5, 11.3, 12.1, *np.radians([92.0, 97.0, 104.0])
    G = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                  [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    Gs = np.linalg.inv(G)
    hkl = []
    m = 16
    for h in range(-m, m + 1):
        for k in range(-m, m + 1):
            for l in range(-m, m + 1):
                if h > 0 or (h == 0 and k > 0) or (h == 0 and k == 0 and l > 0):
                    hkl.append((h, k, l))
    hkl = np.array(hkl, dtype=float)
    s2 = np.einsum("ij,jk,ik->i", hkl, Gs, hkl) / 4
    order = np.argsort(s2, kind="stable")[:8000]
    return f32(hkl[order]), f32(s2[order]), f32(np.array(atoms))


def cycle(hkl, s2, atoms, fobs, w, lam):
    x, B = atoms[:, :3], atoms[:, 3]
    arg = f32(2 * np.pi) * (hkl @ x.T)                   # (n, atoms)
    t = np.exp(-s2[:, None] * B[None, :])
    c, s = np.cos(arg) * t, np.sin(arg) * t
    A, Bv = c.sum(1), s.sum(1)
    F2 = A * A + Bv * Bv
    dA, dB = -s, c                                        # d/d(2 pi h.x) per atom
    g = 2 * (A[:, None] * dA + Bv[:, None] * dB)          # dF2/d arg
    J = np.empty((len(s2), 4 * atoms.shape[0] + 1), dtype=f32)
    for k in range(3):
        J[:, k:-1:4] = g * (f32(2 * np.pi) * hkl[:, k:k + 1])
    J[:, 3:-1:4] = -2 * s2[:, None] * (A[:, None] * c + Bv[:, None] * s)
    sin2t = np.sin(2 * np.arcsin(np.sqrt(s2) * lam))
    xe = f32(1e-3) * lam ** 3 * F2 / sin2t
    y = 1 / np.sqrt(1 + f32(0.01) * xe)
    k = 1 - f32(0.005) * xe * y * y
    J[:, :-1] *= (y * k)[:, None]
    J[:, -1] = F2 * y
    r = fobs - F2 * y
    Jw = J * w[:, None]
    return Jw.T @ J, Jw.T @ r


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    hkl, s2, atoms = case()
    fobs = f32(100 + np.arange(8000) % 37)
    w = np.full(8000, f32(1 / 25.0))
    for r in range(rounds):
        out = subprocess.run([bench, "--benchmark_filter=BM_sxtal_cycle", "--benchmark_min_time=1"],
                             capture_output=True, text=True).stdout
        m = re.search(r"BM_sxtal_cycle\S*\s+([\d.]+) ms\s+([\d.]+) ms", out)
        best = 1e9
        for _ in range(5):
            t0 = time.process_time()
            cycle(hkl, s2, atoms, fobs, w, f32(0.8))
            best = min(best, time.process_time() - t0)
        print("round %d: engine %s ms (CPU), numpy peer %.1f ms (CPU, best of 5)" % (r + 1, m.group(2) if m else "?",
                                                                                best * 1e3))


if __name__ == "__main__":
    main()
