#!/usr/bin/python3
"""Peer of bench/engine_sfac_modes_bench.cpp: times cctbx's direct summation (f_calc) of the
explicit supercell that the job +-15 benchmark sums implicitly: 20 atoms x 4 operators of
P 21 21 21 x 6 cells = 480 atoms in P 1 (cell 20.4 x 11.4 x 37.8 A, neutrons), 2000
reflections, alternating in one run with the suite's benchmark program (values alone) so that
both see the same machine load; prints the best of each and the ratio.

Run: /usr/bin/python3 tools/bench_sfac_modes_peers.py BUILD/bench/engine_sfac_modes_bench [ROUNDS]
(python3-cctbx; the benchmark program from a release build).
"""
import json
import math
import subprocess
import sys
import time

import numpy
from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering


def supercell():
    rng = numpy.random.default_rng(20261228)
    cs = crystal.symmetry(unit_cell=(20.4, 11.4, 37.8, 90, 90, 90), space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    custom = {}
    for i in range(480):
        t = "x%d" % (i % 4)
        custom[t] = xray_scattering.gaussian([0.58, 0.41, 0.95, -0.34][i % 4])
        sc.append(xray.scatterer(label="A%d" % i, site=tuple(rng.random(3)), u=0.5 / (8 * math.pi ** 2),
                                 scattering_type=t))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=custom)
    idx = sorted(miller.build_set(cs, anomalous_flag=True, d_min=1.2).indices(),
                 key=lambda h: cs.unit_cell().d_star_sq(h))[:2000]
    return xs, miller.set(cs, flex.miller_index(idx), anomalous_flag=True)


def best_cctbx(xs, ms, runs=3):
    t = []
    for _ in range(runs):
        t0 = time.perf_counter()
        ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        t.append(time.perf_counter() - t0)
    return min(t)


def best_suite(prog):
    out = subprocess.run([prog, "--benchmark_filter=values", "--benchmark_repetitions=3", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return min(b["real_time"] for b in runs) / 1e3  # ms -> s


def main():
    xs, ms = supercell()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    c, s = [], []
    for _ in range(rounds):
        c.append(best_cctbx(xs, ms))
        if len(sys.argv) > 1:
            s.append(best_suite(sys.argv[1]))
    print("cctbx direct f_calc, 480 atoms P 1, %d reflections: %.1f ms" % (ms.size(), 1e3 * min(c)))
    if s:
        print("Sfac_Job15 values, 20 atoms x 4 ops x 6 cells, 2000 reflections: %.1f ms" % (1e3 * min(s)))
        print("ratio cctbx / suite: %.2f" % (min(c) / min(s)))


if __name__ == "__main__":
    main()
