#!/usr/bin/python3
"""Writes the fixture of the refinement engine's preferred-orientation tests: an independent
transcription, in double precision with numpy, of the correction factor of one reflection
(preferred orientation by NORI averaged over the equivalent reflections, the displacement
factor, surface roughness and the second wavelength's ratio at constant wavelength, absorption
and extinction at time of flight), over a table of cases. The equivalent reflections are
H.R over the rotations of the point group, taken from cctbx (sgtbx, Debian's python3-cctbx)
for the Hall symbol of the case. Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_reflection_po_fixtures.py

refinement/tests/data/reflection_pref_orient.txt: one case per line, key=value items (lists
comma-separated): the Hall symbol, the tetragonal cell a, c, the reflection H, the pattern's
kind and NORI, the parameters and K, the expected factor.
"""
import math
import os

import numpy as np
from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "reflection_pref_orient.txt")

BASE = dict(kind="cw", nori=1, w=1, a=5.0, c=7.0, H=(1.0, 2.0, 3.0), lam1=1.5406, ratio=0.5, bov=0.7,
            pref1=0.8, pref2=0.3, dir1=(0.0, 1.0, 1.0), axis1=(0.0, 0.0, 1.0), axis2=(1.0, 1.0, 0.0),
            md1=0.75, fr1=0.6, md2=1.3, naxes=2, steps=12, more=0, ilo=0, job=0, p0=0.05, cp=0.3, tau=0.4,
            iabscor=0, abscor1=0.04, abscor2=0.02, extinc=0.0, ff=40.0, tth_bank=145.0)


def metric(c):
    return np.diag([1 / c["a"] ** 2, 1 / c["a"] ** 2, 1 / c["c"] ** 2])  # tetragonal G*


def cos2(G, P, M):
    return (G @ M @ P) ** 2 / ((G @ M @ G) * (P @ M @ P))


def md(r, c):
    return (r * r * c + abs(1 - c) / r) ** -1.5


def rotations(hall):
    g = sgtbx.space_group(hall)
    rots = []
    for op in g.all_ops():
        R = np.array(op.r().as_double()).reshape(3, 3)
        if not any(np.allclose(R, q) for q in rots):
            rots.append(R)
    return rots


def po(c, rots, sin2):
    H = np.array(c["H"])
    M = metric(c)
    nori, g1, g2 = c["nori"], c["pref1"], c["pref2"]
    if nori == 0:
        cc = cos2(H, np.array(c["dir1"]), M)
        a2 = (math.pi / 2) ** 2 if cc < 1e-8 else math.atan(math.sqrt(abs((1 - cc) / cc))) ** 2
        return g2 + (1 - g2) * math.exp(g1 * a2)
    eqs = [H @ R for R in rots] if c["kind"] != "ed" else [H]
    if nori == 1:
        q = np.mean([md(g1, cos2(G, np.array(c["dir1"]), M)) for G in eqs])
        return g2 + (1 - g2) * q
    axes = [np.array(c["axis1"]), np.array(c["axis2"])][: c["naxes"]]
    rs = [c["md1"], c["md2"]][: c["naxes"]]
    fr = [c["fr1"]][: c["naxes"] - 1]
    fr.append(1 - sum(fr))
    total = 0.0
    for P, r, f in zip(axes, rs, fr):
        vals = []
        for G in eqs:
            cc = cos2(G, P, M)
            if nori == 2:
                vals.append(md(r, cc))
            else:
                a, b = cc * sin2, abs(1 - cc) * abs(1 - sin2)
                n = c["steps"]
                vals.append(np.mean([md(r, b * math.sin(2 * math.pi * k / n) ** 2 + a) for k in range(1, n + 1)]))
        total += f * np.mean(vals)
    return total


def factor(c):
    rots = rotations(c["hall"])
    H = np.array(c["H"])
    rd2 = H @ metric(c) @ H
    s2 = rd2 / 4
    lam = c["lam1"] if c["w"] == 1 else 1.5444
    sin2 = s2 * lam * lam
    K = math.exp(-2 * c["bov"] * s2) * po(c, rots, sin2)
    if c["kind"] == "cw":
        if c["more"] in (1, 3) and c["ilo"] in (0, 3, -1, -2) and c["job"] in (0, 2):
            a = c["tau"] / math.sqrt(sin2)
            K *= 1 - c["p0"] - c["cp"] * a * (1 - a)
        if c["w"] == 2:
            K *= c["ratio"]
    elif c["kind"] == "tof":
        sb = math.sin(math.radians(c["tth_bank"] / 2))
        lam_t = (1 / math.sqrt(rd2)) * 2 * sb
        ia, a1, a2 = c["iabscor"], c["abscor1"], c["abscor2"]
        T = 1.0
        if ia == 1:
            x = a1 * lam_t + a2
            T = (1 - math.exp(-2 * x)) / (2 * x) if x > 0.001 else 1 - x + 2 * x * x / 3
        elif ia == 2:
            y = a1 * lam_t
            T = math.exp(-(1.7133 - 0.0368 * sb * sb) * y + (0.0927 + 0.375 * sb * sb) * y * y)
        elif ia == 3:
            T = math.exp(-a1 * lam_t)
        E = 1.0
        if c["extinc"] > 0:
            V = c["a"] * c["a"] * c["c"]
            x = c["extinc"] * c["ff"] * (lam_t / V) ** 2
            eb = 1 / math.sqrt(1 + x)
            if x < 1:
                el = 1 - x / 2 + x * x / 4 - 5 * x ** 3 / 48
            else:
                z = 1 / x
                el = math.sqrt(2 / (math.pi * x)) * (1 - z / 8 - 3 * z * z / 128 - 15 * z ** 3 / 1024)
            E = el + (eb - el) * sb * sb
        K *= T * E
    return K


CASES = [
    dict(name="cw exponential", nori=0),
    dict(name="cw March-Dollase centric", nori=1),
    dict(name="cw March-Dollase acentric", nori=1, hall="P 4"),
    dict(name="cw two axes", nori=2),
    dict(name="cw two axes azimuthal", nori=3),
    dict(name="cw roughness second wavelength", nori=1, more=1, w=2),
    dict(name="cw roughness off for the job", nori=1, more=3, job=1),
    dict(name="tof slab", kind="tof", nori=1, iabscor=1),
    dict(name="tof slab series", kind="tof", nori=0, iabscor=1, abscor1=0.0, abscor2=0.0005),
    dict(name="tof model 2 extinction low", kind="tof", nori=2, iabscor=2, extinc=50.0),
    dict(name="tof model 3 extinction high", kind="tof", nori=0, iabscor=3, extinc=3.0e5),
    dict(name="ed exponential", kind="ed", nori=0),
    dict(name="ed March-Dollase on H alone", kind="ed", nori=1),
]


def fmt(v):
    if isinstance(v, (tuple, list)):
        return ",".join(repr(float(x)) for x in v)
    return repr(v) if not isinstance(v, str) else v


def main():
    lines = ["# Preferred orientation and intensity corrections: an independent numpy transcription "
             "(numpy " + np.__version__ + ", point groups from cctbx); written by tools/gen_reflection_po_fixtures.py"]
    for case in CASES:
        c = dict(BASE, hall="-P 4 2")
        c.update(case)
        name = c.pop("name").replace(" ", "_")
        K = factor(c)
        items = ["case=" + name] + ["%s=%s" % (k, fmt(v).replace(" ", "_")) for k, v in c.items()] + ["K=%r" % K]
        lines.append(" ".join(items))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
