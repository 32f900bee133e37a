#!/usr/bin/python3
"""Times numpy's fftn on the map grids of bench/orvast_bench.cpp (64^3 and 128^3 complex
values, single precision in, as orvast's coefficient grid holds them; numpy transforms in
double precision). Prints milliseconds per transform (best of 7) for the ratio against
BM_Synthesis and BM_FFT3D. Run: /usr/bin/python3 tools/bench_orvast_peers.py
"""

import numpy as np

from bench_timing import best



def main():
    for n in (64, 128):
        i = np.arange(n ** 3)
        grid = (np.cos(0.731 * (i % 977)) + 0.5j).astype(np.complex64).reshape(n, n, n)
        print(f"numpy fftn {n}^3: {best(lambda: np.fft.fftn(grid), runs=7):.2f} ms")


if __name__ == "__main__":
    main()
