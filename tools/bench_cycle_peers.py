#!/usr/bin/python3
"""Peers of bench/engine_cycle_bench.cpp: the same least-squares cycle done by numpy and scipy
on the sizes of the two cases (2,920 points x 35 parameters; 3,001 points x 420 parameters):
the normal matrix J^T W J and vector J^T W r from dense derivative rows (numpy matrix products
in single precision, as the engine accumulates), then its solution and inverse with
scipy.linalg.solve / scipy.linalg.inv in double precision. One thread (the BLAS is told so
before numpy loads); best of five runs each, in milliseconds.

Run: /usr/bin/python3 tools/bench_cycle_peers.py   (python3-numpy, python3-scipy)
"""
import os

for v in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[v] = "1"


import numpy as np  # noqa: E402
import scipy.linalg  # noqa: E402
from bench_timing import best  # noqa: E402


def case(name, npts, npar):
    rng = np.random.default_rng(1)
    J = rng.normal(size=(npts, npar)).astype(np.float32)
    w = rng.uniform(0.001, 0.01, npts).astype(np.float32)
    r = rng.normal(size=npts).astype(np.float32)

    def accumulate():
        Jw = J * w[:, None]
        return Jw.T @ J, Jw.T @ r

    A, b = accumulate()
    A64, b64 = A.astype(np.float64), b.astype(np.float64)

    def solve():
        scipy.linalg.solve(A64, b64, assume_a="pos")
        scipy.linalg.inv(A64)

    ta, ts = best(accumulate), best(solve)
    print("%-14s accumulation %8.3f ms  solution+inverse %8.3f ms  cycle %8.3f ms" % (name, ta, ts, ta + ts))


def main():
    case("pbso4", 2920, 35)
    case("p1_100_atoms", 3001, 420)


if __name__ == "__main__":
    main()
