#!/usr/bin/python3
"""Site multiplicities, site-symmetry orders, orbits and Laue classes for the run set-up's
atom-table and symmetry-block tests (refinement/tests/data/setup_sites/settings.tsv).

Source: cctbx (Debian's python3-cctbx), independent of our symmetry library. For every
space-group setting of cctbx's symbol table (space_group_symbol_iterator, 530 settings) the
file holds one "S" line:
    S <Hall symbol> <Laue number> <centric 0/1> <order_z>
The Laue number follows the numbering the listing stores (1 -1, 2 2/m, 3 mmm, 4 4/m, 5 4/mmm,
6 -3 R, 7 -3m R, 8 -3, 9 -3m1, 10 -31m, 11 6/m, 12 6/mmm, 13 m-3, 14 m-3m), taken from the
symbol of the group's derived Laue group (":R" settings are on rhombohedral axes).
Then one "W" line per Wyckoff position:
    W <letter> <x> <y> <z> <multiplicity> <site point-group order>
with the position's special operator applied to the point (0.1123, 0.2571, 0.3719), the
multiplicity from site_symmetry().multiplicity() and the order len(site_symmetry.matrices()).
For every seventh setting, positions of multiplicity 24 or less are followed by their orbit,
one "O <x> <y> <z>" line per position (expand_to_p1 of the site, reduced into [0, 1)).

Run with Debian's python3:
    /usr/bin/python3 tools/gen_setup_site_fixtures.py
The output is identical when re-run.
"""
import os

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_sites", "settings.tsv")

LAUE = {"P -1": 1, "P m m m": 3, "P 4/m": 4, "P 4/m m m": 5, "R -3 :R": 6, "R -3 m :R": 7,
        "P -3": 8, "R -3 :H": 8, "P -3 m 1": 9, "R -3 m :H": 9, "P -3 1 m": 10, "P 6/m": 11,
        "P 6/m m m": 12, "P m -3": 13, "P m -3 m": 14}
POINT = (0.1123, 0.2571, 0.3719)


def laue_number(group):
    symbol = sgtbx.space_group_info(group=group.build_derived_laue_group()).type().lookup_symbol()
    if symbol in LAUE:
        return LAUE[symbol]
    if "2/m" in symbol:
        return 2
    raise ValueError(symbol)


def reduced(v):
    r = []
    for c in v:
        c = c - int(c // 1)
        if abs(c - 1.0) < 1e-6 or abs(c) < 1e-6:
            c = 0.0
        r.append(c)
    return r


def main():
    lines = []
    for k, sym in enumerate(sgtbx.space_group_symbol_iterator()):
        sgi = sgtbx.space_group_info(symbol=sym.universal_hermann_mauguin())
        g = sgi.group()
        hall = sgi.type().hall_symbol()
        lines.append("S\t%s\t%d\t%d\t%d" % (hall.strip(), laue_number(g), int(g.is_centric()), g.order_z()))
        uc = sgi.any_compatible_unit_cell(volume=1000)
        wt = sgi.wyckoff_table()
        for i in range(wt.size()):
            p = wt.position(i)
            x = p.special_op() * POINT
            ss = sgtbx.site_symmetry(uc, g, x, 0.01, True)
            lines.append("W\t%s\t%.6f\t%.6f\t%.6f\t%d\t%d" % (p.letter(), x[0], x[1], x[2], ss.multiplicity(),
                                                           len(ss.matrices())))
            if k % 7 == 0 and ss.multiplicity() <= 24:
                for c in sgtbx.sym_equiv_sites(ss).coordinates():
                    lines.append("O\t%.6f\t%.6f\t%.6f" % tuple(reduced(c)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
