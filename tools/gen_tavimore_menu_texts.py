"""The menu tree and the two toolbars of the classic plot program as one table of bytes, for
the test that compares every label, help text and tooltip that the program builds.

Source: the design document of the program's menus and toolbars, a Markdown file whose
tables list each menu array ("`file_menu` (25 positions)" then a table of # | Label |
Command | At start | Help text) and each toolbar ("**Powder toolbar** (`powder_toolbar`, 55
positions ...)" then # | Picture | Command | At start | Tooltip). Texts are taken exactly as
quoted, trailing blanks included, and written in the program's code page (Windows-1252:
"Å" is the byte 0xC5). Rows whose text the program builds from its settings are written as
kind "built" with their positions, one line each.

Writes classic_plot/tests/data/menu_texts.tsv, one line a position, tab-separated:
    menu  position  kind  command  state  label  help
where kind is item, opens:<child>, separator or built; state is enabled, greyed, checked-by-
setting or blank (openers). Toolbar lines are
    toolbar  position  kind  command  state  picture  tooltip
with kind button, separator, built (the refinement-program tooltip) or by-format (the
profile-file tooltips), picture "std N" or "<set> <resource>".

Run with /usr/bin/python3 and the document's path as argument:
    tools/gen_tavimore_menu_texts.py MENUS.md
Without an argument it writes nothing: the document is not part of the tree.
"""
import os
import re
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "classic_plot", "tests", "data",
                   "menu_texts.tsv")

MENU_HEAD = re.compile(r"^`(\w+)` \((\d+) positions\)\s*$")
TOOLBAR_HEAD = re.compile(r"^\*\*[\w -]+toolbar\*\* \(`(\w+)`, (\d+) positions")
QUOTED = re.compile(r'^"(.*)"$')


def cells(line):
    # split at the bars outside quoted texts; a quoted text keeps its own blanks
    parts, cur, inside = [], "", False
    for ch in line.strip()[1:]:
        if ch == '"':
            inside = not inside
        if ch == "|" and not inside:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    return parts


def quoted(cell):
    m = QUOTED.match(cell)
    return m.group(1) if m else None


def positions(cell):
    if "-" in cell:
        a, b = cell.split("-")
        return list(range(int(a), int(b) + 1))
    return [int(cell)]


def menu_rows(name, rows):
    out = []
    for r in rows:
        if len(r) != 5:
            raise SystemExit(f"{name}: a row of {len(r)} cells: {r}")
        pos, label, command, start, help_text = r
        for p in positions(pos):
            if label == "separator":
                out.append((name, p, "separator", "", "", "", ""))
            elif label.startswith("built"):
                out.append((name, p, "built", "", "enabled", "", ""))
            elif command.startswith("opens"):
                child = re.search(r"`(\w+)`", command).group(1)
                state = "greyed" if start == "greyed" else ""
                out.append((name, p, "opens:" + child, "", state, quoted(label), quoted(help_text)))
            else:
                number = re.match(r"\d+", command).group(0)
                state = start if start in ("enabled", "greyed") else "checked-by-setting"
                help_out = quoted(help_text)
                kind = "item"
                if help_out is None:  # a help text the program builds
                    kind, help_out = "built-help", ""
                out.append((name, p, kind, number, state, quoted(label), help_out))
    return out


def toolbar_rows(name, rows):
    out = []
    for r in rows:
        if len(r) != 5:
            raise SystemExit(f"{name}: a row of {len(r)} cells: {r}")
        pos, picture, command, start, tip = r
        p = int(pos)
        if picture == "separator":
            out.append((name, p, "separator", "", "", "", ""))
            continue
        std = re.search(r"standard image (\d+)", picture)
        if std:
            pic = "std " + std.group(1)
        else:
            m = re.match(r'`(\w+)`, "(\w+)"', picture)
            pic = m.group(1) + " " + m.group(2)
        number = re.match(r"\d+", command).group(0)
        text = quoted(tip)
        kind = "button"
        if text is None:
            kind, text = ("built" if tip.startswith("built") else "by-format"), ""
        out.append((name, p, kind, number, start, pic, text))
    return out


def parse(lines):
    out = []
    i = 0
    while i < len(lines):
        m = MENU_HEAD.match(lines[i]) or TOOLBAR_HEAD.match(lines[i])
        if not m:
            i += 1
            continue
        name, count = m.group(1), int(m.group(2))
        i += 1
        while not lines[i].startswith("|"):
            i += 1
        i += 2  # the header and its rule
        rows = []
        while i < len(lines) and lines[i].startswith("|"):
            rows.append(cells(lines[i]))
            i += 1
        got = (toolbar_rows if "toolbar" in name else menu_rows)(name, rows)
        if len(got) != count:
            raise SystemExit(f"{name}: {len(got)} positions, the heading says {count}")
        out.extend(got)
    return out


def main():
    if len(sys.argv) < 2:
        print("gen_tavimore_menu_texts.py: no tables document given, nothing written")
        return
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    rows = parse(lines)
    menus = {r[0] for r in rows if "toolbar" not in r[0]}
    if len(menus) != 35:
        raise SystemExit(f"{len(menus)} menu arrays found, not 35")
    with open(OUT, "wb") as f:
        for r in rows:
            f.write(("\t".join(str(c) for c in r) + "\n").encode("cp1252"))
    print(f"{len(rows)} positions written to {os.path.relpath(OUT)}")


if __name__ == "__main__":
    main()
