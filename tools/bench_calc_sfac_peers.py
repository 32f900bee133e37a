#!/usr/bin/python3
"""Peer of bench/calc_sfac_bench.cpp: times cctbx's structure factors of the same 4000-atom
P 1 cell (cubic, a = 34.2 A; atom i at the fractions of i times 0.7548776662, 0.5698402910,
0.6180339887; O, Si, Fe, Pb in turn; Biso 0.5; X-rays with the it1992 form factors and f', f''
of the copper line) on the same reflections (every 25th of the half sphere to
sin(theta)/lambda 0.6 in order of increasing s), by direct summation and by FFT, alternating
in one run with the suite's benchmark program so that both see the same machine load. Prints
the best time of each and ns per atom, operator and reflection, and the ratios.

Run: /usr/bin/python3 tools/bench_calc_sfac_peers.py BUILD/bench/calc_sfac_bench [ROUNDS]
(python3-cctbx; the benchmark program from a release build). Without a program it times
cctbx alone.
"""
import math
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

from bench_sfac_peers import best_of, suite_times

N_ATOMS, CELL_A, S_MAX, STRIDE = 4000, 34.2, 0.6, 25
ELEMENTS = ("O", "Si", "Fe", "Pb")
# f' and f'' at the copper line, as the suite's anomalous table has them (rows o, si, fe, pb).
ANOMALOUS_CU = {"O": (0.046, 0.032), "Si": (0.244, 0.330), "Fe": (-1.179, 3.204), "Pb": (-4.818, 8.502)}


def structure():
    cs = crystal.symmetry(unit_cell=(CELL_A, CELL_A, CELL_A, 90, 90, 90), space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    for i in range(1, N_ATOMS + 1):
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


def main():
    xs, ms = structure()
    terms = xs.scatterers().size() * ms.size()
    print("cctbx: %d atoms, %d reflections, %d atom-reflection terms (P 1: one operator)"
          % (xs.scatterers().size(), ms.size(), terms))
    ns = lambda ms_: ms_ * 1e6 / terms
    if len(sys.argv) < 2:
        d, f = cctbx_times(xs, ms)
        print("cctbx direct %.1f ms (%.2f ns/term), fft %.1f ms" % (d, ns(d), f))
        return
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    single, listed, direct, fft = [], [], [], []
    for _ in range(rounds):
        s = suite_times(program)
        single.append(s["BM_calc_sfac_of_reflection"])
        listed.append(s["BM_calc_sfac_of_list"])
        d, f = cctbx_times(xs, ms)
        direct.append(d)
        fft.append(f)
    for name, t in (("Sfac_Of_Reflection", min(single)), ("Sfac_Of_List", min(listed))):
        print("%-19s %8.1f ms  %6.2f ns/term   cctbx direct / suite %.2f   cctbx fft / suite %.2f"
              % (name, t, ns(t), min(direct) / t, min(fft) / t))
    print("%-19s %8.1f ms  %6.2f ns/term" % ("cctbx direct", min(direct), ns(min(direct))))
    print("%-19s %8.1f ms" % ("cctbx fft", min(fft)))


if __name__ == "__main__":
    main()
