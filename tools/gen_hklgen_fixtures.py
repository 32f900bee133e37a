#!/usr/bin/python3
"""Reflection positions of the plot program's HKL generation, from cctbx.

For F m -3 m with a = 4.05 and sin(theta)/lambda up to 0.5, the unique reflections
(Friedel pairs merged) with their multiplicities, as 2theta at 1.5406 A and as d.
Writes plot/tests/data/hklgen_fm3m.txt: "h k l mult s 2theta d" per line, by increasing s.
"""
import math
import os

from cctbx import crystal, miller

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "plot", "tests", "data", "hklgen_fm3m.txt")

sym = crystal.symmetry(unit_cell=(4.05, 4.05, 4.05, 90, 90, 90), space_group_symbol="F m -3 m")
smax = 0.5
ms = miller.build_set(sym, anomalous_flag=False, d_min=1.0 / (2.0 * smax))
rows = []
for h, d, m in zip(ms.indices(), ms.d_spacings().data(), ms.multiplicities().data()):
    s = 1.0 / (2.0 * d)
    rows.append((s, h, m, d))
rows.sort()
with open(out, "w") as f:
    f.write("# h k l mult s 2theta(1.5406) d, F m -3 m a = 4.05, s <= 0.5 (cctbx)\n")
    for s, h, m, d in rows:
        tt = 2.0 * math.degrees(math.asin(1.5406 * s))
        f.write("%d %d %d %d %.8f %.6f %.8f\n" % (h[0], h[1], h[2], m, s, tt, d))
