#!/usr/bin/python3
"""Reference values of the global-search core's tests (refinement/tests/data/):

  search_sfac_cases.txt   two acentric and centric X-ray structures with anisotropic atoms and
                          anomalous scattering (P 21/c and P 21 21 21), with F(h) and F(-h) of
                          every listed reflection from cctbx's direct summation, in the layout
                          of sfac_nuclear_cases.txt (the nuclear kernel's cases).
  search_ff_cache.txt     form factors as the search's cache must hold them: X-ray f0(s) of
                          cctbx's it1992 coefficients at sin(theta)/lambda = s, evaluated by
                          cctbx; the electron factor from the same f0 by the Mott-Bethe formula;
                          the magnetic <j0>(s) of two ions from periodictable's magnetic form
                          factors.

Run: /usr/bin/python3 tools/gen_search_fixtures.py
(python3-cctbx, python3-periodictable)
"""
import math
import os

import periodictable
import periodictable.magnetic_ff  # noqa: F401  (loads the magnetic tables)
from cctbx.eltbx import xray_scattering

from cctbx_helpers import cctbx_version
from gen_sfac_fixtures import Case, case_head_lines, f_calc, reflections, structure

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data")


def case_lines(case):
    xs = structure(case)
    lines = case_head_lines(case, xs)
    hkls = list(reflections(case, xs).indices())
    d = f_calc(xs, hkls)
    for h in hkls:
        fp_, fm_ = d[h], d[tuple(-i for i in h)]
        stl2 = xs.unit_cell().d_star_sq(h) / 4.0
        lines.append("refl %d %d %d %.8f %.6f %.6f %.6f %.6f" % (
            h[0], h[1], h[2], stl2, fp_.real, fp_.imag, fm_.real, fm_.imag))
    lines += ["end", ""]
    return lines


def write_cases():
    p21c = Case("p21c_xray_aniso_anomalous", "P 1 21/c 1", (7.42, 9.13, 10.27, 90, 101.3, 90), "xray", [
        ("Cu1", "cu", 0.1287, 0.0512, 0.2231, 0.0, 1.0, [0.0041, 0.0029, 0.0023, 0.0004, 0.0011, -0.0002]),
        ("Cl1", "cl", 0.3318, 0.2107, 0.0987, 0.0, 1.0, [0.0062, 0.0045, 0.0038, -0.0009, 0.0014, 0.0006]),
        ("N1", "n", 0.7421, 0.3855, 0.4012, 1.30, 1.0, None),
        ("O1", "o", 0.5566, 0.1178, 0.3321, 0.0, 0.8, [0.0075, 0.0058, 0.0049, 0.0012, 0.0021, -0.0008])],
        d_min=1.4, anom_col=3, limit=120)
    p212121 = Case("p212121_xray_aniso_anomalous", "P 21 21 21", (6.12, 7.77, 9.05, 90, 90, 90), "xray", [
        ("Br1", "br", 0.0911, 0.1762, 0.2583, 0.0, 1.0, [0.0088, 0.0061, 0.0049, 0.0007, -0.0012, 0.0010]),
        ("S1", "s", 0.4123, 0.3390, 0.0741, 0.0, 1.0, [0.0071, 0.0052, 0.0041, -0.0005, 0.0009, 0.0004]),
        ("C1", "c", 0.6650, 0.0493, 0.4418, 1.75, 1.0, None),
        ("O1", "o", 0.2877, 0.6001, 0.6624, 2.10, 0.7, None)], d_min=1.3, anom_col=3, limit=120)
    lines = ["# Structure factors by direct summation, written by tools/gen_search_fixtures.py %s" % cctbx_version(),
             "# case NAME / group HM / cell a b c alpha beta gamma / radiation xray",
             "# species TYPE a1 b1 a2 b2 a3 b3 a4 b4 c f' f'' Z",
             "# atom LABEL TYPE x y z B Occ b11 b22 b33 b12 b13 b23   (Occ with the site multiplicity)",
             "# refl h k l stl2 ReF(h) ImF(h) ReF(-h) ImF(-h)   (whole cell)", ""]
    for case in (p21c, p212121):
        lines += case_lines(case)
    open(os.path.join(OUT, "search_sfac_cases.txt"), "w").write("\n".join(lines))


def write_ff_cache():
    s_values = [0.05, 0.2, 0.35, 0.5, 0.8, 1.1]
    lines = ["# Form factors of the search's cache, written by tools/gen_search_fixtures.py %s" % cctbx_version(),
             "# xray LABEL Z FP a1 b1 a2 b2 a3 b3 a4 b4 c / value S F0+FP   (cctbx it1992 at s)",
             "# electron LABEL Z a1 b1 a2 b2 a3 b3 a4 b4 c / value S (Z-F0)*0.023934/S^2   (F0 from cctbx)",
             "# magnetic ION A a B b C c D / value S J0   (periodictable's <j0> at Q = 4 pi s)"]
    for lab, z, fp in (("Fe3+", 26, -1.179), ("O", 8, 0.047), ("Si", 14, 0.244)):
        g = xray_scattering.it1992(lab, True).fetch()
        co = []
        for a, b in zip(g.array_of_a(), g.array_of_b()):
            co += [a, b]
        lines.append("xray %s %d %.4f %s %.6f" % (lab, z, fp, " ".join("%.6f" % v for v in co), g.c()))
        for s in s_values:
            lines.append("value %.3f %.7f" % (s, g.at_stol(s) + fp))
    for lab, z in (("C", 6), ("O", 8)):
        g = xray_scattering.it1992(lab, True).fetch()
        co = []
        for a, b in zip(g.array_of_a(), g.array_of_b()):
            co += [a, b]
        lines.append("electron %s %d %s %.6f" % (lab, z, " ".join("%.6f" % v for v in co), g.c()))
        for s in s_values:
            lines.append("value %.3f %.7f" % (s, (z - g.at_stol(s)) * 0.023934 / (s * s)))
    for el, charge in ((periodictable.Fe, 3), (periodictable.Mn, 2)):
        ff = el.magnetic_ff[charge]
        lines.append("magnetic %s%d+ %s" % (el.symbol, charge, " ".join("%.4f" % v for v in ff.j0)))
        for s in s_values:
            lines.append("value %.3f %.7f" % (s, ff.j0_Q(4 * math.pi * s)))
    open(os.path.join(OUT, "search_ff_cache.txt"), "w").write("\n".join(lines) + "\n")


def main():
    write_cases()
    write_ff_cache()


if __name__ == "__main__":
    main()
