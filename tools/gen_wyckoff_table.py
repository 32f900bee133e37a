#!/usr/bin/python3
"""Writes the Wyckoff-position table of murv_symmetry_tables (murvlib/tables/murv_symmetry_tables_wyckoff.cpp).

The 273 rows (key, number of special positions) and the representative texts that are fixed are
read from tools/data/wyckoff_rows.tsv and tools/data/wyckoff_texts_fixed.tsv and kept exactly.
The other texts are derived:
  - in the settings that cctbx treats as reference settings: from cctbx's Wyckoff table (Debian
    package python3-cctbx, cctbx.sgtbx.wyckoff), the representative of each letter written in the
    table's text form (terms in the order x, y, z, constants reduced into [0, 1));
  - the monoclinic cell choices 2 and 3: by the change of cell from cell choice 1
    (x' = -z, y' = y, z' = x - z, and x' = z - x, y' = y, z' = -x), constants reduced into [0, 1);
  - the seven tetragonal origin-choice-1 rows of groups 125, 129, 130, 133, 134, 137 and 138: by the
    change of origin from origin choice 2, as cctbx gives it between the two Hall symbols. These rows
    are marked as derived in the generated source.
Letters keep the order of the table (a first); cell choices 2 and 3 keep the letters of cell
choice 1.

Checks on every row: each text is in the writer's form, at most 12 characters, constants in [0,1);
each text is a special position whose letter is the letter of its place, by cctbx's Wyckoff
mapping or, where cctbx numbers the letters differently, by spglib (Debian package
python3-spglib) in the same setting; in cell choices 2 and 3 each text has the multiplicity of its
letter in cell choice 1; no two texts of a row lie in one orbit.

Usage: /usr/bin/python3 tools/gen_wyckoff_table.py   (from the project root)
"""
import os
import random
import sys
from fractions import Fraction

from cctbx import crystal, sgtbx
import spglib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tools", "data")
OUT = os.path.join(ROOT, "murvlib", "tables", "murv_symmetry_tables_wyckoff.cpp")
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def read_tsv(name):
    with open(os.path.join(DATA, name)) as f:
        return [l.rstrip("\n").split("\t") for l in f if not l.startswith("#")]


settings = {r[2]: r for r in read_tsv("space_group_settings.tsv")}
rows = [(int(r[0]), r[1], int(r[2]), int(r[3]), r[4] or settings[r[1]][3]) for r in read_tsv("wyckoff_rows.tsv")]
fixed = {}
for key, letter, text in read_tsv("wyckoff_texts_fixed.tsv"):
    fixed.setdefault(key, {})[letter] = text

CELL_CHOICE = {  # key of cell choice 2 or 3 -> (key of cell choice 1, coordinate map)
    "A 2": ("C 2", 2), "I 2": ("C 2", 3), "A M": ("C M", 2), "I M": ("C M", 3),
    "A 2/M": ("C 2/M", 2), "I 2/M": ("C 2/M", 3), "P 2/N": ("P 2/C", 2), "P 2/A": ("P 2/C", 3),
    "P 21/N": ("P 21/C", 2), "P 21/A": ("P 21/C", 3), "A 2/N": ("C 2/C", 2), "I 2/A": ("C 2/C", 3),
}
# Cell-choice rows whose images stand in the letter order that International Tables (and cctbx
# and spglib) give that setting rather than in the order of cell choice 1; the other cell-choice
# rows keep the order of cell choice 1.
LETTER_ORDER = {"P 2/N", "A 2/N", "I 2/A"}
# x' in terms of x: rows of the coordinate map
CELL_MAPS = {2: ((0, 0, -1), (0, 1, 0), (1, 0, -1)), 3: ((-1, 0, 1), (0, 1, 0), (-1, 0, 0))}


# ---- affine texts ------------------------------------------------------------------------------

