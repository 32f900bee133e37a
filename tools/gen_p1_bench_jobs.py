#!/usr/bin/python3
"""Writes the two control files of the 100-atom P 1 benchmark (bench/engine_pbso4_bench.cpp).

The structure is the 100-atom P 1 set of refinement/tests/data/sfac_p1_atoms.txt (written by
tools/gen_sfac_fixtures.py); the instrument, range and profile are those of the PbSO4 example
(examples/pbso4/pbso4.pcr), neutrons at 1.909 A. p1calc.pcr is a pattern-calculation job
(Job 3, Dum 1) whose simulated pattern with Poisson noise (p1calc.sim) becomes the data of
p1ref.pcr, a refinement of the scale, the background and every x, y, z (307 parameters) from
positions shifted by up to 0.004 (seeded).

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_p1_bench_jobs.py

Output: bench/data/p1calc.pcr and bench/data/p1ref.pcr.
"""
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


def job(template, cell, atoms, calc, shift_seed=None):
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
    for label, typ, x, y, z, b in atoms:
        c = ["0.00", "0.00", "0.00"]
        if not calc:
            x, y, z = (v + rng.uniform(-0.004, 0.004) for v in (x, y, z))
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


if __name__ == "__main__":
    main()
