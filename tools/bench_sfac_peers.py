#!/usr/bin/python3
"""Peer of bench/engine_sfac_bench.cpp: times cctbx's direct summation on the same 100-atom
P1 structure (refinement/tests/data/sfac_p1_atoms.txt, neutrons, 3117 reflections to
d = 0.9759 A), the values (f_calc) and the gradients of x, y, z and Uiso of every atom
(400 parameters), alternating in one run with the suite's benchmark program so that both
see the same machine load; prints the best of each and the ratios.

Run: /usr/bin/python3 tools/bench_sfac_peers.py BUILD/bench/engine_sfac_bench [ROUNDS]
(python3-cctbx; the benchmark program from a release build). Without a program it times
cctbx alone.
"""
import json
import math
import os
import subprocess
import sys

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering
from bench_timing import best as best_of

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ELEMENTS = os.path.join(ROOT, "murvlib", "tables", "murv_scattering_tables_elements.cpp")


def lengths():
    out = {}
    for line in open(ELEMENTS):
        line = line.strip()
        if line.startswith('{"'):
            sym = line[2:4].strip()
            fields = line.rstrip("},").split(", ")
            out[sym] = float(fields[-3].rstrip("f"))
    return out


def structure():
    b = lengths()
    rows = [l.split() for l in open(os.path.join(ROOT, "refinement", "tests", "data", "sfac_p1_atoms.txt"))
            if l.strip() and not l.startswith("#")]
    cell = tuple(float(v) for v in rows[0][1:])
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    custom = {}
    for lab, typ, x, y, z, biso in rows[1:]:
        custom[typ.lower()] = xray_scattering.gaussian(b[typ])
        sc.append(xray.scatterer(label=lab, site=(float(x), float(y), float(z)),
                                 u=float(biso) / (8 * math.pi ** 2), scattering_type=typ.lower()))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=custom)
    d_min = 1.909 / (2 * math.sin(math.radians(155.95 / 2)))
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    return xs, ms


def cctbx_times(xs, ms):
    values = best_of(lambda: ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc())
    xs.scatterers().flags_set_grads(state=False)
    sel = flex.size_t_range(xs.scatterers().size())
    xs.scatterers().flags_set_grad_site(iselection=sel)
    xs.scatterers().flags_set_grad_u_iso(iselection=sel)
    d = flex.complex_double(ms.size(), 1.0)

    def gradients():
        xray.structure_factors.gradients_direct(xray_structure=xs, u_iso_refinable_params=None, miller_set=ms,
                                                d_target_d_f_calc=d, n_parameters=0)

    grads = best_of(gradients)
    return values, grads


def suite_times(program):
    r = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=3",
                        "--benchmark_report_aggregates_only=false"], capture_output=True, text=True, check=True)
    out = {}
    for b in json.loads(r.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        name = b["run_name"]
        out[name] = min(out.get(name, 1e30), b["real_time"] * unit)
    return out


def main():
    xs, ms = structure()
    print("cctbx: %d atoms, %d reflections" % (xs.scatterers().size(), ms.size()))
    if len(sys.argv) < 2:
        v, g = cctbx_times(xs, ms)
        print("cctbx f_calc %.2f ms, gradients %.2f ms" % (v, g))
        return
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cv, cg, sv, sg, sp = [], [], [], [], []
    for _ in range(rounds):
        s = suite_times(program)
        sv.append(s["BM_sfac_p1_100_atoms_values"])
        sg.append(s["BM_sfac_p1_100_atoms_derivatives"])
        sp.append(s["BM_sfac_pbso4_derivatives"])
        v, g = cctbx_times(xs, ms)
        cv.append(v)
        cg.append(g)
    print("values:      suite %.2f ms, cctbx f_calc %.2f ms, cctbx / suite %.2f" % (min(sv), min(cv), min(cv) / min(sv)))
    print("derivatives: suite %.2f ms, cctbx gradients %.2f ms, cctbx / suite %.2f" % (min(sg), min(cg), min(cg) / min(sg)))
    print("PbSO4 with derivatives: suite %.3f ms" % min(sp))


if __name__ == "__main__":
    main()
