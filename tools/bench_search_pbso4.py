#!/usr/bin/python3
"""Times the simulated annealing of kv2k against libobjcryst's Monte Carlo (Debian's
python3-pyobjcryst) on the same PbSO4 search, in the same run, and prints the ratios.

The job is refinement/tests/data/search_jobs/pbso4_anneal.pcr: PbSO4 (P n m a) from random
positions on the 186 single-crystal neutron F^2 of pbso4_sx.int (cctbx, with noise; see
tools/gen_search_job_fixtures.py), 11 free coordinates (x, z of Pb, S, O1, O2 on 4c, and x, y,
z of O3), B fixed at the generating values, the scale fitted by each program itself.

- kv2k runs the job as a user does, in a scratch folder, with the control file's annealing
  schedule and seed. Moves per second: the cost evaluations of the search (its final
  "Num-RF-Evaluations") over the run's CPU time. Time to the solution: the evaluations up to
  the first configuration of the .cfg table whose cost is within 1.5 times the final best
  cost (R(F2) in %), at that rate.
- libobjcryst: the same crystal, atoms and data (DiffractionDataSingleCrystal, neutrons
  1.909 A), y of the 4c atoms and every B fixed, a random start and its Monte Carlo
  (parallel tempering, the library's default for structure solution), single-threaded, run in
  blocks of trials until every atom lies within 0.02 of the structure (origin shifts of
  P n m a and the orbits of the atoms allowed, as the whole-job test checks kv2k), at most a
  million trials per start. Moves per
  second: trials over the optimisation time; time to the solution: the time of the blocks up
  to that point (the median of three random starts). A trial of the library moves every free
  parameter at once, a move of kv2k one parameter: both cost one evaluation of the cost.

Run with Debian's /usr/bin/python3, with kv2k of a release build:

    cmake --preset release && ninja -C build/release -j4 kv2k
    OMP_NUM_THREADS=1 /usr/bin/python3 tools/bench_search_pbso4.py build/release/refinement/console/kv2k

It writes no file outside a temporary folder.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")

from pyobjcryst.atom import Atom  # noqa: E402
from pyobjcryst.crystal import Crystal  # noqa: E402
from pyobjcryst.diffractiondatasinglecrystal import DiffractionDataSingleCrystal  # noqa: E402
from pyobjcryst.globaloptim import AnnealingSchedule, MonteCarlo  # noqa: E402
from pyobjcryst.radiation import RadiationType  # noqa: E402
from pyobjcryst.scatteringpower import ScatteringPowerAtom  # noqa: E402

import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
JOBS = os.path.join(HERE, "..", "refinement", "tests", "data", "search_jobs")
CELL = (8.47167, 5.39244, 6.95241)
# label, element, B, y fixed (4c) or None
ATOMS = [("Pb", "Pb", 1.457, 0.25), ("S", "S", 0.479, 0.25), ("O1", "O", 1.921, 0.25), ("O2", "O", 1.347, 0.25),
         ("O3", "O", 1.350, None)]


def truth():
    atoms, ops, shifts = {}, [], []
    with open(os.path.join(JOBS, "truth.tsv")) as f:
        for line in f:
            p = line.split("\t")
            if p[0] != "pbso4":
                continue
            v = p[2].split()
            if p[1] == "atom":
                atoms[v[0]] = np.array([float(x) for x in v[1:4]])
            elif p[1] == "op":
                n = [float(x) for x in v]
                ops.append((np.array(n[:9]).reshape(3, 3), np.array(n[9:])))
            elif p[1] == "shift":
                shifts.append(np.array([float(x) for x in v]))
    return atoms, ops, shifts


def worst_offset(found, t):
    atoms, ops, shifts = t
    best = 1e9
    for s in shifts:
        worst = 0.0
        for label, x0 in atoms.items():
            near = 1e9
            for r, tr in ops:
                e = r @ found[label] + tr - (x0 + s)
                near = min(near, np.max(np.abs(e - np.round(e))))
            worst = max(worst, near)
        best = min(best, worst)
    return best


def run_kv2k(kv2k):
    d = tempfile.mkdtemp(prefix="bench_search_")
    try:
        for n in ("pbso4_anneal.pcr", "pbso4_sx.int"):
            shutil.copy(os.path.join(JOBS, n), d)
        t0 = time.perf_counter()
        log = subprocess.run([os.path.abspath(kv2k), "pbso4_anneal"], cwd=d, capture_output=True, text=True,
                             check=True).stdout
        wall = time.perf_counter() - t0
        cpu = float(re.findall(r"CPU Time:\s+([0-9.]+) seconds", log)[-1])
        evals = int(re.findall(r"Num-RF-Evaluations:\s+(\d+)", log)[-1])
        best = float(re.search(r"Sol#: 1 <R-factor\(F2\)>:\s+([0-9.]+)", log).group(1))
        costs = []
        with open(os.path.join(d, "pbso4_anneal.cfg")) as f:
            for line in f:
                if not line.startswith("!"):
                    costs.append(float(line.split()[2]))
        nre = 11
        first = next(i for i, c in enumerate(costs) if c <= 1.5 * best)
        found = {}
        with open(os.path.join(d, "pbso4_anneal.pcr")) as f:
            for line in f:
                p = line.split()
                if len(p) > 4 and p[0] in dict((a[0], 0) for a in ATOMS):
                    found[p[0]] = np.array([float(v) for v in p[2:5]])
        rate = evals / cpu
        return dict(rate=rate, to_solution=(first + 1) * nre / rate, cpu=cpu, wall=wall, best=best,
                    offset=worst_offset(found, truth()))
    finally:
        shutil.rmtree(d, ignore_errors=True)


def objcryst_crystal():
    c = Crystal(CELL[0], CELL[1], CELL[2], "Pnma")
    for label, el, b, y in ATOMS:
        sp = ScatteringPowerAtom(label, el)
        sp.SetBiso(b)
        c.AddScatteringPower(sp)
        c.AddScatterer(Atom(0.5, 0.25 if y is not None else 0.5, 0.5, label, sp))
    return c


def objcryst_data(c, folder):
    """The F^2 of the job's file, given to the library as its "h k l Iobs sigma" list."""
    rows = []
    with open(os.path.join(JOBS, "pbso4_sx.int")) as f:
        for line in f.readlines()[3:]:
            rows.append("%4d %4d %4d %14.3f %14.3f\n" % (int(line[0:4]), int(line[4:8]), int(line[8:12]),
                                                        float(line[12:26]), float(line[26:40])))
    path = os.path.join(folder, "pbso4.hkl")
    with open(path, "w") as f:
        f.writelines(rows)
    d = DiffractionDataSingleCrystal(c)
    d.GetRadiation().SetRadiationType(RadiationType.RAD_NEUTRON)
    d.SetWavelength(1.909)
    d.ImportHklIobsSigma(path, len(rows))
    return d


