#!/usr/bin/python3
"""Writes the control files of the P 1 benchmarks (bench/engine_pbso4_bench.cpp).

The 100-atom structure is the P 1 set of refinement/tests/data/sfac_p1_atoms.txt (written by
tools/gen_sfac_fixtures.py); the instrument, range and profile are those of the PbSO4 example
(examples/pbso4/pbso4.pcr), neutrons at 1.909 A. p1calc.pcr is a pattern-calculation job
(Job 3, Dum 1) whose simulated pattern with Poisson noise, made once and kept as
p1calc_100.sim (renamed from p1calc.sim), becomes the data of p1ref.pcr, a refinement of
the scale, the background and every x, y, z (307 parameters) from positions shifted by up to
0.004 (seeded).

The atom-count series of 25, 50, 100, 200 and 400 atoms keeps the density of the 100-atom
set: the cell edges grow as the cube root of the atom count, the angles stay, so the
reflections grow with the atoms as in real structures and every case is a packing a crystal
could have (400 atoms in the 100-atom cell would be 3.5 A^3 an atom). Its 100-atom case is the
structure above (its calculation job is p1calc.pcr); the others are placed at random, at least
1.3 A apart, cycling O, Si, Fe and Pb as the 100-atom set does. The first atom stays where it
is and is not refined: it fixes the origin, which P 1 leaves free, and whose three directions
would make the normal matrix singular. The other atoms are shifted by up to 0.004 of the
100-atom cell's edges, the same in angstroms in every case, and refined with the scale and
the background (3 N + 4 parameters). Output: p1calc_N.pcr (not for 100) and p1ref_N.pcr. The
simulated patterns the benchmark refines, p1calc_N.sim, are those the calculation jobs made
once (kv2k p1calc_N, renamed), kept so that every run refines the same counts: the program
seeds the noise from the clock.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_p1_bench_jobs.py

Output: bench/data/p1calc.pcr, bench/data/p1ref.pcr and the series' jobs.
"""
import math
import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
OUT = os.path.join(ROOT, "bench", "data")


