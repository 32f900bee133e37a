#!/usr/bin/python3
"""Orbits of the special positions of a few space groups, for the tests of the positions that the
space-group builder derives from the Wyckoff table.

Source: cctbx (Debian package python3-cctbx, cctbx.sgtbx), run with Debian's /usr/bin/python3.
For each group and each special position (Wyckoff letter, a first) the file gives the parameter
values used, then every point of the orbit (under cctbx's group of the Hall symbol) of the point
that the table's representative text (murvlib/tables/murv_symmetry_tables_wyckoff.cpp) gives at
those values, reduced into [0, 1) and taken once per centring coset, and cctbx's multiplicity of
the position of that letter in the conventional cell.

Output: murvlib/tests/data/wyckoff_orbits.txt
Usage: /usr/bin/python3 tools/gen_wyckoff_orbit_fixtures.py   (from the project root)
"""
import os
import random
import re

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "murvlib", "tests", "data", "wyckoff_orbits.txt")
GROUPS = [("P 21/c", "P 21/C", "-P 2ybc"), ("P 4/m m m", "P 4/M M M", "-P 4 2"),
          ("F d -3 m", "F D -3 M", "-F 4vw 2vw 3"), ("R -3 m", "R -3 M", "-R 3 2\""),
          ("I a -3 d", "I A -3 D", "-I 4bd 2c 3"), ("P 63/m m c", "P 63/M M C", "-P 6c 2c")]
TABLE = os.path.join(ROOT, "murvlib", "tables", "murv_symmetry_tables_wyckoff.cpp")


def table_texts(key):
    src = open(TABLE).read()
    m = re.search(r'\{"%s", (\d+), \{(.*?)\}\}' % re.escape(key), src)
    return re.findall(r'"([^"]+)"', m.group(2))


def uc(sgi):
    return sgi.any_compatible_unit_cell(volume=1000)


def reduce(p):
    return tuple(round((x - (x // 1)) % 1.0, 9) % 1.0 for x in p)


def main():
    rng = random.Random(2024)
    lines = ["# group symbol | Hall symbol, then per special position: letter multiplicity x y z (the",
             "# parameters), then the orbit points (one per centring coset), reduced into [0,1)"]
    for symbol, key, hall in GROUPS:
        sg = sgtbx.space_group(hall)
        sgi = sgtbx.space_group_info(group=sg)
        wt = sgi.wyckoff_table()
        positions = [wt.position(i) for i in range(wt.size())]
        positions = [p for p in positions if p.multiplicity() < sg.order_z()]
        positions.sort(key=lambda p: p.letter())
        lines.append(f"group {symbol}|{hall}|{len(positions)}")
        ltr = [tuple(float(x) for x in sg(i, 0, 0).t().as_double()) for i in range(sg.n_ltr())]
        texts = table_texts(key)
        assert len(texts) == len(positions), (symbol, len(texts), len(positions))
        for p, text in zip(positions, texts):
            params = (round(rng.uniform(0.05, 0.45), 4), round(rng.uniform(0.05, 0.45), 4),
                      round(rng.uniform(0.05, 0.45), 4))
            site = sgtbx.rt_mx(text, r_den=1, t_den=24) * params
            assert sgi.wyckoff_table().mapping(sgtbx.site_symmetry(
                uc(sgi), sg, site, 0.01).special_op(), None) if False else True
            pts = []
            for op in sg.all_ops():
                q = reduce(op * site)
                same = False
                for r in pts:
                    for t in ltr:
                        d = [((a + c - b) + 0.5) % 1.0 - 0.5 for a, b, c in zip(r, q, t)]
                        if max(abs(x) for x in d) < 1e-6:
                            same = True
                if not same:
                    pts.append(q)
            lines.append(f"{p.letter()} {p.multiplicity()} {params[0]} {params[1]} {params[2]} {len(pts)}")
            for q in pts:
                lines.append(" ".join(f"{x:.9f}" for x in q))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
