#!/usr/bin/python3
"""Observed intensities of two known structures for the whole search jobs of kv2k.

Source: cctbx (Debian's python3-cctbx) computes |F(hkl)|^2 with the neutron scattering lengths
of its table for
  - PbSO4 (anglesite, P n m a), the structure of examples/pbso4/reference.tsv (coordinates
    and B as refined there from the round-robin neutron pattern, cell a b c of that file),
    at 1.909 A, every independent reflection with d >= 1.0 A;
  - corundum (alpha-Al2O3, R -3 c, hexagonal axes), a = 4.7589 c = 12.9910 A, Al on 12c
    z = 0.35216, O on 18e x = 0.30624 (the standard room-temperature structure), B 0.3 and
    0.35, every independent reflection with d >= 0.8 A.
Each F^2 gets Gaussian noise of sigma = 0.02 F^2 + 0.5 (numpy, fixed seed), written as an
integrated-intensity file (single-crystal F^2, no extinction) that kv2k reads with Irf 4.

Written into refinement/tests/data/search_jobs/: pbso4_sx.int, corundum_sx.int, and
truth.tsv, the generating coordinates with the symmetry operators of each group and the
origin shifts that leave an intensity list unchanged (the translations of the Euclidean
normalizer: for P n m a the eight (0|1/2, 0|1/2, 0|1/2); for R -3 c (hexagonal) 0 and
(0, 0, 1/2)), so that a test can compare a found structure in any equivalent setting.

Run from any directory:  /usr/bin/python3 tools/gen_search_job_fixtures.py
"""
import math
import os

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "refinement", "tests", "data", "search_jobs")


def reference_pbso4():
    v = {}
    with open(os.path.join(ROOT, "examples", "pbso4", "reference.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, value, _ = line.split()
            v[name] = float(value)
    atoms = [(n, n[0] if n != "Pb" else "Pb", v[n + "_x"], v[n + "_y"], v[n + "_z"], v[n + "_B"])
             for n in ("Pb", "S", "O1", "O2", "O3")]
    return (v["a"], v["b"], v["c"], 90, 90, 90), "P n m a", atoms


STRUCTURES = {
    "pbso4": dict(model=reference_pbso4, d_min=1.0, shifts=[(a, b, c) for a in (0, 0.5) for b in (0, 0.5)
                                                             for c in (0, 0.5)]),
    "corundum": dict(model=lambda: ((4.7589, 4.7589, 12.9910, 90, 90, 120), "R -3 c :H",
                                    [("Al", "Al", 0.0, 0.0, 0.35216, 0.30), ("O", "O", 0.30624, 0.0, 0.25, 0.35)]),
                     d_min=0.8, shifts=[(0, 0, 0), (0, 0, 0.5)]),
}


def intensities(cell, group, atoms, d_min):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    scatterers = flex.xray_scatterer()
    for label, el, x, y, z, b in atoms:
        scatterers.append(xray.scatterer(label=label, site=(x, y, z), b=b, scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table="neutron")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    f = xs.structure_factors(d_min=d_min, algorithm="direct").f_calc()
    f = f.common_set(ms)
    i = f.intensities().data().as_numpy_array()
    return cs, list(f.indices()), i


def write_int(name, cs, indices, f2, rng):
    sigma = 0.02 * f2 + 0.5
    obs = f2 + rng.normal(0.0, 1.0, f2.size) * sigma
    with open(os.path.join(OUT, name + "_sx.int"), "w") as out:
        out.write(name + ": |F|^2 from cctbx (neutron lengths), noise 2% + 0.5\n")
        out.write("(3i4,2f14.3,i4,3f8.4)\n")
        out.write("  1.9090   0   0   0.0000   0.0000   0   0   0\n")
        for (h, k, l), o, s in zip(indices, obs, sigma):
            out.write("%4d%4d%4d%14.3f%14.3f%4d%8.4f%8.4f%8.4f\n" % (h, k, l, max(o, 0.0), s, 1, 0, 0, 0))
    return len(indices)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261228)
    lines = ["# structure\tkind\tvalues (atoms: label x y z; ops: 12 numbers R row by row then t;"
             " shifts: t)"]
    for name, s in STRUCTURES.items():
        cell, group, atoms = s["model"]()
        cs, indices, f2 = intensities(cell, group, atoms, s["d_min"])
        n = write_int(name, cs, indices, f2, rng)
        lines.append("%s\treflections\t%d" % (name, n))
        for label, _, x, y, z, _ in atoms:
            lines.append("%s\tatom\t%s %.5f %.5f %.5f" % (name, label, x, y, z))
        for op in cs.space_group().all_ops():
            r = op.r().as_double()
            t = op.t().as_double()
            lines.append("%s\top\t%s" % (name, " ".join("%g" % v for v in list(r) + list(t))))
        for t in s["shifts"]:
            lines.append("%s\tshift\t%g %g %g" % ((name,) + t))
    with open(os.path.join(OUT, "truth.tsv"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