def parse(text):
    """'x,-x+1/2,1/4' -> [(coefficients (cx, cy, cz), constant)] as Fractions."""
    op = sgtbx.rt_mx(text, r_den=1, t_den=24)
    r, rd = op.r().num(), op.r().den()
    t, td = op.t().num(), op.t().den()
    return [((Fraction(r[3 * i], rd), Fraction(r[3 * i + 1], rd), Fraction(r[3 * i + 2], rd)),
             Fraction(t[i], td)) for i in range(3)]


def write(comps):
    """The table's text form: terms x, y, z in order, constant reduced into [0,1)."""
    out = []
    for coef, const in comps:
        s = ""
        for c, v in zip(coef, "xyz"):
            if c == 0:
                continue
            assert c.denominator == 1, comps
            c = int(c)
            if c == 1:
                s += ("+" if s else "") + v
            elif c == -1:
                s += "-" + v
            else:
                s += ("+" if s and c > 0 else "") + str(c) + v
        k = const - (const.numerator // const.denominator)
        if k != 0:
            s += ("+" if s else "") + f"{k.numerator}/{k.denominator}"
        elif not s:
            s = "0"
        out.append(s)
    return ",".join(out)


def compose(mat, comps):
    """x'_i = sum_j mat[i][j] x_j applied to the affine components x_j(params)."""
    res = []
    for i in range(3):
        coef = [Fraction(0)] * 3
        const = Fraction(0)
        for j in range(3):
            m = mat[i][j]
            if m:
                coef = [a + m * b for a, b in zip(coef, comps[j][0])]
                const += m * comps[j][1]
        res.append((tuple(coef), const))
    return res


def shift(comps, p):
    return [(c, k + Fraction(pi)) for (c, k), pi in zip(comps, p)]


def canonical(comps):
    """The same point set written with the free parameters as coordinates where they can be:
    the first coordinate that depends on the parameters becomes x (or y, z for its own row), its
    constant taken up by the parameter; the others follow in terms of it. So -z,0,x-z becomes
    x,0,z and x+3/4,x+3/4,0 becomes x,x,0."""
    # point = c + M t, M the 3x3 coefficient matrix (rows: coordinates, columns: parameters)
    M = [list(coef) for coef, _ in comps]
    c = [k for _, k in comps]
    # column echelon form: pick pivot rows in order, eliminating the other columns
    cols = [[M[i][j] for i in range(3)] for j in range(3)]
    cols = [col for col in cols if any(col)]
    basis = []  # (pivot row, column vector with 1 at the pivot, 0 at earlier pivots)
    for col in cols:
        col = list(col)
        for r, b in basis:
            if col[r]:
                f = col[r]
                col = [x - f * y for x, y in zip(col, b)]
        if not any(col):
            continue
        r = next(i for i in range(3) if col[i])
        col = [x / col[r] for x in col]
        basis = [(r2, [x - b[r] * y for x, y in zip(b, col)]) for r2, b in basis]
        basis.append((r, col))
    # new parameter for pivot row r is the coordinate r itself: point_i = c_i + sum_r B[i][r] (u_r - c_r)
    out = []
    for i in range(3):
        coef = [Fraction(0)] * 3
        const = c[i]
        for r, b in basis:
            coef[r] += b[i]
            const -= b[i] * c[r]
        out.append((tuple(coef), const))
    return out


# ---- the two oracles ---------------------------------------------------------------------------

def sgi_of(hall):
    return sgtbx.space_group_info(group=sgtbx.space_group(hall))


def sample_point(comps, rng):
    params = [rng.uniform(0.05, 0.45) for _ in range(3)]
    p = []
    for coef, const in comps:
        v = float(const) + sum(float(c) * q for c, q in zip(coef, params))
        p.append(v - int(v // 1))
    return p


class Oracle:
    def __init__(self, hall):
        self.sgi = sgi_of(hall)
        self.cell = self.sgi.any_compatible_unit_cell(volume=1000)
        self.sps = crystal.special_position_settings(
            crystal.symmetry(unit_cell=self.cell, space_group_info=self.sgi), min_distance_sym_equiv=0.01)
        self.wt = self.sgi.wyckoff_table()
        self.hall_number = spglib_hall_number(hall)

    def cctbx_letter(self, point):
        ss = self.sps.site_symmetry(point)
        return self.wt.mapping(ss).position().letter(), ss.multiplicity()

    def orbit(self, point):
        pts = []
        for op in self.sgi.group().all_ops():
            q = [x - (x // 1) for x in op * point]
            if not any(max(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(q, r)) < 1e-5 for r in pts):
                pts.append(q)
        return pts

    def spglib_letter(self, point):
        # The orbit of the point as atoms of one kind, in our setting, beside a general orbit of
        # another kind so that spglib finds exactly this group and no larger one.
        pts = self.orbit(point)
        pts.sort(key=lambda q: 0 if max(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(q, point)) < 1e-5 else 1)
        general = self.orbit([0.1234, 0.3711, 0.2193])
        types = [1] * len(pts) + [2] * len(general)
        pts = pts + general
        m = self.cell.orthogonalization_matrix()  # row-major 3x3, columns are the basis vectors
        lattice = [[m[3 * i + j] for i in range(3)] for j in range(3)]
        ds = spglib.get_symmetry_dataset((lattice, pts, types), symprec=1e-4,
                                         hall_number=self.hall_number)
        if ds is None:
            return None
        return ds.wyckoffs[0] if hasattr(ds, "wyckoffs") else ds["wyckoffs"][0]


_hall_numbers = None


def group_key(sg):
    return tuple(sorted(str(op.mod_positive()) for op in sg.all_ops()))


def spglib_hall_number(hall):
    """The spglib setting (1 to 530) whose operators equal ours; 0 when it has none."""
    global _hall_numbers
    if _hall_numbers is None:
        _hall_numbers = {}
        for n in range(1, 531):
            t = spglib.get_spacegroup_type(n)
            h = t.hall_symbol if hasattr(t, "hall_symbol") else t["hall_symbol"]
            _hall_numbers.setdefault(group_key(sgtbx.space_group(h)), n)
    return _hall_numbers.get(group_key(sgtbx.space_group(hall)), 0)


def derive_reference(hall, count):
    sgi = sgi_of(hall)
    cb = sgi.change_of_basis_op_to_reference_setting()
    if not cb.is_identity_op():
        return None
    wt = sgi.wyckoff_table()
    by_letter = {wt.position(i).letter(): str(wt.position(i).special_op_simplified()) for i in range(wt.size())}
    return [write(parse(by_letter[LETTERS[j]])) for j in range(count)]


def main():
    rng = random.Random(12345)
    texts_of = {}
    derived_rows = {}
    # origin-choice-1 rows come before their origin-choice-2 rows but are derived from them
    for idx, key, count, number, hall in sorted(rows, key=lambda r: r[1].endswith(":1") and r[1] not in fixed):
        if key in fixed:
            f = fixed[key]
            assert sorted(f) == sorted(LETTERS[:count]), (key, sorted(f))
            texts_of[key] = [f[LETTERS[j]] for j in range(count)]
            continue
        if count == 0:
            texts_of[key] = []
            continue
        if key in CELL_CHOICE:
            base, m = CELL_CHOICE[key]
            texts_of[key] = [write(canonical(compose(CELL_MAPS[m], parse(t)))) for t in texts_of[base]]
            if key in LETTER_ORDER:
                oracle = Oracle(hall)
                letter_of = {t: oracle.cctbx_letter(sample_point(parse(t), rng))[0] for t in texts_of[key]}
                texts_of[key].sort(key=lambda t: letter_of[t])
            derived_rows[key] = "cell choice"
            continue
        if key.endswith(":1"):
            plain = key[:-2]
            h1, h2 = hall, settings[plain][3]
            # coordinates x2 = x1 + p between the two origins, from cctbx's change of basis
            cb1 = sgi_of(h1).change_of_basis_op_to_reference_setting()
            cb2 = sgi_of(h2).change_of_basis_op_to_reference_setting()
            cb = cb2.inverse() * cb1
            assert cb.c().r().is_unit_mx(), (key, str(cb))
            p = [Fraction(str(x)) for x in cb.c().t().as_rational()]
            texts_of[key] = [write(canonical(shift(parse(t), [-x for x in p]))) for t in texts_of[plain]]
            derived_rows[key] = "origin shift"
            continue
        t = derive_reference(hall, count)
        assert t is not None, (idx, key, hall, "not a reference setting")
        texts_of[key] = t
        derived_rows[key] = "reference"

    # ---- checks ----------------------------------------------------------------------------
    allowed = {"0", "1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6", "1/8", "3/8", "5/8", "7/8",
               "x", "y", "z", "-x", "-y", "2x", "x+1/2", "x+1/4", "-x+1/2", "y+1/2", "y+1/4", "-y+1/2", "-y+1/4"}
    problems = []
    cctbx_differs = []
    cell_choice_keys = set(CELL_CHOICE) | {base for base, _ in CELL_CHOICE.values()}
    for idx, key, count, number, hall in rows:
        texts = texts_of[key]
        assert len(texts) == count
        oracle = Oracle(hall)
        seen = []
        for j, text in enumerate(texts):
            assert len(text) <= 12 and " " not in text, (key, text)
            assert write(parse(text)) == text, (key, text, write(parse(text)))
            for comp in text.split(","):
                if comp not in allowed:
                    problems.append((key, text, "component " + comp))
            pt = sample_point(parse(text), rng)
            letter, mult = oracle.cctbx_letter(pt)
            want = LETTERS[j]
            if key in CELL_CHOICE and key not in LETTER_ORDER:
                # cell choices 2 and 3 keep the letter order of cell choice 1: the text must be a
                # position of the same multiplicity as the text of that letter there
                base = CELL_CHOICE[key][0]
                base_oracle = Oracle(settings[base][3])
                _, base_mult = base_oracle.cctbx_letter(sample_point(parse(texts_of[base][j]), rng))
                if base_mult != mult:
                    problems.append((key, text, f"multiplicity {mult}, cell choice 1 {base_mult}"))
            elif letter != want:
                sl = oracle.spglib_letter(pt)
                if sl == want:
                    cctbx_differs.append((key, want, letter))
                    letter = want
                else:
                    problems.append((key, text, f"letter {want}: cctbx {letter}, spglib {sl}"))
            seen.append(letter)
        if len(set(seen)) != len(seen):
            problems.append((key, "two texts in one orbit", seen))
    print("letters where spglib, not cctbx, confirms the table:", cctbx_differs, file=sys.stderr)
    for p in problems:
        print("problem:", p, file=sys.stderr)
    if problems:
        sys.exit(1)

    with open(OUT, "w") as f:
        f.write("// The 273 rows of the Wyckoff-position table: key, and the representative coordinates of\n"
                "// each special position in Wyckoff-letter order.\n"
                "// Generated by tools/gen_wyckoff_table.py; do not edit by hand.\n"
                '#include "murvlib/murv_symmetry_tables.h"\n\nnamespace murv::detail {\n\n'
                "const WyckoffRowData wyckoff_rows[273] = {\n")
        for idx, key, count, number, hall in rows:
            note = derived_rows.get(key)
            comment = "  // derived by the change of origin from origin choice 2" if note == "origin shift" else ""
            body = ", ".join('"%s"' % t for t in texts_of[key])
            f.write('    {"%s", %d, {%s}},%s\n' % (key, count, body, comment))
        f.write("};\n\n}  // namespace murv::detail\n")
    print("wrote 273 rows,", sum(len(v) for v in texts_of.values()), "texts;",
          sum(1 for v in derived_rows.values() if v == "reference"), "rows from cctbx,",
          sum(1 for v in derived_rows.values() if v == "cell choice"), "by change of cell,",
          sum(1 for v in derived_rows.values() if v == "origin shift"), "by change of origin")


if __name__ == "__main__":
    main()
