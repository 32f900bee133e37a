#!/usr/bin/python3
"""Peer timing for bench/engine_sfac_magnetic_bench.cpp: the magnetic structure factor and
|M_perp|^2 of the same problem size (P 4 21 2 from cctbx's sgtbx, 8 operators, 20 atoms with
complex moments on two magnetic-matrix sets, 2000 satellites, values only) computed with
numpy, vectorised over reflections, operators and atoms. Prints the best of five runs in ms
and per atom and operator.

Run: /usr/bin/python3 tools/bench_sfac_magnetic_peers.py   (python3-cctbx, numpy)
"""
import time

import numpy
from cctbx import sgtbx, uctbx

N_ATOMS, N_REFL = 20, 2000


def main():
    g = sgtbx.space_group_info("P 4 21 2").group()
    ops = [g(0, 0, i) for i in range(g.n_smx())]
    R = numpy.array([numpy.array(s.r().as_double()).reshape(3, 3) for s in ops])
    t = numpy.array([s.t().as_double() for s in ops])
    M = numpy.stack([numpy.linalg.det(r) * r for r in R])
    Mset = numpy.stack([M, -M])  # (set, op, 3, 3)
    cell = uctbx.unit_cell((10.2, 10.2, 12.6, 90, 90, 90))
    O = numpy.array(cell.orthogonalization_matrix()).reshape(3, 3)
    rng = numpy.random.RandomState(20261228)
    x = rng.uniform(0, 1, (N_ATOMS, 3))
    mom = rng.uniform(-1, 1, (N_ATOMS, 3)) - 1j * rng.uniform(-1, 1, (N_ATOMS, 3))
    sets = numpy.arange(N_ATOMS) % 2
    ph = rng.uniform(0, 0.1, N_ATOMS)
    k = numpy.array([0.31, 0.0, 0.17])
    hkl = numpy.array([(h, kk, l) for h in range(21) for kk in range(21) for l in range(21)][1:N_REFL + 1], float) + k
    B = numpy.linalg.inv(O).T
    L = numpy.array(cell.parameters()[:3])

    def run():
        q = hkl @ B.T
        s2 = (q * q).sum(1) / 4
        f = 0.3972 * numpy.exp(-13.2442 * s2) + 0.6295 * numpy.exp(-4.9034 * s2) - 0.0314 * numpy.exp(-0.3496 * s2) + 0.0044
        w = 0.2696 * f[:, None] * numpy.exp(-0.5 * s2)[:, None]                       # (refl, atom)
        hR = numpy.einsum("ri,oij->roj", hkl, R)                                          # (refl, op, 3)
        phase = 2 * numpy.pi * (numpy.einsum("roj,aj->roa", hR, x) + (hkl @ t.T)[:, :, None] - ph[None, None, :])
        Mm = numpy.einsum("aoij,aj->oai", Mset[sets], mom)                                # (op, atom, 3)
        F = numpy.einsum("ra,roa,oai->ri", w, numpy.exp(1j * phase), Mm)                  # (refl, 3)
        Fc = (F / L) @ O.T
        e = q / numpy.linalg.norm(q, axis=1)[:, None]
        Fp = Fc - e * (e * Fc).sum(1)[:, None]
        return (numpy.abs(Fp) ** 2).sum(1)

    best = 1e9
    for _ in range(5):
        t0 = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - t0)
    print("numpy magnetic F2, %d reflections: %.1f ms, %.1f ns per atom and operator"
          % (N_REFL, best * 1e3, best * 1e9 / (N_REFL * N_ATOMS * len(ops))))


if __name__ == "__main__":
    main()