def r_f2(d):
    """R(F^2) in % with the least-squares scale (the library's own R crashes on these data)."""
    ic, io = np.array(d.GetFhklCalcSq()), np.array(d.GetIobs())
    k = (io * ic).sum() / (ic * ic).sum()
    return 100.0 * np.abs(io - k * ic).sum() / io.sum()


def run_objcryst(seed, block=100000, max_trials=1000000):
    np.random.seed(seed)
    c = objcryst_crystal()
    folder = tempfile.mkdtemp(prefix="bench_search_")
    try:
        d = objcryst_data(c, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    mc = MonteCarlo()
    mc.AddRefinableObj(c)
    mc.AddRefinableObj(d)
    # Only the 11 coordinates move: the cell, B, occupancies and the data's parameters stay.
    mc.FixAllPar()
    for i in range(c.GetNbScatterer()):
        s = c.GetScatterer(i)
        for axis in ("x", "y", "z") if ATOMS[i][3] is None else ("x", "z"):
            s.GetPar(axis).SetIsFixed(False)
    # Parallel tempering with its adaptive schedule, the temperatures set to the scale of the
    # cost (a log-likelihood of about 2.5e5 at a random start and 160 at the structure): with
    # the library's default temperatures the search does not leave the first minimum it meets.
    mc.SetAlgorithmParallTempering(AnnealingSchedule.SMART, 1.0e7, 1.0e3)
    mc.RandomizeStartingConfig()
    t = truth()
    trials, spent = 0, 0.0
    while trials < max_trials:
        mc.Optimize(block, True, 0)
        trials += block
        spent += mc.GetLastOptimElapsedTime()
        mc.RestoreBestConfiguration()
        found = {c.GetScatterer(i).GetName(): np.array([c.GetScatterer(i).X, c.GetScatterer(i).Y,
                                                         c.GetScatterer(i).Z]) for i in range(c.GetNbScatterer())}
        if worst_offset(found, t) <= 0.02:
            return dict(rate=trials / spent, to_solution=spent, trials=trials, r=r_f2(d))
    return dict(rate=trials / spent, to_solution=float("inf"), trials=trials, r=r_f2(d))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench_search_pbso4.py KV2K")
    k = run_kv2k(sys.argv[1])
    print("kv2k annealing: %.0f moves/s, solution after %.2f s (best R(F2) %.2f %%, CPU %.2f s, worst atom "
          "offset %.4f)" % (k["rate"], k["to_solution"], k["best"], k["cpu"], k["offset"]))
    runs = [run_objcryst(s) for s in (1, 2, 3)]
    for r in runs:
        reached = "solution after %.2f s" % r["to_solution"] if r["to_solution"] < float("inf") else \
            "no solution within %d trials" % r["trials"]
        print("libobjcryst Monte Carlo: %.0f moves/s, %s (R(F2) %.2f %%)" % (r["rate"], reached, r["r"]))
    rate = statistics.median(r["rate"] for r in runs)
    t = statistics.median(r["to_solution"] for r in runs)
    spent = statistics.median(r["trials"] / r["rate"] for r in runs)
    print("ratio kv2k / libobjcryst: moves per second %.2f" % (k["rate"] / rate))
    if t < float("inf"):
        print("ratio kv2k / libobjcryst: time to the solution %.3f (below 1: kv2k faster)" % (k["to_solution"] / t))
    else:
        print("ratio kv2k / libobjcryst: time to the solution below %.3f (libobjcryst: none in %.1f s)" % (
            k["to_solution"] / spent, spent))

if __name__ == "__main__":
    main()
