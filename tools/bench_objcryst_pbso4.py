#!/usr/bin/python3
"""Measures libobjcryst (Debian's python3-pyobjcryst) on the PbSO4 example, as a peer of kv2k.

The model is as near that of examples/pbso4/pbso4.pcr as the library allows: the same data
(examples/pbso4/pbso4n.dat, variances = counts), neutrons at 1.909 A, P n m a with Pb, S, O1,
O2 on 4c and O3 on 8d from the same rounded starting coordinates and B = 1, a pseudo-Voigt
profile (U, V, W, Eta0, Eta1, two asymmetry terms), a zero shift, the cell, and an
interpolated background of six points (the library has no polynomial background). The
profile and background are first brought near the minimum (zero, cell, widths, background),
then every parameter (about 34) is refined by least squares, single-threaded. Prints the time
per least-squares cycle (median of the cycles of the final refinement), the R factors and the
refined structure, cell and zero, so that the structure of kv2k can be compared with a third
program on the same data.

With the argument "xray" the same model is refined on the round-robin X-ray pattern of
examples/pbso4/pbso4x.dat instead (Cu K-alpha1 and K-alpha2 in the ratio 0.5, 10 to 160 deg in
steps of 0.025 deg, the background at 160 counts): the Rwp that kv2k's X-ray job is compared
with. libobjcryst takes the X-ray beam as unpolarised, where kv2k's job gives the monochromator
(Cthm 0.8).

Run with Debian's /usr/bin/python3 from any directory:

    OMP_NUM_THREADS=1 /usr/bin/python3 tools/bench_objcryst_pbso4.py [xray]

It writes no file.
"""
import math
import os
import statistics
import sys
import time

import numpy as np

os.environ.setdefault("OMP_NUM_THREADS", "1")

from pyobjcryst import refinableobj  # noqa: E402
from pyobjcryst.atom import Atom  # noqa: E402
from pyobjcryst.crystal import Crystal  # noqa: E402
from pyobjcryst.lsq import LSQ  # noqa: E402
from pyobjcryst.powderpattern import PowderPattern  # noqa: E402
from pyobjcryst.radiation import RadiationType  # noqa: E402
from pyobjcryst.reflectionprofile import ReflectionProfileType  # noqa: E402
from pyobjcryst.scatteringpower import ScatteringPowerAtom  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
XRAY = sys.argv[1:] == ["xray"]
DATA = os.path.join(HERE, "..", "examples", "pbso4", "pbso4x.dat" if XRAY else "pbso4n.dat")

ATOMS = [("Pb", "Pb", 0.19, 0.25, 0.17), ("S", "S", 0.07, 0.25, 0.68), ("O1", "O", -0.09, 0.25, 0.59),
         ("O2", "O", 0.19, 0.25, 0.54), ("O3", "O", 0.08, 0.03, 0.81)]


def read_pattern():
    with open(DATA) as f:
        first = f.readline().split()
        start, step, end = float(first[0]), float(first[1]), float(first[2])
        counts = [float(v) for line in f for v in line.split()]
    n = int((end - start) / step + 1.5)
    y = np.array(counts[:n])
    x = np.radians(start + step * np.arange(n))
    return x, y


def main():
    c = Crystal(8.48, 5.40, 6.96, "Pnma")
    powers = {}
    for label, el, x, y, z in ATOMS:
        sp = ScatteringPowerAtom(label, el)
        sp.SetBiso(1.0)
        c.AddScatteringPower(sp)
        powers[label] = sp
        c.AddScatterer(Atom(x, y, z, label, sp))
    x, y = read_pattern()
    p = PowderPattern()
    if XRAY:
        p.SetRadiationType(RadiationType.RAD_XRAY)
        p.GetRadiation().SetWavelength("Cu", 0.5)
    else:
        p.SetRadiationType(RadiationType.RAD_NEUTRON)
        p.SetWavelength(1.909)
    p.SetPowderPatternX(x)
    p.SetPowderPatternObs(y)
    bg = p.AddPowderPatternBackground()
    bx = np.radians(np.array([10.0, 35.0, 65.0, 95.0, 125.0, 160.0 if XRAY else 156.0]))
    bg.SetInterpPoints(bx, np.full(bx.shape, 160.0 if XRAY else 200.0))
    pd = p.AddPowderPatternDiffraction(c)
    pd.SetReflectionProfilePar(ReflectionProfileType.PROFILE_PSEUDO_VOIGT, math.radians(0.1 if XRAY else 0.6) ** 2, 0.0, 0.0,
                               0.5, 0.0)
    lsq = LSQ()
    lsq.SetRefinedObj(p, 0, True, True)
    lsq.PrepareRefParList(True)
    lsqr = lsq.GetCompiledRefinedObj()
    lsqr.FixAllPar()
    for stage in (["Zero"], [refinableobj.refpartype_scattdata_background], ["a", "b", "c"], ["W", "U", "V"],
                  ["Eta0"]):
        for name in stage:
            lsq.SetParIsFixed(name, False)
        lsq.SafeRefine(nbCycle=5, useLevenbergMarquardt=True, silent=True)
    # Coordinates and B of every atom (y only for O3: the 4c atoms keep y = 1/4), the scale,
    # the shape and the asymmetry. The compiled list repeats the atom parameters' names with a
    # "~" per earlier atom.
    for i in range(lsqr.GetNbPar()):
        name = lsqr.GetPar(i).GetName()
        base, rank = name.rstrip("~"), len(name) - len(name.rstrip("~"))
        if base in ("x", "z", "Biso") or (base == "y" and rank == 4) or name in ("Scale_", "Eta1", "Asym0", "Asym1"):
            lsqr.GetPar(i).SetIsFixed(False)
    if os.environ.get("KV_VERBOSE"):
        print([lsqr.GetPar(i).GetName() for i in range(lsqr.GetNbPar())])
    free = sum(1 for i in range(lsqr.GetNbPar()) if not lsqr.GetPar(i).IsFixed())
    times = []
    for _ in range(10):
        t = time.perf_counter()
        lsq.Refine(1, True, True)
        times.append(time.perf_counter() - t)
    print("libobjcryst %s: %d free parameters, least-squares cycle %.3f s (median of %d), Rp %.2f %% Rwp %.2f %%" % (
        "pyobjcryst", free, statistics.median(times), len(times), 100 * p.GetR(), 100 * p.GetRw()))
    uc = c.GetLatticePar()
    print("cell %.5f %.5f %.5f  zero %.4f deg" % (uc[0], uc[1], uc[2], math.degrees(p.GetPar("Zero").GetValue())))
    for i in range(c.GetNbScatterer()):
        s = c.GetScatterer(i)
        print("%-3s %9.5f %9.5f %9.5f  B %.3f" % (s.GetName(), s.X, s.Y, s.Z, powers[s.GetName()].GetBiso()))


if __name__ == "__main__":
    main()
