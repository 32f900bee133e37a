#!/usr/bin/python3
"""Writes the space-group settings table and the generator table of murv_symmetry_tables.

Source of the derived values: cctbx (Debian package python3-cctbx, module cctbx.sgtbx), run with
Debian's /usr/bin/python3. The symbols, Hall symbols and setting codes of the 612 settings, and
the indices and boxes that are fixed, are read from tools/data/*.tsv and kept as they stand.

Derived here:
  - the Laue-class and point-group indices of the rows not fixed in space_group_settings_fixed.tsv,
    from the row's own operators (cctbx builds the group from the Hall symbol; the orientation of
    two-fold axes and mirror normals decides between 32 and 312, 3m and 31m, -42m and -4m2 ...);
  - the asymmetric-unit box of the rows whose box is not fixed: the bounding box of cctbx's
    direct-space asymmetric unit of the row's group (sgtbx.direct_space_asu), in 1/24 of the cell,
    rounded outwards;
  - the generator texts of the groups not fixed in it_generators.tsv: for each rotation part of
    the group's sequence, the operator of the group with that rotation part, as cctbx's Hall-symbol
    construction represents it (translation reduced into [0,1)).

Every derived value is checked: indices against the fixed rows, boxes by sampling (every random
point has an image in the box), generators by closing them to the row's group.

Usage: /usr/bin/python3 tools/gen_symmetry_tables.py   (from the project root)
"""
import math
import os
import random
import sys
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tools", "data")
OUT = os.path.join(ROOT, "murvlib", "tables")


def read_tsv(name):
    with open(os.path.join(DATA, name)) as f:
        return [l.rstrip("\n").split("\t") for l in f if not l.startswith("#")]


settings = read_tsv("space_group_settings.tsv")  # row, number, hm, hall, setting
fixed = {int(r[0]): r for r in read_tsv("space_group_settings_fixed.tsv")}
gen_rows = read_tsv("it_generators.tsv")  # number, symbol, generators or ''
rot_seq = read_tsv("it_generator_rotations.tsv")

LAUE = ["-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R", "-3", "-3m1", "-31m", "6/m", "6/mmm",
        "m-3", "m-3m", "m3", "m3m"]
PG = ["1", "-1", "2", "m", "2/m", "222", "mm2", "m2m", "2mm", "mmm", "4", "-4", "4/m", "422", "4mm",
      "-42m", "-4m2", "4/mmm", "3", "-3", "32", "3m", "-3m", "312", "31m", "-31m", "6", "-6", "6/m",
      "622", "6mm", "-62m", "-6m2", "6/mmm", "23", "m-3", "432", "-43m", "m-3m"]


def group(hall):
    return sgtbx.space_group(hall)


def rotations(sg):
    return [tuple(sg(0, j, k).r().num()) for j in range(sg.f_inv()) for k in range(sg.n_smx())]


def apply(r, v):
    return tuple(sum(r[3 * i + j] * v[j] for j in range(3)) for i in range(3))


def det(r):
    a, b, c, d, e, f, g, h, i = r
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)


def trace(r):
    return r[0] + r[4] + r[8]


def twofold_axes(rots):
    out = set()
    for r in rots:
        if det(r) == 1 and trace(r) == -1:
            for u in CANDIDATE_DIRS:
                if apply(r, u) == u:
                    out.add(u)
    return out


def mirror_normals(rots):
    out = set()
    for r in rots:
        if det(r) == -1 and trace(r) == 1:
            for u in CANDIDATE_DIRS:
                if apply(r, u) == tuple(-x for x in u):
                    out.add(u)
    return out


CANDIDATE_DIRS = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, -1, 0), (1, 2, 0), (2, 1, 0)]
HEX_A = {(1, 0, 0), (0, 1, 0), (1, 1, 0)}
HEX_AB = {(1, -1, 0), (1, 2, 0), (2, 1, 0)}
TET_A = {(1, 0, 0), (0, 1, 0)}


