#!/usr/bin/python3
"""Writes the space-group input fixtures of Murvlib's tests from gemmi's own table of
settings (Debian python3-gemmi). Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_gemmi_group_fixtures.py

The tests need no Python: the outputs are committed. The script is deterministic (no random
numbers); re-running it rewrites the same bytes, which `--check` verifies without writing.

Outputs (tab-separated, one line per case, '#' lines are comments):

murvlib/tests/data/gemmi_settings.tsv, one line per setting of gemmi.spacegroup_table():
  number  hall  xhm  hm  short  multiplicity  key
where hall is gemmi's Hall symbol, xhm its extended Hermann-Mauguin symbol (with ':1', ':2',
':H', ':R' where gemmi gives one), hm the full symbol without the suffix, short gemmi's compact
symbol (short_name(), blanks removed), and multiplicity and key describe the operator set
gemmi builds for the setting (every operator, centring and inversion included).

murvlib/tests/data/gemmi_shifted_hall.tsv, one line per Hall symbol with an origin shift:
  hall  multiplicity  key
for every Hall symbol of the table that has no shift of its own, followed by each of the
shifts (0 0 1), (1 1 1), (-1 5 7) and (0 6 -3) in twelfths; gemmi reads the shift and builds
the operators.

key: the 16-hex-digit FNV-1a 64 hash of the operators' texts, sorted and joined by ';', each
text the rotation by rows and the translation in 24ths reduced into 0..23, all separated by
single blanks ("1 0 0 0 1 0 0 0 1 0 0 12"). The tests compute the same key from the built
group.
"""
import os
import sys

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "murvlib", "tests", "data")
SHIFTS = ["(0 0 1)", "(1 1 1)", "(-1 5 7)", "(0 6 -3)"]


def op_text(op):
    den = gemmi.Op.DEN
    rot = [op.rot[i][j] // den for i in range(3) for j in range(3)]
    tra = [(t * 24 // den) % 24 for t in op.tran]
    return " ".join(str(v) for v in rot + tra)


def group_key(ops):
    texts = sorted(op_text(op) for op in ops)
    h = 0xCBF29CE484222325
    for c in ";".join(texts).encode():
        h ^= c
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h, len(texts)


def settings_lines():
    lines = ["# number\thall\txhm\thm\tshort\tmultiplicity\tkey (gemmi %s)" % gemmi.__version__]
    for sg in gemmi.spacegroup_table():
        key, mult = group_key(sg.operations())
        lines.append("\t".join([str(sg.number), sg.hall.strip(), sg.xhm(), sg.hm, sg.short_name(),
                                str(mult), key]))
    return lines


def shifted_lines():
    lines = ["# hall\tmultiplicity\tkey (gemmi %s)" % gemmi.__version__]
    for sg in gemmi.spacegroup_table():
        hall = sg.hall.strip()
        if "(" in hall:
            continue
        for s in SHIFTS:
            text = hall + " " + s
            key, mult = group_key(gemmi.symops_from_hall(text))
            lines.append("\t".join([text, str(mult), key]))
    return lines


def main():
    check = "--check" in sys.argv[1:]
    outputs = {"gemmi_settings.tsv": settings_lines(), "gemmi_shifted_hall.tsv": shifted_lines()}
    same = True
    for name, lines in outputs.items():
        path = os.path.join(DATA, name)
        text = "\n".join(lines) + "\n"
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    print("differs: " + path)
                    same = False
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
