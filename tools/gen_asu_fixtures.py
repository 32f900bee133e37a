#!/usr/bin/python3
"""Writes the asymmetric-unit and anomalous-list fixture of Murvlib's reflection tests from
cctbx (sgtbx and miller, Debian python3-cctbx). Run with Debian's /usr/bin/python3 from any
directory:

    /usr/bin/python3 tools/gen_asu_fixtures.py

murvlib/tests/data/reflection_asu_cctbx.txt, one tab-separated line per group:
  label  hall  a b c alpha beta gamma  smax  sphere  laue  anomalous
One group of every Laue class, the three monoclinic axes, both trigonal -3m settings (-3m1
and -31m), the rhombohedral groups on hexagonal and on rhombohedral axes, and a few acentric
groups whose reflection lists without Friedel's law are tested. The cell is cctbx's
any_compatible_unit_cell(volume=400), written with six decimals (the tests read it back in
single precision); smax (sin(theta)/lambda, 1/angstrom) lies halfway across a gap of at least
one part in a thousand between two consecutive values of sin(theta)/lambda, with about
TARGET classes below it, so no reflection lies near the limit whatever the precision.
  sphere     the number of non-absent reflections (0,0,0 excluded) with s <= smax: the sum of
             the multiplicities of every list below;
  laue       ';'-separated "h k l" of cctbx's asymmetric unit with anomalous_flag False, one
             per class of reflections equivalent under the Laue group;
  anomalous  ';'-separated "h k l m" of cctbx's asymmetric unit with anomalous_flag True, one
             per class under the point group alone, with that class's multiplicity; "-" for
             the groups whose anomalous lists are not tested.
Nothing is random, so a re-run writes the same bytes.
"""
import os

from cctbx import miller

from cctbx_helpers import shell_limit, symmetry_of

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "reflection_asu_cctbx.txt")
TARGET = 150

# label, Hall symbol, anomalous list written
GROUPS = [
    ("P-1", "-P 1", False),
    ("P2/m b", "-P 2y", False),
    ("P2/m c", "-P 2", False),
    ("P2/m a", "-P 2x", False),
    ("Pmmm", "-P 2 2", False),
    ("P4/m", "-P 4", False),
    ("P4/mmm", "-P 4 2", False),
    ("P-3", "-P 3", False),
    ("P-3m1", "-P 3 2\"", False),
    ("P-31m", "-P 3 2", False),
    ("P321", "P 3 2\"", False),
    ("P3m1", "P 3 -2\"", False),
    ("P6/m", "-P 6", False),
    ("P6/mmm", "-P 6 2", False),
    ("Pm-3", "-P 2 2 3", False),
    ("Pm-3m", "-P 4 2 3", False),
    ("R-3 hex", "-R 3", False),
    ("R-3 rho", "-P 3*", False),
    ("R-3m hex", "-R 3 2\"", False),
    ("R-3m rho", "-P 3* 2", False),
    ("R32 hex", "R 3 2\"", False),
    ("P1", "P 1", True),
    ("P21", "P 2yb", True),
    ("P63mc", "P 6c -2c", True),
    ("P4mm", "P 4 -2", True),
    ("R3m hex", "R 3 -2\"", True),
    ("Pnma", "-P 2ac 2n", True),
]


def line(label, hall, anomalous):
    g, params, cs = symmetry_of(hall, 400)
    smax = shell_limit(cs, TARGET, 0.4)
    d_min = 0.5 / smax
    laue = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    anom = miller.build_set(cs, anomalous_flag=True, d_min=d_min)
    sphere = sum(g.multiplicity(h, True) for h in anom.indices())
    assert sphere == sum(g.multiplicity(h, False) for h in laue.indices())
    laue_text = ";".join(sorted("%d %d %d" % h for h in laue.indices()))
    anom_text = "-"
    if anomalous:
        anom_text = ";".join(sorted("%d %d %d %d" % (h + (g.multiplicity(h, True),)) for h in anom.indices()))
    return "\t".join([label, hall, " ".join("%.6f" % p for p in params), "%.7f" % smax, str(sphere), laue_text,
                      anom_text])


def main():
    with open(OUT, "w") as f:
        f.write("# Asymmetric units and anomalous lists from cctbx miller.build_set (tools/gen_asu_fixtures.py): "
                "label, Hall symbol, cell, smax, sphere count, Laue classes 'h k l', anomalous classes 'h k l m'\n")
        for label, hall, anomalous in GROUPS:
            f.write(line(label, hall, anomalous) + "\n")


if __name__ == "__main__":
    main()