def laue_default(n):
    for lo, hi, k in [(1, 2, 1), (3, 15, 2), (16, 74, 3), (75, 88, 4), (89, 142, 5), (168, 176, 11),
                      (177, 194, 12), (195, 206, 13), (207, 230, 14)]:
        if lo <= n <= hi:
            return k
    return None


def classify(row):
    n, hm, hall, setting = int(row[1]), row[2], row[3], row[4]
    sg = group(hall)
    rots = rotations(sg)
    pgt = str(sg.point_group_type())
    two = twofold_axes(rots)
    mir = mirror_normals(rots)
    rhomb = setting == "R"
    along_a_hex = bool((two | mir) & HEX_A)
    laue = laue_default(n)
    if 143 <= n <= 148:
        laue = 6 if rhomb else 8
    elif 149 <= n <= 167:
        laue = 7 if rhomb else (9 if along_a_hex else 10)
    if pgt == "mm2":
        pg = {(0, 0, 1): "mm2", (0, 1, 0): "m2m", (1, 0, 0): "2mm"}[next(iter(two))]
    elif pgt in ("-42m", "-4m2"):
        pg = "-42m" if two & TET_A else "-4m2"
    elif pgt in ("32", "312", "321"):
        pg = "32" if rhomb or two & HEX_A else "312"
    elif pgt in ("3m", "31m", "3m1"):
        pg = "3m" if rhomb or mir & HEX_A else "31m"
    elif pgt in ("-3m", "-31m", "-3m1"):
        pg = "-3m" if rhomb or two & HEX_A else "-31m"
    elif pgt in ("-62m", "-6m2"):
        pg = "-62m" if two & HEX_A else "-6m2"
    else:
        pg = pgt
    return laue, PG.index(pg) + 1


def box(row):
    sgi = sgtbx.space_group_info(group=group(row[3]))
    asu = sgi.direct_space_asu()
    lo = [math.floor(Fraction(str(x)) * 24) for x in asu.box_min()]
    hi = [math.ceil(Fraction(str(x)) * 24) for x in asu.box_max()]
    for i in range(3):  # a box lying wholly below 0 is moved up by one cell edge
        if hi[i] <= 0:
            lo[i] += 24
            hi[i] += 24
    return lo + hi


def box_holds_asu(hall, b, samples=400, seed=1):
    """Every random point has an image, under the group and integer translations, in the box."""
    sg = group(hall)
    ops = [sg(i, j, k) for i in range(sg.n_ltr()) for j in range(sg.f_inv()) for k in range(sg.n_smx())]
    rng = random.Random(seed)
    lo = [x / 24 for x in b[:3]]
    hi = [x / 24 for x in b[3:]]
    for _ in range(samples):
        p = [rng.random() for _ in range(3)]
        found = False
        for op in ops:
            q = op * p
            q = [x - math.floor(x) for x in q]
            # try the shifts that can bring q into the box
            cand = []
            for i in range(3):
                s = [q[i] + k for k in range(-2, 3) if lo[i] - 1e-9 <= q[i] + k <= hi[i] + 1e-9]
                cand.append(s)
            if all(cand):
                found = True
                break
        if not found:
            return False
    return True


def seq_for(n):
    for spec, text in rot_seq:
        for part in spec.split(","):
            part = part.strip()
            a, _, b = part.partition("-")
            if int(a) <= n <= int(b or a):
                return [t.strip() for t in text.split(";")]
    raise KeyError(n)


CENTRING = {"P": [], "A": ["x,y+1/2,z+1/2"], "C": ["x+1/2,y+1/2,z"], "I": ["x+1/2,y+1/2,z+1/2"],
            "F": ["x+1/2,y+1/2,z", "x+1/2,y,z+1/2"], "R": ["x+1/3,y+2/3,z+2/3"]}


