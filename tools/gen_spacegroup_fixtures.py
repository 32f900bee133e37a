#!/usr/bin/python3
"""Writes the space-group construction fixtures of Murvlib's tests from cctbx (sgtbx, Debian
python3-cctbx). Run with Debian's /usr/bin/python3; the tests need no Python.

Inputs: tools/data/space_group_settings.tsv (the 612 settings: row, number, Hermann-Mauguin
symbol, Hall symbol, setting code) and tools/data/it_generators.tsv (the 230 short symbols).

Outputs (tab-separated, one line per group):

murvlib/tests/data/spacegroup_settings.txt, one line per settings row, cctbx's group built
from the row's Hall symbol:
  row  number  hm  hall  crystal_system  centre_code  order_z  centrings  ops  gen_texts  all_texts
  laue  point_group

murvlib/tests/data/spacegroup_standard.txt, one line per group number, cctbx's group of the
short symbol in its default setting (origin at an inversion centre, hexagonal axes):
  number  symbol  hall  crystal_system  centre_code  order_z  centrings  ops

- centre_code: 1 acentric, 2 inversion at the origin, 0 inversion elsewhere;
- centrings: the lattice translations in twelfths, "a b c" each, ';'-separated, origin first;
- ops: every operator of the group as "r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3", rotation
  by rows, translation in twelfths reduced into 0..11, sorted, ';'-separated;
- gen_texts: generators as a structure reader would pass them: the representative operators,
  the centring translations and, for a centric group, the inversion ('x,y,z' form);
- all_texts: every operator in 'x,y,z' form (a complete operator list);
- laue, point_group: the derived Laue and point groups in the setting's own basis, spelled as
  the library's tables spell them ("-31m" and "-3m" for the two trigonal orientations on
  hexagonal axes, "32" for 321, "3m" for 3m1).

murvlib/tests/data/spacegroup_wyckoff.txt, one line per row of the Wyckoff table
(keys from tools/data/wyckoff_rows.tsv), cctbx's Wyckoff table of the setting built from the
Hall symbol of the key's row in the settings table:
  key  hall  count  multiplicities of the special positions in letter order (a first)

murvlib/tests/data/spacegroup_image_p212121.bin: the 68,764-byte binary image of the record
of P 21 21 21 built by its symbol, laid out field by field from the record's layout (offsets
and sizes below), with the operators in the builder's documented order taken from cctbx.
"""
import os
import struct

from cctbx import sgtbx

from cctbx_helpers import cctbx_version, centre_code, laue_and_point_group

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "murvlib", "tests", "data")


def twelfths(t):
    out = []
    for v in t:
        x = v * 12
        n = int(round(x))
        if abs(x - n) > 1e-9:
            raise ValueError("translation not in twelfths: %r" % (t,))
        out.append(n % 12)
    return out


def op_numbers(op):
    r = [int(x) for x in op.r().num()]
    t = twelfths([float(x) for x in op.t().as_double()])
    return tuple(list(r) + t)


def describe(g):
    code = centre_code(g)
    ltr = []
    for t in g.ltr():
        ltr.append(" ".join(str(x) for x in twelfths([float(v) for v in t.as_double()])))
    ops = sorted(op_numbers(op) for op in g.all_ops())
    if len(set(ops)) != g.order_z():
        raise ValueError("duplicate operators")
    return [g.crystal_system(), str(code), str(g.order_z()), ";".join(ltr),
            ";".join(" ".join(str(x) for x in o) for o in ops)]


def generator_texts(g):
    texts = [op.as_xyz() for op in g.smx()]
    for t in list(g.ltr())[1:]:
        texts.append(sgtbx.rt_mx(sgtbx.rot_mx(), t).as_xyz())
    if g.is_centric():
        inversions = [op for op in g.all_ops() if tuple(op.r().num()) == (-1, 0, 0, 0, -1, 0, 0, 0, -1)]
        texts.append(inversions[0].mod_positive().as_xyz())
    return texts


def read_table(name):
    """The fields of the lines of tools/data/<name>, comment and blank lines skipped."""
    with open(os.path.join(HERE, "data", name)) as f:
        return [line.rstrip("\n").split("\t") for line in f if not line.startswith("#") and line.strip()]


