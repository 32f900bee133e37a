#!/usr/bin/python3
"""Times a peer of the space-group checker beside bench/zentova_check_bench, alternating the
two in one run: the checker's rule computed with cctbx (sgtbx is_sys_absent over the Hall
symbols of the system's table rows, and for powder data miller.build_set for the resolved
positions of each possible group), as tools/gen_zentova_fixtures.py computes the expected
groups, on the same two cases: the trigonal single-crystal CIF zen_r3c.cif and the tetragonal
powder list zen_powder.hkl. The peer reads the files and selects the good reflections as the
checker does; it writes no report.

Usage: /usr/bin/python3 tools/bench_zentova_peers.py BUILD/bench/zentova_check_bench [ROUNDS]
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_zentova_fixtures as z  # noqa: E402
from cctbx import uctbx  # noqa: E402

DATA = z.DATA


def trigonal(rows):
    text = open(os.path.join(DATA, "zen_r3c.cif")).read()
    skip = next(i for i, l in enumerate(text.split("\n")) if l.startswith("_refln_observed_status")) + 1
    refl = z.read_fixed(text, [4, 5, 5, 9, 9], stop_zero=True, skip=skip)
    z.select_single(refl, 3.0)
    return z.possible_groups(refl, "R", True, 3.0, rows)


def powder(rows):
    text = open(os.path.join(DATA, "zen_powder.hkl")).read()
    refl = []
    for line in text.split("\n")[2:]:
        w = line.split()
        if len(w) < 8:
            break
        r = {"hkl": tuple(int(x) for x in w[:3]), "i": z.f32(w[4]), "s": z.f32(w[5]), "tt": z.f32(w[6]),
             "fw": z.f32(w[7])}
        if r["tt"] > 70.0 + 0.3 * r["fw"]:
            break
        refl.append(r)
    z.select_powder(refl, 0.3)
    found = z.possible_groups(refl, "T", True, 3.0, rows, powder=True)
    uc = uctbx.unit_cell((6.5, 6.5, 14.1, 90, 90, 90))
    return [z.positions(f[3], uc, 70.0, 1.5406) for f in found]


def peer_ms(fn, rows, repeat=3):
    best = None
    for _ in range(repeat):
        t = time.perf_counter()
        fn(rows)
        dt = (time.perf_counter() - t) * 1000.0
        best = dt if best is None else min(best, dt)
    return best


def ours_ms(bench):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    res = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "min" or (b.get("aggregate_name") == "mean" and b["run_name"] not in res):
            res[b["run_name"]] = b["real_time"]
    return res


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    rows = z.table_rows()
    for r in range(rounds):
        ours = ours_ms(bench)
        peer = {"BM_CheckTrigonalCif": peer_ms(trigonal, rows), "BM_CheckTetragonalPowder": peer_ms(powder, rows)}
        for name in peer:
            print("round %d %-26s ours %8.2f ms   cctbx %8.2f ms   ratio %.2f" % (
                r + 1, name, ours[name], peer[name], ours[name] / peer[name]))


if __name__ == "__main__":
    main()