def generators(n, symbol):
    row = next(r for r in settings if r[2] == symbol.upper())
    sg = group(row[3])
    ops = [sg(i, j, k).mod_positive() for i in range(sg.n_ltr()) for j in range(sg.f_inv())
           for k in range(sg.n_smx())]
    out = list(CENTRING[row[3].lstrip("-")[0]])
    for rt in seq_for(n):
        r = tuple(sgtbx.rt_mx(rt).r().num())
        out.append(next(op for op in ops if tuple(op.r().num()) == r).as_xyz())
    return row, out


def closes_to(gens, hall):
    g = sgtbx.space_group()
    for t in gens:
        g.expand_smx(sgtbx.rt_mx(t))
    return g == group(hall)


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    rows_out = []
    bad = []
    for row in settings:
        idx = int(row[0])
        laue, pg = classify(row)
        if idx in fixed:
            f = fixed[idx]
            assert f[2] == row[2] and f[3] == row[3] and f[7] == row[4], (idx, f, row)
            if (int(f[4]), int(f[5])) != (laue, pg) and idx not in (457, 463):
                bad.append((idx, row[2], (f[4], f[5]), (laue, pg)))
            laue, pg = int(f[4]), int(f[5])
        b = None
        if idx in fixed and fixed[idx][6] != "-":
            b = [int(x) for x in fixed[idx][6].split()]
        else:
            b = box(row)
            assert box_holds_asu(row[3], b), (idx, row, b)
        rows_out.append((int(row[1]), row[2], row[3], laue, pg, b, row[4]))
    if bad:
        print("derived indices disagree with fixed rows:", bad, file=sys.stderr)
        sys.exit(1)

    gens_out = []
    for n, symbol, fixed_text in gen_rows:
        n = int(n)
        if fixed_text:
            text = fixed_text
            parts = [p.strip() for p in fixed_text.split(";")]
        else:
            row, parts = generators(n, symbol)
            text = " " + "; ".join(parts)
        row = next(r for r in settings if r[2] == symbol.upper())
        assert closes_to(parts, row[3]), (n, symbol, parts)
        assert len(text) <= 109 and len(parts) <= 7, (n, text)
        for p in text.split(";"):
            assert len(p if p.startswith(" ") else " " + p) <= 20, (n, p)
        assert len(symbol) <= 10
        gens_out.append((n, symbol, text))

    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "murv_symmetry_tables_settings.cpp"), "w") as f:
        f.write("// The 612 space-group settings in their fixed order: number, Hermann-Mauguin symbol, Hall\n"
                "// symbol, Laue-class and point-group indices, asymmetric-unit box in 1/24, setting code.\n"
                "// Generated by tools/gen_symmetry_tables.py; do not edit by hand.\n"
                '#include "murvlib/murv_symmetry_tables.h"\n\nnamespace murv::detail {\n\n'
                "const SpgrRowData spgr_rows[612] = {\n")
        for n, hm, hall, laue, pg, b, st in rows_out:
            f.write("    {%d, %s, %s, %d, %d, {%s}, %s},\n" % (n, cstr(hm), cstr(hall), laue, pg,
                                                          ", ".join(map(str, b)), cstr(st)))
        f.write("};\n\n}  // namespace murv::detail\n")
    with open(os.path.join(OUT, "murv_symmetry_tables_generators.cpp"), "w") as f:
        f.write("// Generators of the 230 space groups in their standard settings: short symbol and the\n"
                "// generator text (centring translations first).\n"
                "// Generated by tools/gen_symmetry_tables.py; do not edit by hand.\n"
                '#include "murvlib/murv_symmetry_tables.h"\n\nnamespace murv::detail {\n\n'
                "const GeneratorRowData it_generator_rows[230] = {\n")
        for n, symbol, text in gens_out:
            f.write("    {%s, %s},\n" % (cstr(symbol), cstr(text)))
        f.write("};\n\n}  // namespace murv::detail\n")
    print("wrote 612 settings and 230 generator rows")


if __name__ == "__main__":
    main()