def read_structure():
    cell, atoms = None, []
    with open(os.path.join(ROOT, "refinement", "tests", "data", "sfac_p1_atoms.txt")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            w = line.split()
            if w[0] == "cell":
                cell = [float(v) for v in w[1:]]
            else:
                atoms.append((w[0], w[1], float(w[2]), float(w[3]), float(w[4]), float(w[5])))
    return cell, atoms


# The atom counts of the series.
SERIES = (25, 50, 100, 200, 400)


def metric(cell):
    a, b, c = cell[:3]
    ca, cb, cg = (math.cos(math.radians(v)) for v in cell[3:])
    return ((a * a, a * b * cg, a * c * cb), (a * b * cg, b * b, b * c * ca), (a * c * cb, b * c * ca, c * c))


def shortest(g, s, t):
    """The shortest distance between fractional sites s and t over the neighbouring cells."""
    d0 = [u - v - round(u - v) for u, v in zip(s, t)]
    best = None
    for i in (-1, 0, 1):
        for j in (-1, 0, 1):
            for k in (-1, 0, 1):
                d = (d0[0] + i, d0[1] + j, d0[2] + k)
                q = sum(d[m] * g[m][n] * d[n] for m in range(3) for n in range(3))
                best = q if best is None or q < best else best
    return math.sqrt(best)


def series_structure(n, cell100, seed=20261230, dmin=1.3):
    """n atoms in the 100-atom cell grown to keep its density, at least dmin apart (seeded)."""
    f = (n / 100.0) ** (1.0 / 3.0)
    cell = [v * f for v in cell100[:3]] + list(cell100[3:])
    g = metric(cell)
    rng = random.Random(seed + n)
    sites = []
    while len(sites) < n:
        s = (rng.random(), rng.random(), rng.random())
        if all(shortest(g, s, t) >= dmin for t in sites):
            sites.append(s)
    types = ["O", "SI", "FE", "PB"]
    atoms = [("A%d" % (i + 1), types[i % 4], s[0], s[1], s[2], 1.57914) for i, s in enumerate(sites)]
    return cell, atoms


def job(template, cell, atoms, calc, shift_seed=None, shift=0.004, fix_origin=False):
    head, rest = template.split("P n m a", 1)
    atom_heading = rest.split("\n", 2)[1]
    profile = "!-------> Profile Parameters" + rest.split("!-------> Profile Parameters", 1)[1]
    # No refined parameter in the template's profile and global blocks, except, for the
    # refinement, the background (its parameters 2-7) and the scale (made parameter 1).
    def zero_codes(text, keep):
        out = []
        for line in text.split("\n"):
            heading = out[-2] if len(out) >= 2 else ""  # the codes follow their values' line
            if not (keep and (heading.startswith("!   Background coefficients") or heading.startswith("!  Scale"))):
                line = re.sub(r"(\s)\d{1,3}1\.0+(?=\s|$)", r"\g<1>0.00", line)
            elif heading.startswith("!  Scale"):
                line = line.replace("81.00000", "11.00000").replace("151.000", "  0.000")
            out.append(line)
        return "\n".join(out)

    head = zero_codes(head, not calc)
    profile = zero_codes(profile, not calc)
    head = head.replace("!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n   1",
                        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n   %d" % (3 if calc else 1))
    head = head.replace("!Nph Dum Ias Nre Cry Opt Aut\n   1   0", "!Nph Dum Ias Nre Cry Opt Aut\n   1   %d" % (1 if calc else 0))
    head = head.replace("pbso4n.dat", "pbso4n.dat" if calc else "p1calc.sim")
    head = head.replace("   5   0   0   0   0   0   0          0.0000   0   0",
                        "%4d   0   0   0   0   0   0          0.0000   0   0" % len(atoms))
    n = 0 if calc else 7
    rng = random.Random(shift_seed)
    body = "P 1                      <--Space group symbol\n" + atom_heading + "\n"
    for i, (label, typ, x, y, z, b) in enumerate(atoms):
        c = ["0.00", "0.00", "0.00"]
        if not calc and not (fix_origin and i == 0):
            x, y, z = (v + rng.uniform(-shift, shift) for v in (x, y, z))
            c = ["%.2f" % (10 * (n + 1) + 1), "%.2f" % (10 * (n + 2) + 1), "%.2f" % (10 * (n + 3) + 1)]
            n += 3
        body += "%-6s %-4s %9.5f%9.5f%9.5f%9.5f   1.00000   0   0   0    0  \n" % (label, typ, x, y, z, b)
        body += "            %10s %8s %8s     0.00      0.00\n" % tuple(c)
    profile = profile.replace("   8.480000   5.400000   6.960000  90.000000  90.000000  90.000000",
                              "".join("%11.6f" % v for v in cell))
    head = re.sub(r"\n +\d+ +!Number of refined parameters", "\n%8d    !Number of refined parameters" % n, head)
    if calc:
        head = head.replace("!NCY  Eps  R_at  R_an  R_pr  R_gl\n 20", "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1")
    return head + body + profile


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(ROOT, "examples", "pbso4", "pbso4.pcr")) as f:
        template = f.read()
    cell, atoms = read_structure()
    with open(os.path.join(OUT, "p1calc.pcr"), "w") as f:
        f.write(job(template, cell, atoms, True))
    with open(os.path.join(OUT, "p1ref.pcr"), "w") as f:
        f.write(job(template, cell, atoms, False, shift_seed=20261228))
    for n in SERIES:
        grown, placed = (cell, atoms) if n == 100 else series_structure(n, cell)
        shift = 0.004 * cell[0] / grown[0]
        if n != 100:
            with open(os.path.join(OUT, "p1calc_%d.pcr" % n), "w") as f:
                f.write(job(template, grown, placed, True))
        with open(os.path.join(OUT, "p1ref_%d.pcr" % n), "w") as f:
            f.write(job(template, grown, placed, False, shift_seed=20261228 + n, shift=shift, fix_origin=True))


if __name__ == "__main__":
    main()
