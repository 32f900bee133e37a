#!/usr/bin/python3
"""Writes the fixture of space-group symbols as users type them, read by two independent
programs: gemmi (Debian python3-gemmi, find_spacegroup_by_name) and cctbx (Debian python3-cctbx,
sgtbx.space_group_info). Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_typed_symbol_fixtures.py [--check]

Output murvlib/tests/data/typed_symbols.tsv, one line per typed text:
  text  gemmi  cctbx  expected  number
where gemmi and cctbx are the key of the operator set each program builds from the text, or
"refused"; expected is the key the library must give, or "refused" when both programs refuse
the text; number is the group number, 0 when refused.

expected follows the library's origin rule: a bare Hermann-Mauguin symbol of a group with two
origin choices names origin choice 2 (cctbx's reading; gemmi reads choice 1 there), so for
those the key is that of gemmi's ':2' setting of the same symbol. Otherwise gemmi's key where
gemmi reads the text, else cctbx's.

The texts: the e-glide spellings of every setting of the groups 39, 41, 64, 67 and 68 that
gemmi reads (each glide letter of gemmi's symbol replaced by e in turn, compact and spaced),
subscripts written with underscores, other programs' names of settings, rhombohedral setting
words, and symbols with more parts than their system allows or with text after their last
part. key: as in gen_gemmi_group_fixtures.py (FNV-1a 64 of the sorted operator texts,
rotation by rows and translation in 24ths).
"""
import os
import sys

import gemmi
from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "murvlib", "tests", "data")

TYPED = [
    # subscripts written with underscores
    "P2_1/c", "P 2_1/c", "P 1 2_1/c 1", "P6_3/mmc", "P 6_3/m m c", "P4_2/mnm", "Pna2_1", "P4_12_12",
    "P 4_1 2_1 2", "P2_12_12_1", "P 4_3 3 2", "I 4_1/a m d", "P 6_1 2 2", "P 3_1 2 1",
    # other programs' names of table settings and of settings outside the table
    "C -4 2 b", "B b m b", "A b a m", "I 1 21 1", "C 1 21 1", "C 1 1 2", "C 1 1 21", "C -4 2 m",
    "Abam", "Bbmb", "I121", "C112",
    # rhombohedral setting words
    "R -3 c H", "R 3 H", "R -3 m R", "R 3 2 R", "R 3 m :R", "R -3 c :H",
    # parts beyond what the system allows, text after the last part, several numbers
    "P 4 4", "P 2 2 2 2", "P 21/c 1 1 1", "P 21/c 1", "P 1 1", "P m m m m", "F m -3 m m", "P 4/m m m m",
    "14 15", "P21/c garbage", "P 6 6", "P 3 3",
]


def op_text(op):
    den = gemmi.Op.DEN
    rot = [op.rot[i][j] // den for i in range(3) for j in range(3)]
    tra = [(t * 24 // den) % 24 for t in op.tran]
    return " ".join(str(v) for v in rot + tra)


def fnv(texts):
    h = 0xCBF29CE484222325
    for c in ";".join(sorted(texts)).encode():
        h ^= c
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def gemmi_key(sg):
    return fnv([op_text(op) for op in sg.operations()])


def cctbx_key(info):
    texts = []
    for op in info.group().all_ops():
        r = [int(v) for v in op.r().num()]  # by rows
        tra = [int(round(24 * float(v))) % 24 for v in op.t().as_double()]
        texts.append(" ".join(str(v) for v in r + tra))
    return fnv(texts)


def read_gemmi(text):
    try:
        sg = gemmi.find_spacegroup_by_name(text)
    except Exception:
        return None
    return sg


def read_cctbx(text):
    try:
        return sgtbx.space_group_info(text)
    except Exception:
        return None


def e_glide_texts():
    """Each glide letter of gemmi's symbols of the e-glide groups replaced by e, where gemmi
    reads the result as the same group."""
    out = []
    for sg in gemmi.spacegroup_table():
        if sg.number not in (39, 41, 64, 67, 68):
            continue
        words = sg.hm.split()
        for i in range(1, len(words)):
            for k, c in enumerate(words[i]):
                if c not in "abc":
                    continue
                w = list(words)
                w[i] = words[i][:k] + "e" + words[i][k + 1:]
                for text in (" ".join(w), "".join(w)):
                    g = read_gemmi(text)
                    if g is not None and g.number == sg.number and text not in out:
                        out.append(text)
    return out


def two_origins(sg):
    return sg.xhm().endswith(":1") or sg.xhm().endswith(":2")


def lines():
    out = ["# text\tgemmi\tcctbx\texpected\tnumber (gemmi %s)" % gemmi.__version__]
    for text in e_glide_texts() + TYPED:
        g = read_gemmi(text)
        c = read_cctbx(text)
        gk = gemmi_key(g) if g is not None else "refused"
        ck = cctbx_key(c) if c is not None else "refused"
        number = 0
        expected = "refused"
        if g is not None:
            number = g.number
            expected = gk
            if ":" not in text and two_origins(g):
                expected = gemmi_key(gemmi.find_spacegroup_by_name(g.hm + ":2"))
        elif c is not None:
            number = c.type().number()
            expected = ck
        out.append("\t".join([text, gk, ck, expected, str(number)]))
    return out


def main():
    check = "--check" in sys.argv[1:]
    path = os.path.join(DATA, "typed_symbols.tsv")
    text = "\n".join(lines()) + "\n"
    if check:
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                print("differs: " + path)
                return 1
        return 0
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
