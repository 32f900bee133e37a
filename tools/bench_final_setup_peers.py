#!/usr/bin/python3
"""Peer of bench/engine_final_setup_bench.cpp, timed on the same tables in one run: the first
place of every parameter number 1..500 in the code arrays of 50 patterns, 16 phases and 830
atoms, by numpy (the arrays joined in the search order, numpy.unique with return_index, and
the first places that fall among the atoms counted by phase).

Prints the best of several runs in milliseconds. Run with Debian's python3:
    /usr/bin/python3 tools/bench_final_setup_peers.py
"""
import timeit

import numpy as np

NPATT, NPHT, NATS, MPAR, NGL, NAT_P, PARAMETERS = 50, 16, 830, 800, 300, 64, 500


def tables():
    glob = np.zeros((NPATT, NGL), np.int32)
    phase = np.zeros((NPATT, NPHT, MPAR), np.int32)
    atoms = np.zeros((NATS, NAT_P), np.int32)
    vectors = np.zeros((NPHT, 48, 3), np.int32)
    e = 0
    for s in range(0, NGL, 7):
        if e < 50:
            e += 1
            glob[NPATT - 1, s] = e
    for s in range(0, MPAR, 11):
        if e < 100:
            e += 1
            phase[NPATT - 1, NPHT - 1, s] = e
    atoms[:, 0] = 101 + np.arange(NATS) % 380
    n = 481
    for v in range(7):
        for c in range(3):
            if n <= PARAMETERS:
                vectors[NPHT - 1, v, c] = n
                n += 1
    nat = np.array([52] * 14 + [51] * 2)
    return glob, phase, atoms, vectors, nat


def search(glob, phase, atoms, vectors, nat):
    patterns = np.concatenate([np.concatenate([glob[p], phase[p].ravel()]) for p in range(NPATT)])
    flat = np.concatenate([patterns, atoms.ravel(), vectors.ravel()])
    values, first = np.unique(flat, return_index=True)
    keep = (values >= 1) & (values <= PARAMETERS)
    values, first = values[keep], first[keep]
    holes = PARAMETERS - values.size
    in_atoms = (first >= patterns.size) & (first < patterns.size + atoms.size)
    atom_of = (first[in_atoms] - patterns.size) // NAT_P
    phase_of = np.searchsorted(np.cumsum(nat), atom_of, side="right")
    return holes, np.bincount(phase_of, minlength=NPHT)


if __name__ == "__main__":
    t = tables()
    holes, counts = search(*t)
    best = min(timeit.repeat(lambda: search(*t), number=5, repeat=5)) / 5 * 1000.0
    print("normal-matrix holes, 50 patterns, 830 atoms, 500 parameters: %.3f ms (holes %d, phase 1 atoms %d)"
          % (best, holes, counts[0]))
