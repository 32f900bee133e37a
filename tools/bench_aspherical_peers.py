#!/usr/bin/python3
"""Peer timing for bench/engine_aspherical_bench.cpp: the flipping ratios of the same problem
(P 4 21 2 from cctbx's sgtbx, 8 operators, 4 multipole atoms with 32 parameters each and turned
local frames, 1000 reflections of lowest d*, values only) computed with numpy and scipy,
vectorised over reflections, operators and atoms: the closed-form Slater-Bessel integrals, the
density-normalised real harmonics (scipy's sph_harm) of every image's direction, the sums and
the ratio. Prints the best of five runs in ms and per atom and operator.

Run: /usr/bin/python3 tools/bench_aspherical_peers.py   (python3-cctbx, numpy, scipy)
"""
import math
import time

import numpy
from cctbx import sgtbx
from scipy import special

from gen_aspherical_fixtures import density_norm
from gen_sfac_magnetic_fixtures import basis_c

N_ATOMS, N_REFL = 4, 1000
A0 = 0.52917725
P = [0.8, 3.0, 0.2, 1.8, 0.1, -0.2, 0.15, 2.6, 0.05, -0.1, 0.3, 0.12, -0.25, 2.9, 0.02, 0.04, -0.06, 0.08, -0.1,
     0.12, -0.03, 3.3, 0.01, -0.02, 0.03, -0.04, 0.2, 0.05, -0.06, 0.07, -0.08, 3.6]
POW = [2, 1, 2, 2, 4, 4]


def sbi(n, l, z, k):
    """int r^(n+2) exp(-z r) j_l(k r) dr, closed form, vectorised over k."""
    g = z * z + k * k
    q = (2 * k / g) ** l
    im2 = math.factorial(l) * q / g
    if n == l - 1:
        return im2
    im1 = (2 * l + 2) * math.factorial(l) * q * z / (g * g)
    for N in range(l + 1, n + 1):
        im2, im1 = im1, (2 * z * (N + 1) * im1 - (N + l + 1) * (N - l) * im2) / g
    return im1


def main():
    cell = (10.2, 10.2, 12.6, 90, 90, 90)
    B = basis_c(cell)
    Binv = numpy.linalg.inv(B)
    g = sgtbx.space_group_info("P 4 21 2").group()
    ops = [g(0, 0, i) for i in range(g.n_smx())]
    R = numpy.array([numpy.array(s.r().as_double()).reshape(3, 3) for s in ops])
    t = numpy.array([s.t().as_double() for s in ops])
    x = numpy.array([[0.11, 0.23, 0.37], [0.61, 0.12, 0.81], [0.33, 0.71, 0.05], [0.82, 0.44, 0.63]])
    frames = []
    for i in range(1, N_ATOMS + 1):
        c, s = math.cos(math.pi / 6 * i), math.sin(math.pi / 6 * i)
        frames.append(numpy.array([[c, -s, 0], [s, c, 0], [0, 0, 1]]))
    frames = numpy.array(frames)
    hkl = sorted(((h, k, l) for h in range(21) for k in range(21) for l in range(21) if h or k or l),
                 key=lambda v: float(numpy.sum((Binv.T @ numpy.array(v, float)) ** 2)))[:N_REFL]
    hkl = numpy.array(hkl, float)
    norms = {(l, m, t): density_norm(None, l, m, t) for l in range(5) for m in range(l + 1) for t in (1, -1)}

    def run():
        q = hkl @ Binv                                 # Cartesian reciprocal vectors (refl, 3)
        s2 = (q * q).sum(1) / 4
        k = 4 * math.pi * numpy.sqrt(s2)
        hR = numpy.einsum("ri,oij->roj", hkl, R)      # (refl, op, 3)
        u = hR @ Binv
        u /= numpy.linalg.norm(u, axis=2)[:, :, None]
        d = numpy.einsum("aij,roj->roai", frames, u)  # (refl, op, atom, 3)
        ct = numpy.clip(d[..., 2], -1, 1)
        phi = numpy.arctan2(d[..., 1], d[..., 0])
        radial = []
        for (n, zed) in [(POW[0], P[1]), (POW[1], P[3]), (POW[2], P[7]), (POW[3], P[13]), (POW[4], P[21]), (POW[5], P[31])]:
            radial.append((n, zed / A0))
        f = numpy.zeros(ct.shape, complex)
        y00 = norms[(0, 0, 1)] / math.sqrt(4 * math.pi)
        for q_, amp in ((0, P[0]), (1, P[2])):
            n, z = radial[q_]
            f += 4 * math.pi * amp * (z ** (n + 3) / math.factorial(n + 2) * sbi(n, 0, z, k))[:, None, None] * y00
        first = 4
        for l in range(1, 5):
            n, z = radial[l + 1]
            jl = (z ** (n + 3) / math.factorial(n + 2) * sbi(n, l, z, k))[:, None, None]
            ang = numpy.zeros(ct.shape)
            for qq in range(2 * l + 1):
                m = qq - l
                Y = special.sph_harm(abs(m), l, phi, numpy.arccos(ct))
                y = math.sqrt(2) * (Y.real if m > 0 else Y.imag) if m != 0 else Y.real
                ang += P[first + qq] * norms[(l, abs(m), 1 if m >= 0 else -1)] * y
            f += 4 * math.pi * (1j ** l) * jl * ang
            first += 2 * l + 2
        f *= 0.2696
        ph = numpy.exp(2j * math.pi * (numpy.einsum("roj,aj->roa", hR, x) + (hkl @ t.T)[:, :, None]))
        K = numpy.exp(-0.3 * s2)[:, None, None]
        FM = 1.2 * (K * f * ph).sum((1, 2))
        FN = 1.03 * (K * ph).sum((1, 2))
        q2, pp, pm = 0.7, 0.95, 0.9
        FN2, FM2 = numpy.abs(FN) ** 2, numpy.abs(FM) ** 2
        Pn = (FN.conj() * FM).real
        N = FN2 + q2 * FM2
        return (N + 2 * pp * q2 * Pn) / (N - 2 * pm * q2 * Pn)

    best = min(timed(run) for _ in range(5))
    print("numpy peer: %.2f ms, %.1f ns per atom and operator" % (best * 1e3, best * 1e9 / (N_REFL * N_ATOMS * 8)))


def timed(f):
    t0 = time.perf_counter()
    f()
    return time.perf_counter() - t0


if __name__ == "__main__":
    main()
