#!/usr/bin/python3
"""Writes the Wyckoff letters that two independent programs give to the special positions the
space-group builder lists, for every one of the 612 settings of the table: cctbx (Debian
python3-cctbx, sgtbx.wyckoff) and spglib (Debian python3-spglib, in the same setting). Run with
Debian's /usr/bin/python3 from the project root:

    /usr/bin/python3 tools/gen_wyckoff_letter_fixtures.py [--check]

A setting gets the special positions of the Wyckoff-table row keyed by its Hermann-Mauguin
symbol, or else of the row keyed by another symbol of the same setting (same Hall symbol), as
the builder looks them up; position j carries the j-th letter. For each such position:

murvlib/tests/data/wyckoff_letters.tsv, one line per position:
  row  symbol  hall  letter  text  cctbx  spglib
letter is the builder's letter, text the representative, cctbx and spglib the letters the two
programs give a point of that position in the setting ("-" where spglib has no setting with
these operators).
"""
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_wyckoff_table as wt  # noqa: E402  (the oracles and the text parser)

ROOT = os.path.dirname(HERE)
OUT = os.path.join(ROOT, "murvlib", "tests", "data", "wyckoff_letters.tsv")
TABLE = os.path.join(ROOT, "murvlib", "tables", "murv_symmetry_tables_wyckoff.cpp")


def wyckoff_rows():
    rows = {}
    with open(TABLE) as f:
        for line in f:
            line = line.strip()
            if not line.startswith('{"'):
                continue
            key = line.split('"')[1]
            body = line[line.index("{", 1) + 1:line.rindex("}}")]
            rows[key] = [t for t in body.split('"')[1::2]]
    return rows


def lines():
    rng = random.Random(52)
    table = wyckoff_rows()
    settings = [r for r in wt.read_tsv("space_group_settings.tsv")]
    by_hall = {}
    for r in settings:
        by_hall.setdefault(r[3], []).append(r[2])
    out = ["# row\tsymbol\thall\tletter\ttext\tcctbx\tspglib"]
    for r in settings:
        row, hm, hall = int(r[0]), r[2], r[3]
        key = hm if hm in table else next((s for s in by_hall[hall] if s in table and s != hm), None)
        if key is None or not table[key]:
            continue
        oracle = wt.Oracle(hall)
        for j, text in enumerate(table[key]):
            pt = wt.sample_point(wt.parse(text), rng)
            c, _ = oracle.cctbx_letter(pt)
            s = oracle.spglib_letter(pt) if oracle.hall_number else None
            out.append("\t".join([str(row), hm, hall, wt.LETTERS[j], text, c, s or "-"]))
    return out


def main():
    text = "\n".join(lines()) + "\n"
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                print("differs: " + OUT)
                return 1
        return 0
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