def main():
    rows = [(int(p[0]), int(p[1]), p[2], p[3]) for p in read_table("space_group_settings.tsv")]
    out = []
    for row, number, hm, hall in rows:
        info = sgtbx.space_group_info(symbol="Hall: " + hall)
        g = info.group()
        if info.type().number() != number:
            raise ValueError("row %d: cctbx number %d" % (row, info.type().number()))
        out.append("\t".join([str(row), str(number), hm, hall] + describe(g) +
                             [";".join(generator_texts(g)), ";".join(op.as_xyz() for op in g.all_ops()),
                              *laue_and_point_group(g)]))
    with open(os.path.join(DATA, "spacegroup_settings.txt"), "w") as f:
        f.write("# Space-group settings built by cctbx %s from the Hall symbols of the settings table.\n"
                % cctbx_version())
        f.write("# row, number, hm, hall, crystal system, centre code, order, centrings (twelfths),"
                " ops (rotation rows, translation twelfths), generator texts, all operator texts, laue, point group\n")
        for l in out:
            f.write(l + "\n")

    std = [(int(p[0]), p[1]) for p in read_table("it_generators.tsv")]
    out = []
    for number, symbol in std:
        info = sgtbx.space_group_info(symbol=symbol)
        g = info.group()
        if info.type().number() != number:
            raise ValueError("group %d: cctbx number %d" % (number, info.type().number()))
        if g.is_centric() and not g.is_origin_centric():
            raise ValueError("group %d: default setting without the inversion at the origin" % number)
        out.append("\t".join([str(number), symbol, info.type().hall_symbol().strip()] + describe(g)))
    with open(os.path.join(DATA, "spacegroup_standard.txt"), "w") as f:
        f.write("# The 230 short symbols as cctbx %s builds them (default setting: inversion at the origin,"
                " hexagonal axes).\n" % cctbx_version())
        f.write("# number, symbol, hall, crystal system, centre code, order, centrings (twelfths), ops\n")
        for l in out:
            f.write(l + "\n")
    print("wrote %d settings and %d standard groups" % (len(rows), len(std)))


def text(width, value):
    return value.ljust(width)[:width].encode("ascii")


def write_image():
    """P 21 21 21 (settings row 19: Hall P 2ac 2ab, Laue mmm, point group 222, box 0..12,
    0..12, 0..24 in 1/24) as the builder leaves it."""
    img = bytearray(68764)

    def put(off, data):
        img[off:off + len(data)] = data

    ops = ["x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"]
    put(0, struct.pack("<i", 19))
    put(4, text(20, "P 21 21 21"))
    put(24, text(16, "P 2ac 2ab"))
    put(40, text(12, "Orthorhombic"))
    put(52, text(5, "mmm"))
    put(57, text(5, "222"))
    put(62, text(5, ""))
    put(67, text(80, "IT (Generated from Hermann-Mauguin symbol)"))
    put(148, struct.pack("<i", 0))           # hexagonal axes: false
    put(152, text(1, "P"))
    put(153, text(2, "oP"))
    put(156, struct.pack("<i", 1))           # lattice points; translations (160..303) zero
    put(304, text(51, "  P: { 000 }"))
    put(355, text(80, "Acentric"))
    put(436, struct.pack("<i", 1))           # centre code; centre (440..451) zero
    put(452, struct.pack("<iii", 4, 4, 2))   # reduced operators, multiplicity, generators
    for k, xyz in enumerate(ops):
        op = sgtbx.rt_mx(xyz)
        r = [int(v) for v in op.r().num()]   # by rows
        cols = [r[3 * j + i] for i in range(3) for j in range(3)]  # column by column
        t = [float(v) for v in op.t().as_double()]
        put(464 + 48 * k, struct.pack("<9i3f", *(cols + t)))
    for k in range(192):
        put(9680 + 40 * k, text(40, ops[k] if k < len(ops) else "?"))
    put(17360, struct.pack("<i", 0))         # no special positions
    for k in range(26):
        o = 17364 + 1976 * k
        put(o, struct.pack("<i", 0))
        put(o + 4, text(6, ""))
        put(o + 12, struct.pack("<i", 0))
        put(o + 16, text(40, ""))
        for j in range(48):
            put(o + 56 + 40 * j, text(40, ""))
    put(68740, struct.pack("<6f", 0.0, 0.0, 0.0, 12 / 24.0, 12 / 24.0, 24 / 24.0))
    with open(os.path.join(DATA, "spacegroup_image_p212121.bin"), "wb") as f:
        f.write(bytes(img))


def write_wyckoff():
    hall_of = {}
    for p in read_table("space_group_settings.tsv"):
        hall_of.setdefault(p[2], p[3])  # the first row of a symbol
    out = []
    for p in read_table("wyckoff_rows.tsv"):
        key = p[1]
        hall = hall_of[key]
        wt = sgtbx.space_group_info(symbol="Hall: " + hall).wyckoff_table()
        special = [wt.position(k) for k in range(wt.size())][1:]  # the general position first
        special.reverse()
        letters = "".join(w.letter() for w in special)
        if letters != "abcdefghijklmnopqrstuvwxyz"[:len(special)]:
            raise ValueError("%s: letters %s" % (key, letters))
        out.append("\t".join([key, hall, str(len(special)), " ".join(str(w.multiplicity()) for w in special)]))
    with open(os.path.join(DATA, "spacegroup_wyckoff.txt"), "w") as f:
        f.write("# Special Wyckoff positions from cctbx %s for the settings of the Wyckoff table.\n"
                % cctbx_version())
        f.write("# key, hall, count of special positions, their multiplicities (letters a, b, ...)\n")
        for l in out:
            f.write(l + "\n")


if __name__ == "__main__":
    write_wyckoff()
    write_image()
    main()
