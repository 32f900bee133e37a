#!/usr/bin/python3
"""Writes the fixture of the refinement engine's reflection-generation tests from cctbx
(sgtbx, uctbx and miller of Debian's python3-cctbx). Run with Debian's /usr/bin/python3 from
any directory:

    /usr/bin/python3 tools/gen_reflection_generation_fixtures.py

refinement/tests/data/reflection_generation_cctbx.txt holds one block per case: a space group
of each crystal family and centring (Hall symbol as cctbx spells it), a cell, a wavelength
and a largest 2theta. cctbx's miller.build_set(anomalous_flag=False, d_min) with
d_min = lambda / (2 sin(2theta_max / 2)) gives the index set; each reflection is written with
its multiplicity (multiplicities(), Friedel pairs merged), d (unit_cell.d) and 2theta in
degrees (unit_cell.two_theta). The engine generates the same phase as a profile-matching
phase (no width margin) between 2theta = 1 degree and 2theta_max; 2theta_max is chosen (or
checked, for the cases given with a number) so that no reflection lies within 0.002 degrees of
it and none has d above the 1-degree limit, so single precision cannot move a reflection across
a limit.

Block layout:
  case <name>
  hall <Hall symbol>
  hm <Hermann-Mauguin symbol, for a Hall symbol with a change of basis>
  cell a b c alpha beta gamma
  lambda <wavelength>  tthmax <2theta max>
  count <reflections> <total multiplicity>
  then one line per reflection: h k l mult d tth
  end
"""
import math
import os

from cctbx import crystal, miller, sgtbx

from cctbx_helpers import cctbx_version

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "reflection_generation_cctbx.txt")

LAMBDA = 1.5406
TTH_MIN = 1.0

# name, cctbx symbol, cell, 2theta max
CASES = [
    ("triclinic P", "P -1", (5.1, 6.2, 7.3, 80.0, 95.0, 110.0), 60.0),
    ("monoclinic P", "P 1 21/c 1", (5.4, 9.1, 7.7, 90.0, 104.5, 90.0), 70.0),
    ("monoclinic C", "C 1 2/c 1", (9.8, 5.6, 7.1, 90.0, 111.0, 90.0), 75.0),
    ("orthorhombic P", "P n m a", (8.48, 5.40, 6.96, 90.0, 90.0, 90.0), 70.0),
    ("orthorhombic C", "C m c m", (3.8, 9.7, 6.4, 90.0, 90.0, 90.0), 90.0),
    ("orthorhombic A", "A m a 2", (5.2, 6.3, 7.9, 90.0, 90.0, 90.0), 80.0),
    ("orthorhombic I", "I b a m", (6.1, 7.2, 5.3, 90.0, 90.0, 90.0), 90.0),
    ("orthorhombic F", "F d d d :2", (8.2, 9.4, 10.6, 90.0, 90.0, 90.0), 80.0),
    ("tetragonal P", "P 42/m n m", (4.59, 4.59, 2.96, 90.0, 90.0, 90.0), 140.0),
    ("tetragonal I", "I 41/a m d :2", (5.0, 5.0, 12.0, 90.0, 90.0, 90.0), 120.0),
    ("trigonal P -3m1", "P -3 m 1", (4.1, 4.1, 6.7, 90.0, 90.0, 120.0), 100.0),
    ("trigonal P -31m", "P -3 1 m", (5.2, 5.2, 4.4, 90.0, 90.0, 120.0), 100.0),
    ("trigonal R hexagonal axes", "R -3 c :H", (5.0, 5.0, 13.0, 90.0, 90.0, 120.0), 120.0),
    ("trigonal R rhombohedral axes", "R -3 m :R", (6.1, 6.1, 6.1, 58.0, 58.0, 58.0), 90.0),
    ("hexagonal P 6/m", "P 6/m", (7.3, 7.3, 3.9, 90.0, 90.0, 120.0), 90.0),
    ("hexagonal P 63/mmc", "P 63/m m c", (3.2, 3.2, 5.2, 90.0, 90.0, 120.0), 130.0),
    ("cubic P", "P m -3 m", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), 120.0),
    ("cubic P a-3", "P a -3", (5.4, 5.4, 5.4, 90.0, 90.0, 90.0), 110.0),
    ("cubic I", "I a -3", (9.4, 9.4, 9.4, 90.0, 90.0, 90.0), 70.0),
    ("cubic F", "F m -3 m", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0), 150.0),
    ("cubic F d-3m", "F d -3 m :2", (8.08, 8.08, 8.08, 90.0, 90.0, 90.0), 120.0),
]

GAP = 0.002  # degrees


def build(symbol, cell, tth_max):
    d_min = LAMBDA / (2.0 * math.sin(math.radians(tth_max / 2.0)))
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    return cs, ms


def clear_of_limits(cs, ms, tth_max):
    uc = cs.unit_cell()
    d_max = LAMBDA / (2.0 * math.sin(math.radians(TTH_MIN / 2.0)))
    for h in ms.indices():
        if uc.d(h) > d_max * 0.999:
            return False
    # the nearest reflection above the limit must also keep its distance
    _, wider = build(cs.space_group_info().type().lookup_symbol(), uc.parameters(), tth_max + 1.0)
    for h in wider.indices():
        t = uc.two_theta(h, LAMBDA, deg=True)
        if abs(t - tth_max) < GAP:
            return False
    return True


def main():
    lines = ["# Reflection generation by Laue class against cctbx " + cctbx_version() +
             "; written by tools/gen_reflection_generation_fixtures.py"]
    for name, symbol, cell, tth_max in CASES:
        cs, ms = build(symbol, cell, tth_max)
        if not clear_of_limits(cs, ms, tth_max):
            raise SystemExit("case %s: a reflection lies near a limit" % name)
        uc = cs.unit_cell()
        hall = cs.space_group_info().type().hall_symbol().strip()
        mult = ms.multiplicities().data()
        rows = []
        for h, m in zip(ms.indices(), mult):
            rows.append((uc.d(h), h, m, uc.two_theta(h, LAMBDA, deg=True)))
        rows.sort(key=lambda r: (-r[0], r[1]))
        lines.append("case " + name)
        lines.append("hall " + hall)
        lines.append("hm " + cs.space_group_info().type().lookup_symbol())
        lines.append("cell " + " ".join("%.4f" % x for x in cell))
        lines.append("lambda %.4f  tthmax %.3f" % (LAMBDA, tth_max))
        lines.append("count %d %d" % (len(rows), sum(mult)))
        for d, h, m, t in rows:
            lines.append("%d %d %d %d %.6f %.5f" % (h[0], h[1], h[2], m, d, t))
        lines.append("end")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
