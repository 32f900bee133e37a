#!/usr/bin/python3
"""Peer of bench/engine_search_bench.cpp: times cctbx's direct summation (f_calc) on the same
100-atom P1 structure (refinement/tests/data/sfac_p1_atoms.txt, neutrons) and the same 2000
reflections of the half-space, in the benchmark's order of generation, alternating in one run
with the suite's benchmark program; prints the best of each and the ratio.

Run: /usr/bin/python3 tools/bench_search_peers.py BUILD/bench/engine_search_bench [ROUNDS]
(python3-cctbx; the benchmark program from a release build). Without a program it times
cctbx alone.
"""
import math
import sys

from cctbx import miller
from cctbx.array_family import flex

from bench_sfac_peers import best_of, structure, suite_times


def first_reflections(xs, n=2000):
    uc = xs.unit_cell()
    d_min = 1.909 / (2 * math.sin(math.radians(155.95 / 2)))
    out = []
    for h in range(-16, 17):
        for k in range(-16, 17):
            for l in range(-16, 17):
                if not (h > 0 or (h == 0 and k > 0) or (h == 0 and k == 0 and l > 0)):
                    continue
                if uc.d_star_sq((h, k, l)) > 1.0 / d_min ** 2:
                    continue
                out.append((h, k, l))
                if len(out) == n:
                    return out
    return out


def main():
    xs, _ = structure()
    ms = miller.set(xs, flex.miller_index(first_reflections(xs)), anomalous_flag=False)
    if len(sys.argv) < 2:
        t = best_of(lambda: ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc())
        print("cctbx f_calc, %d reflections: %.3f ms" % (ms.size(), t))
        return
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    suite, peer, pbso4 = [], [], []
    for _ in range(rounds):
        s = suite_times(program)
        suite.append(s["BM_search_cost_p1_100_atoms"])
        pbso4.append(s["BM_search_cost_pbso4"])
        peer.append(best_of(lambda: ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()))
    print("P1, 100 atoms, %d reflections: suite cost %.3f ms, cctbx f_calc %.3f ms, cctbx / suite %.2f"
          % (ms.size(), min(suite), min(peer), min(peer) / min(suite)))
    print("PbSO4, 202 reflections: suite cost %.4f ms" % min(pbso4))


if __name__ == "__main__":
    main()
