#!/usr/bin/python3
"""Writes the space-group fixture of the editor's symmetry-dialog tests from cctbx (sgtbx,
Debian python3-cctbx). Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_symmetry_dialog_fixture.py

editor/tests/data/symmetry_dialog_groups.txt, one line per group, fields separated by "|":
  symbol | reduced | centric | laue | multiplicity
  symbol        the Hermann-Mauguin symbol the dialog is given (rhombohedral groups on
                hexagonal axes, the editor's default setting);
  reduced       operators without centring translations and, for a group whose inversion
                centre lies at the origin, without the inversion partners: order_p, halved
                when the group is origin-centric;
  centric       1 when the inversion centre lies at the origin (the dialog's centrosymmetric
                box), else 0;
  laue          the entry of the dialog's Laue list (1 "-1" ... 14 "m3m"): cctbx's derived Laue
                group, the trigonal ones split by the setting of the mirror ("P -3 m 1" or
                "P -3 1 m"); the list's "-3 R" and "-3m R" are the rhombohedral axes, so the
                rhombohedral groups on hexagonal axes take "-3" and "-3m1";
  multiplicity  the general multiplicity, order_z.
"""
import os

from cctbx import sgtbx

SYMBOLS = ["P 1 21/c 1", "C 1 2/c 1", "P n m a", "I 41/a m d", "R -3 c", "P 63/m m c", "F m -3 m",
           "P -1", "P 4/m", "P -3 1 m", "P -3", "R -3", "P 6/m", "P a -3", "P 21 21 21", "I 4 3 2"]

LIST = ["-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m", "6/mmm",
        "m3", "m3m"]

LAUE = {"P -1": "-1", "P 1 2/m 1": "2/m", "P m m m": "mmm", "P 4/m": "4/m", "P 4/m m m": "4/mmm",
        "P -3": "-3", "P -3 m 1": "-3m1", "P -3 1 m": "-31m", "P 6/m": "6/m", "P 6/m m m": "6/mmm",
        "P m -3": "m3", "P m -3 m": "m3m"}


def laue_entry(group):
    laue = sgtbx.space_group_info(group=group.build_derived_laue_group()).type().lookup_symbol()
    return LIST.index(LAUE[laue.split(" (")[0]]) + 1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "editor", "tests", "data", "symmetry_dialog_groups.txt")
    with open(out, "w") as f:
        for s in SYMBOLS:
            g = sgtbx.space_group_info(s + (" :H" if s.startswith("R") else "")).group()
            centric = g.is_origin_centric()
            reduced = g.order_p() // (2 if centric else 1)
            f.write("%s|%d|%d|%d|%d\n" % (s, reduced, 1 if centric else 0, laue_entry(g), g.order_z()))


if __name__ == "__main__":
    main()
