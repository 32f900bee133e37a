#!/usr/bin/python3
"""Peer of bench/calc_sfac_bench.cpp: times cctbx's structure factors of the same P 1 cells
of 4000 and 10000 atoms (cubic, a = 34.2 A; atom i at the fractions of i times 0.7548776662,
0.5698402910, 0.6180339887; O, Si, Fe, Pb in turn; Biso 0.5; X-rays with the it1992 form
factors and f', f'' of the copper line) on the same reflections (every 25th of the half
sphere to sin(theta)/lambda 0.6 in order of increasing s), by direct summation and by FFT,
alternating in one run with the suite's benchmark program so that both see the same machine
load. The program runs once per size and round, so that its peak resident size is that of
one size. Prints the best time of each, ns per atom, operator and reflection, the ratios
suite / cctbx, and the list way's table bytes and peak resident size.

Run: /usr/bin/python3 tools/bench_calc_sfac_peers.py BUILD/bench/calc_sfac_bench [ROUNDS]
(python3-cctbx; the benchmark program from a release build). Without a program it times
cctbx alone.
"""
import json
import math
import subprocess
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

from bench_sfac_peers import best_of

SIZES, CELL_A, S_MAX, STRIDE = (4000, 10000), 34.2, 0.6, 25
ELEMENTS = ("O", "Si", "Fe", "Pb")
# f' and f'' at the copper line, as the suite's anomalous table has them (rows o, si, fe, pb).
ANOMALOUS_CU = {"O": (0.046, 0.032), "Si": (0.244, 0.330), "Fe": (-1.179, 3.204), "Pb": (-4.818, 8.502)}


def structure(n_atoms):
    cs = crystal.symmetry(unit_cell=(CELL_A, CELL_A, CELL_A, 90, 90, 90), space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    for i in range(1, n_atoms + 1):
        el = ELEMENTS[(i - 1) % 4]
        site = tuple(math.fmod(i * f, 1.0) for f in (0.7548776662, 0.5698402910, 0.6180339887))
        fp, fdp = ANOMALOUS_CU[el]
        sc.append(xray.scatterer(label="A%d" % i, site=site, u=0.5 / (8 * math.pi ** 2), scattering_type=el,
                                 fp=fp, fdp=fdp))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(table="it1992")
    m = int(2.0 * S_MAX * CELL_A) + 1
    n2max = 4.0 * S_MAX * S_MAX * CELL_A * CELL_A
    idx = []
    for h in range(0, m + 1):
        for k in range(-m, m + 1):
            for l in range(-m, m + 1):
                if h == 0 and (k < 0 or (k == 0 and l <= 0)):
                    continue
                n2 = h * h + k * k + l * l
                if n2 <= n2max:
                    idx.append((n2, h, k, l))
    idx.sort()
    sel = [t[1:] for t in idx[::STRIDE]]
    ms = miller.set(cs, flex.miller_index(sel), anomalous_flag=True)
    return xs, ms


def cctbx_times(xs, ms):
    direct = best_of(lambda: ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc(), runs=3)
    fft = best_of(lambda: ms.structure_factors_from_scatterers(xs, algorithm="fft").f_calc(), runs=3)
    return direct, fft


def suite_run(program, n_atoms):
    """Best real times (ms) and the counters of the program's benchmarks at one size."""
    r = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=3",
                        "--benchmark_filter=BM_calc_sfac_of_(reflection|list)/%d$" % n_atoms],
                       capture_output=True, text=True, check=True)
    out = {}
    for b in json.loads(r.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        name = b["run_name"].split("/")[0]
        t = b["real_time"] * unit
        if t < out.get(name, {}).get("ms", 1e30):
            out[name] = {"ms": t, "table_MB": b.get("table_MB"), "peak_rss_MB": b.get("peak_rss_MB")}
    return out


def report(n_atoms, terms, single, listed, direct, fft, memory):
    ns = lambda t: t * 1e6 / terms
    print("%d atoms, %d atom-reflection terms (P 1: one operator)" % (n_atoms, terms))
    for name, t in (("Sfac_Of_Reflection", min(single)), ("Sfac_Of_List", min(listed))):
        print("  %-19s %8.1f ms  %6.2f ns/term   suite / cctbx direct %.2f   suite / cctbx fft %.2f"
              % (name, t, ns(t), t / min(direct), t / min(fft)))
    print("  %-19s %8.1f ms  %6.2f ns/term" % ("cctbx direct", min(direct), ns(min(direct))))
    print("  %-19s %8.1f ms" % ("cctbx fft", min(fft)))
    print("  Sfac_Of_List tables %.2f MB, peak resident size of the program %.1f MB" % memory)


def main():
    structures = {n: structure(n) for n in SIZES}
    if len(sys.argv) < 2:
        for n, (xs, ms) in structures.items():
            d, f = cctbx_times(xs, ms)
            terms = xs.scatterers().size() * ms.size()
            print("cctbx %d atoms, %d reflections: direct %.1f ms (%.2f ns/term), fft %.1f ms"
                  % (n, ms.size(), d, d * 1e6 / terms, f))
        return
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    times = {n: ([], [], [], []) for n in SIZES}
    memory = {}
    for _ in range(rounds):
        for n, (xs, ms) in structures.items():
            single, listed, direct, fft = times[n]
            s = suite_run(program, n)
            single.append(s["BM_calc_sfac_of_reflection"]["ms"])
            listed.append(s["BM_calc_sfac_of_list"]["ms"])
            memory[n] = (s["BM_calc_sfac_of_list"]["table_MB"], s["BM_calc_sfac_of_list"]["peak_rss_MB"])
            d, f = cctbx_times(xs, ms)
            direct.append(d)
            fft.append(f)
    for n, (xs, ms) in structures.items():
        report(n, xs.scatterers().size() * ms.size(), *times[n], memory[n])


if __name__ == "__main__":
    main()
