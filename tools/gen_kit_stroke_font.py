#!/usr/bin/env python3
"""Writes kit/core/stroke_font_data.inc: the single-stroke glyphs the kit's HP-GL and CGM
writers draw text with when the format's own character set lacks a character.

    gen_kit_stroke_font.py [OUT]        (default: kit/core/stroke_font_data.inc)

Glyphs come from Debian's hershey-fonts-data (public-domain Hershey simplex fonts):
rowmans.jhf for ASCII, greeks.jhf for the Greek alphabet (A..X and a..x in Hershey's
order, alpha to omega). Accented Latin letters are composed from their base letter and
an accent drawn here; a few signs (degree, plus-minus, times, middle dot, minus,
superscript digits, micro) are built from ASCII glyphs or drawn here.

Each glyph is kept in the jhf form: a left and a right bearing, then coordinate pairs as
characters offset from 'R' (y down, cap height 21 units from y -12 to the baseline at 9),
" R" lifting the pen.
"""
import os
import sys
import unicodedata

FONTS = "/usr/share/hershey-fonts"
GREEK = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"


def read_jhf(path):
    glyphs = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            glyphs.append(line[8:])
    return glyphs


def parse(g):
    """(left, right, strokes as lists of (x, y))."""
    left, right = ord(g[0]) - 82, ord(g[1]) - 82
    strokes, cur = [], []
    body = g[2:]
    for i in range(0, len(body) - 1, 2):
        pair = body[i:i + 2]
        if pair == " R":
            if cur:
                strokes.append(cur)
            cur = []
            continue
        cur.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
    if cur:
        strokes.append(cur)
    return left, right, strokes


def encode(left, right, strokes):
    out = chr(left + 82) + chr(right + 82)
    parts = []
    for s in strokes:
        parts.append("".join(chr(round(x) + 82) + chr(round(y) + 82) for x, y in s))
    return out + " R".join(parts)


def circle(cx, cy, r, n=10):
    import math
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n + 1)]


def accent(name, cx, top):
    """Strokes of an accent centred at cx above y = top (y grows downwards)."""
    y = top - 2
    if name == "acute":
        return [[(cx - 1, y), (cx + 2, y - 3)]]
    if name == "grave":
        return [[(cx - 2, y - 3), (cx + 1, y)]]
    if name == "circumflex":
        return [[(cx - 3, y), (cx, y - 3), (cx + 3, y)]]
    if name == "caron":
        return [[(cx - 3, y - 3), (cx, y), (cx + 3, y - 3)]]
    if name == "diaeresis":
        return [[(cx - 3, y - 1), (cx - 3, y - 2)], [(cx + 3, y - 1), (cx + 3, y - 2)]]
    if name == "tilde":
        return [[(cx - 4, y - 1), (cx - 2, y - 3), (cx + 2, y - 1), (cx + 4, y - 3)]]
    if name == "ring":
        return [circle(cx, y - 2, 2, 8)]
    if name == "macron":
        return [[(cx - 3, y - 1), (cx + 3, y - 1)]]
    if name == "cedilla":
        return [[(cx, 9), (cx + 2, 11), (cx, 13), (cx - 2, 13)]]
    if name == "ogonek":
        return [[(cx + 2, 9), (cx, 11), (cx + 1, 13), (cx + 3, 13)]]
    if name == "dot":
        return [[(cx, y - 1), (cx, y - 2)]]
    return None


COMBINING = {"0301": "acute", "0300": "grave", "0302": "circumflex", "030C": "caron", "0308": "diaeresis",
             "0303": "tilde", "030A": "ring", "0304": "macron", "0327": "cedilla", "0328": "ogonek",
             "0307": "dot"}


def top_of(strokes):
    return min((y for s in strokes for _, y in s), default=-12)


def main(argv):
    out_path = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "kit", "core",
                                                         "stroke_font_data.inc")
    roman = read_jhf(os.path.join(FONTS, "rowmans.jhf"))
    greek = read_jhf(os.path.join(FONTS, "greeks.jhf"))
    table = {}
    for i, g in enumerate(roman[:95]):
        table[32 + i] = parse(g)
    for i, ch in enumerate(GREEK):
        table[ord(ch)] = parse(greek[ord("A") - 32 + i])
        table[ord(ch.lower())] = parse(greek[ord("a") - 32 + i])
    # Final sigma as sigma; micro as mu.
    table[0x03C2] = table[ord("σ")]
    table[0x00B5] = table[ord("μ")]
    # Latin letters with accents: the base letter and its accent above (or cedilla below).
    for code in list(range(0x00C0, 0x0180)):
        d = unicodedata.decomposition(chr(code)).split()
        if len(d) != 2 or d[1] not in COMBINING:
            continue
        base = int(d[0], 16)
        if base not in table:
            continue
        left, right, strokes = table[base]
        cx = (left + right) / 2
        acc = accent(COMBINING[d[1]], cx, top_of(strokes) if base >= 0x61 else -12)
        table[code] = (left, right, strokes + acc)
    # Signs.
    l, r, s = table[ord("+")]
    table[0x00B1] = (l, r, [[(x, y - 3) for x, y in st] for st in s] + [[(l + 4, 9), (r - 4, 9)]])  # ±
    l, r, s = table[ord("-")]
    table[0x2212] = (l, r, s)                                              # minus sign
    table[0x00D7] = (-6, 6, [[(-4, -4), (4, 4)], [(-4, 4), (4, -4)]])      # ×
    table[0x00B7] = (-3, 3, [circle(0, 0, 0.8, 4)])                        # middle dot
    table[0x00B0] = (-4, 4, [circle(0, -9, 2.5, 10)])                      # degree
    table[0x00F7] = (-8, 8, [[(-6, 0), (6, 0)], [(0, -5), (0, -4)], [(0, 4), (0, 5)]])  # ÷
    for code, digit in ((0x00B9, "1"), (0x00B2, "2"), (0x00B3, "3")):  # superscripts
        l, r, s = table[ord(digit)]
        table[code] = (round(l * 0.6), round(r * 0.6), [[(x * 0.6, y * 0.6 - 8) for x, y in st] for st in s])
    table[0x00C5] = (table[ord("A")][0], table[ord("A")][1],
                     table[ord("A")][2] + [circle(0, -15, 2, 8)])          # Å: A with its ring
    table[0x212B] = table[0x00C5]                                          # angstrom sign
    lines = ["// Generated by tools/gen_kit_stroke_font.py from the Hershey simplex fonts: do not edit.",
             "// Code point, then the glyph as left and right bearings and strokes (see stroke_font.cpp)."]
    for code in sorted(table):
        g = encode(*table[code])
        esc = g.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
        lines.append(f'{{0x{code:04X}, "{esc}"}},')
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{out_path}: {len(table)} glyphs")


sys.exit(main(sys.argv))
