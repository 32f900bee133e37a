#!/usr/bin/python3
"""Writes the fixture of the constant-wavelength pattern tests: the calculated profile, point
by point, of two structures of tools/gen_sfac_fixtures.py, PbSO4 (Pnma) with neutrons at
1.909 A and a P2(1)2(1)2(1) structure with X-rays at 1.5406 A (form factors, f' and f''),
from independent pieces: |F|^2 of cctbx's direct summation (the structure-factor fixture's
values, whole cell; the Friedel mean for X-rays), the multiplicities of cctbx
(miller.set.multiplicities), numpy's 2theta and Lorentz-polarisation factor
(1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta), and pseudo-Voigt peaks of unit area
(FWHM^2 = U tan^2 theta + V tan theta + W, eta0) counted within Wdt FWHM.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_cw_pattern_fixture.py

Output: refinement/tests/data/cw_pattern_fixture.txt.
"""
import os

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "refinement", "tests", "data")
OUT = os.path.join(DATA, "cw_pattern_fixture.txt")

cases, cur = {}, None
for line in open(os.path.join(DATA, "sfac_nuclear_cases.txt")):
    w = line.split()
    if not w or w[0].startswith("#"):
        continue
    if w[0] == "case":
        cur = cases.setdefault(w[1], {"refl": []})
    elif w[0] == "cell":
        cur["cell"] = [float(v) for v in w[1:7]]
    elif w[0] == "group":
        cur["group"] = " ".join(w[1:])
    elif w[0] == "refl":
        h = tuple(int(float(v)) for v in w[1:4])
        fp = complex(float(w[5]), float(w[6]))
        fm = complex(float(w[7]), float(w[8]))
        cur["refl"].append((h, 0.5 * (abs(fp) ** 2 + abs(fm) ** 2)))
out = open(OUT, "w")
put = lambda k, v: out.write(k + " " + " ".join("%.10g" % float(a) for a in np.atleast_1d(v)) + "\n")


def pattern(name, case, lam, cthm, lo, hi, U, V, W, eta, scale, Wdt):
    """One pattern: the case's reflections folded to one per Friedel-mmm orbit (h, k, l >= 0;
    every member has the same Friedel mean of |F|^2), inside lo..hi degrees."""
    c = cases[case]
    seen = {}
    for h, F2 in c["refl"]:
        seen.setdefault(tuple(abs(v) for v in h), F2)
    xs = crystal.symmetry(unit_cell=c["cell"], space_group_symbol=c["group"])
    idx = list(seen)
    mult = list(miller.set(xs, flex.miller_index(idx), anomalous_flag=False).multiplicities().data())
    a, b, cc = c["cell"][:3]
    rows = []
    for h, m in zip(idx, mult):
        Q = (h[0] / a) ** 2 + (h[1] / b) ** 2 + (h[2] / cc) ** 2
        s = lam * np.sqrt(Q) / 2
        if s >= 1:
            continue
        th = np.arcsin(s)
        tth = 2 * np.degrees(th)
        if lo < tth < hi:
            L = (1 + cthm * np.cos(2 * th) ** 2) / (2 * s * s * np.cos(th))
            H = np.sqrt(U * np.tan(th) ** 2 + V * np.tan(th) + W)
            rows.append((h, seen[h], m, tth, L, H))
    rows.sort(key=lambda r: r[3])
    x = np.float32(lo - 2.0 + 0.05 * np.arange(int((hi - lo + 4.0) / 0.05) + 1)).astype(np.float64)
    yc = np.zeros_like(x)
    for h, F2, m, tth, L, H in rows:
        d = x - tth
        t = (d / H) ** 2
        sel = t <= Wdt ** 2
        pv = (1 - eta) * 0.93943727 * np.exp(-4 * np.log(2) * t[sel]) + eta * 0.63661975 / (1 + 4 * t[sel])
        yc[sel] += F2 * m * L * scale * pv / H
    out.write("case %s\n" % name)
    put("values", [lam, U, V, W, eta, scale, Wdt, cthm])
    out.write("source %s\n" % case)
    for h, F2, m, tth, L, H in rows:
        put("refl", [h[0], h[1], h[2], F2, m, tth, L, H])
    put("x", x)
    put("yc", yc)
    print(name, len(rows), "reflections")


# Neutrons: no polarisation (Cthm 0 stands for none).
pattern("neutron", "pbso4_neutron", 1.909, 0.0, 12.0, 98.0, 0.02, -0.04, 0.05, 0.35, 0.002, 8.0)
pattern("xray", "p212121_xray_anomalous", 1.5406, 0.8, 12.0, 70.0, 0.01, -0.01, 0.012, 0.5, 0.01, 8.0)
out.close()
