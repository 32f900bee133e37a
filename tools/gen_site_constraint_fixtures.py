#!/usr/bin/python3
"""Fixtures of the refinement engine's symmetry constraints on codes, from cctbx (Debian
python3-cctbx: sgtbx, uctbx, adptbx), run with Debian's /usr/bin/python3 from the project root:

    /usr/bin/python3 tools/gen_site_constraint_fixtures.py

Outputs (refinement/tests/data/), byte-identical on every run (random.Random(7) seeds every
choice):

site_constraints_cctbx.txt: one line per Wyckoff position of every setting of
tools/data/space_group_settings.tsv (612 settings, general position included):
    row | hall | letter | x y z | n_site | n_adp
  the site is cctbx's special_op of the position applied to a random point (components in
  0.05..0.95), so it lies exactly on the position; n_site and n_adp are
  site_symmetry(...).site_constraints().n_independent_params() and
  .adp_constraints().n_independent_params() of that site in the setting's group (Hall symbol).

cell_metric_cctbx.txt: random cells per Laue class 1..14 (monoclinic with unique axes b, c and
a), one line each:
    laue axis | a b c alpha beta gamma (as read) | a b c alpha beta gamma (constrained) |
    G11 G22 G33 G12 G13 G23
  the constrained cell applies the crystal system's rule (equal lengths, angles 90 or 120,
  rhombohedral angles equal to alpha) to the read cell; the six terms are
  uctbx.unit_cell(constrained).reciprocal_metrical_matrix().

betas_from_biso_cctbx.txt: random cells and Biso, one line each:
    a b c alpha beta gamma | Biso | b11 b22 b33 b12 b13 b23
  the betas are adptbx.u_iso_as_beta(unit_cell, Biso / (8 pi^2)).
"""
import math
import os
import random

from cctbx import adptbx, sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTINGS = os.path.join(ROOT, "tools", "data", "space_group_settings.tsv")
OUT = os.path.join(ROOT, "refinement", "tests", "data")


def settings():
    for line in open(SETTINGS):
        if line.startswith("#") or not line.strip():
            continue
        f = line.rstrip("\n").split("\t")
        yield int(f[0]), f[3]


def site_lines(rng):
    lines = ["# row | hall | letter | x y z | n_site | n_adp (cctbx site_symmetry)"]
    for row, hall in settings():
        sg = sgtbx.space_group(hall)
        sgi = sgtbx.space_group_info(group=sg)
        uc = sgi.any_compatible_unit_cell(volume=1000)
        wt = sgi.wyckoff_table()
        for i in range(wt.size()):
            wp = wt.position(i)
            p = tuple(rng.uniform(0.05, 0.95) for _ in range(3))
            site = wp.special_op() * p
            ss = sgtbx.site_symmetry(uc, sg, site, 0.05, True)
            x = ss.exact_site()
            lines.append("%d|%s|%s|%.7f %.7f %.7f|%d|%d" % (
                row, hall, wp.letter(), x[0], x[1], x[2], ss.site_constraints().n_independent_params(),
                ss.adp_constraints().n_independent_params()))
    return lines


def constrained(laue, axis, c):
    a, b, cc, al, be, ga = c
    if laue == 2:
        if axis == "b":
            al, ga = 90.0, 90.0
        elif axis == "c":
            al, be = 90.0, 90.0
        else:
            be, ga = 90.0, 90.0
    elif laue == 3:
        al = be = ga = 90.0
    elif laue in (4, 5):
        b, al, be, ga = a, 90.0, 90.0, 90.0
    elif laue in (6, 7):
        b = cc = a
        be = ga = al
    elif 8 <= laue <= 12:
        b, al, be, ga = a, 90.0, 90.0, 120.0
    elif laue in (13, 14):
        b = cc = a
        al = be = ga = 90.0
    return (a, b, cc, al, be, ga)


def random_cell(rng):
    return (round(rng.uniform(3, 12), 4), round(rng.uniform(3, 12), 4), round(rng.uniform(3, 12), 4),
            round(rng.uniform(80, 100), 3), round(rng.uniform(80, 100), 3), round(rng.uniform(80, 100), 3))


def fmt(v):
    return " ".join("%.9g" % x for x in v)


def cell_lines(rng):
    lines = ["# laue axis | cell read | cell constrained | G11 G22 G33 G12 G13 G23 (cctbx)"]
    cases = [(1, "-")] + [(2, ax) for ax in "bca"] + [(k, "-") for k in range(3, 15)]
    for laue, axis in cases:
        for _ in range(3):
            c = random_cell(rng)
            k = constrained(laue, axis, c)
            g = uctbx.unit_cell(k).reciprocal_metrical_matrix()
            lines.append("%d %s|%s|%s|%s" % (laue, axis, fmt(c), fmt(k), fmt(g)))
    return lines


def beta_lines(rng):
    lines = ["# cell | Biso | b11 b22 b33 b12 b13 b23 (cctbx adptbx.u_iso_as_beta)"]
    for _ in range(8):
        c = random_cell(rng)
        biso = round(rng.uniform(0.2, 3.0), 3)
        b = adptbx.u_iso_as_beta(uctbx.unit_cell(c), biso / (8 * math.pi ** 2))
        lines.append("%s|%s|%s" % (fmt(c), "%.9g" % biso, fmt(b)))
    return lines


def main():
    rng = random.Random(7)
    os.makedirs(OUT, exist_ok=True)
    for name, lines in (("site_constraints_cctbx.txt", site_lines(rng)),
                        ("cell_metric_cctbx.txt", cell_lines(rng)),
                        ("betas_from_biso_cctbx.txt", beta_lines(rng))):
        with open(os.path.join(OUT, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
