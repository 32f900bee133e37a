#!/usr/bin/python3
"""Hall symbols whose change of basis is written as an operator, "-R 3 2" (-y+z,x+z,-x+y+z)",
as cctbx (Debian python3-cctbx, sgtbx) writes and reads them, for the space-group builder's
tests. Run with Debian's /usr/bin/python3 from any directory; it rewrites the file.

Output murvlib/tests/data/hall_change_of_basis.tsv, one line per symbol:
  text  key  order  row
text is a Hall symbol with its change of basis; key the key of the operator set cctbx builds
from it (tools/cctbx_helpers.group_key) and order the number of operators; row the
Hermann-Mauguin symbol of the library's settings-table row (tools/data/space_group_settings.tsv)
whose Hall symbol cctbx reads to the same operator set, the first in table order, or "none"
for a group the table does not hold. A text the library must refuse has key "refused", order 0
and as row the reason: "cctbx" where cctbx refuses it too, "cell" where the new cell is no
cell of the group (cctbx then adds the new cell's translations and builds a larger group).

The texts: for every table row whose setting is not cctbx's reference setting of its type,
cctbx's own Hall symbol of it (space_group_info.type().hall_symbol(): the reference
setting's Hall symbol and the change of basis to the row's setting), each text once; then a
few settings outside the table and texts cctbx refuses.
"""
import os
from fractions import Fraction

from cctbx import sgtbx

from cctbx_helpers import group_key

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "hall_change_of_basis.tsv")
SETTINGS = os.path.join(HERE, "data", "space_group_settings.tsv")

OUTSIDE = [
    "P 4 (1/2*x+1/2*y,-1/2*x+1/2*y,z)",        # C-centred tetragonal cell
    "-P 4 2 (1/2*x+1/2*y,-1/2*x+1/2*y,z)",
    "P 6 (x,y,1/2*z)",                           # a doubled c axis: centring (0, 0, 1/2)
    "P 2y (1/3*x,y,z)",                          # a tripled a axis
    "I 4 (x+1/4,y,z)",                           # an origin shift off the centring
    "P 2y (x,y,z+1/8)",                          # an origin shift in 24ths
    "-P 2ybc (x+z,y,x)",                         # a left-handed basis
    # cells that are no cells of the group: cctbx adds the new cell's translations (a larger
    # group than the symbol's); the library refuses them
    "P 4 (x-y,x+y,z)",
    "P 2y (2*x,y,z)",
    # texts cctbx refuses
    "P 3 (x-y,x+y,z)",
    "P 1 (x,y)",
    "P 2y (x,y,0)",
    "P 4 (x,y,z",
]


def adds_translations(text, g):
    """Whether cctbx's group holds more operators per cell than the symbol's group carried
    into the new cell (old order / |det M|): the new cell is no cell of the group."""
    base = sgtbx.space_group_info("Hall: " + text[:text.index("(")].strip()).group()
    m = sgtbx.change_of_basis_op(text[text.index("(") + 1:-1], "", 12, 144).c().r().as_double()
    det = (m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]))
    expected = Fraction(base.order_z()) / Fraction(abs(det)).limit_denominator(1000)
    return Fraction(g.order_z()) != expected


def rows():
    out = []
    with open(SETTINGS) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            r = line.rstrip("\n").split("\t")
            out.append((r[2], r[3]))
    return out


def read(text):
    try:
        g = sgtbx.space_group_info("Hall: " + text).group()
    except (RuntimeError, ValueError):
        return None
    return g


def main():
    table = rows()
    row_of_key = {}
    for hm, hall in table:
        row_of_key.setdefault(group_key(read(hall)), hm)
    texts = []
    for hm, hall in table:
        text = sgtbx.space_group_info("Hall: " + hall).type().hall_symbol().strip()
        if "(" in text and any(c in text for c in "xyz") and text not in texts:
            texts.append(text)
    texts += OUTSIDE
    lines = ["# text\tkey\torder\trow (cctbx)"]
    for text in texts:
        g = read(text)
        if g is None:
            lines.append("%s\trefused\t0\tcctbx" % text)
            continue
        if adds_translations(text, g):
            lines.append("%s\trefused\t0\tcell" % text)
            continue
        key = group_key(g)
        lines.append("%s\t%s\t%d\t%s" % (text, key, g.order_z(), row_of_key.get(key, "none")))
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("%d texts, %d of table rows" % (len(texts), len(texts) - len(OUTSIDE)))


if __name__ == "__main__":
    main()
