#!/usr/bin/python3
"""Writes the group-analysis fixtures of Murvlib's tests from cctbx (sgtbx, Debian
python3-cctbx). Run with Debian's /usr/bin/python3 from the source tree; the tests need no
Python.

Input: tools/data/space_group_settings.tsv (row, number, Hermann-Mauguin symbol, Hall symbol,
setting code of the 612 settings).

A group's "key" below is the FNV-1a 64-bit hash (16 hex digits) of the text made of all its
operators, each written "r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3" (rotation by rows,
translation in 24ths reduced into 0..23), sorted as texts and joined by ";". The tests compute
the same key from their own operator lists.

Outputs (tab-separated, '#' lines are comments):

murvlib/tests/data/group_analysis_settings.txt, one line per settings row:
  row  hall  order  key  generators  representatives
  generators: a small generating set of the group as operator texts, ';'-separated:
  centring translations first, then the inversion of a centric group, then rotations;
  representatives: the same with every representative operator of cctbx's list.

murvlib/tests/data/group_analysis_sites.txt, sites of many groups (every Wyckoff position of
the standard settings and of every seventh settings row, with generic free parameters, some
moved out of the cell by whole translations):
  hall  x y z  multiplicity  stabiliser_order  stabiliser_rotations  orbit  adp
  stabiliser_rotations: the rotations of the site symmetry, 9 integers by rows, sorted, ';'
  orbit: the equivalent positions reduced into [0,1), 'x y z' with 6 decimals, ';'-separated
  ('-' when the orbit has more than 48 positions)
  adp: the number of independent displacement parameters, then the parameter vectors
  (b11 b22 b33 b12 b13 b23) of the unit independent parameters, ';'-separated

murvlib/tests/data/group_analysis_suborbits.txt, a site, a subgroup of the same lattice and
the sizes of the orbits into which that subgroup splits the site's orbit:
  hall  x y z  subgroup_ops  sizes_lattice  sizes_cell
  subgroup_ops: every operator of the subgroup (centring copies included), ';'-separated
  sizes_lattice: sorted orbit sizes counting positions modulo the centring translations
  sizes_cell: sorted orbit sizes counting positions modulo whole cells only

murvlib/tests/data/group_analysis_tsubgroups.txt, the translationengleiche subgroups (the
subgroups that keep all translations of the group, the group itself included, the trivial one
left out) of the 230 standard settings and of every tenth settings row:
  hall  count  order:key ...   (space-separated, sorted)

murvlib/tests/data/group_analysis_symbols.txt, every distinct operator of the 230 standard
settings (all operators, centring copies included) with the geometric description of
cctbx's rot_mx.info() and translation_part_info():
  xyz  type  sense  ev  intrinsic  origin_shift
  type: 1, 2, 3, 4, 6, -1, -2, -3, -4, -6; sense: 1, -1 or 0; ev: the axis direction
  (three integers); intrinsic: the screw or glide part; origin_shift: a point of the
  symmetry element (the fixed point of a rotoinversion); vectors as 'a b c' of decimals.
"""
import os
import sys

from cctbx import sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "murvlib", "tests", "data")


def settings():
    rows = []
    with open(os.path.join(ROOT, "tools", "data", "space_group_settings.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            p = line.rstrip("\n").split("\t")
            rows.append((int(p[0]), int(p[1]), p[2], p[3]))
    return rows


def op_text(op):
    r = op.r().num()
    t = op.t().as_double()
    t24 = [int(round(24 * v)) % 24 for v in t]
    return " ".join(str(v) for v in list(r) + t24)


def fnv1a(text):
    h = 0xcbf29ce484222325
    for c in text.encode():
        h ^= c
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def group_key(g):
    return fnv1a(";".join(sorted(op_text(o) for o in g.all_ops())))


def generators(g):
    """A small generating set: centrings, the inversion, then rotations in cctbx's order."""
    cand = []
    for t in list(g.ltr())[1:]:
        cand.append(sgtbx.rt_mx(sgtbx.rot_mx(), t))
    if g.is_centric():
        minus = (-1, 0, 0, 0, -1, 0, 0, 0, -1)
        cand.append([o for o in g.all_ops() if tuple(o.r().num()) == minus][0])
    cand.extend(g.smx())
    h = sgtbx.space_group()
    out = []
    for op in cand:
        if h.contains(op):
            continue
        h.expand_smx(op)
        out.append(op)
    assert h.order_z() == g.order_z()
    return out


def representatives(g):
    """Centrings, the inversion of a centric group, then every representative operator."""
    out = [sgtbx.rt_mx(sgtbx.rot_mx(), t) for t in list(g.ltr())[1:]]
    if g.is_centric():
        minus = (-1, 0, 0, 0, -1, 0, 0, 0, -1)
        out.append([o for o in g.all_ops() if tuple(o.r().num()) == minus][0])
    out.extend(g.smx())
    return out


def fmt(v):
    return " ".join("%.6f" % x for x in v)


def fracs(v):
    return " ".join("%.9g" % x for x in v)


# Generic values of the free coordinates: exact binary fractions away from special values.
FREE = (0.1015625, 0.2890625, 0.3828125)


def wyckoff_sites(g):
    wt = g.info().wyckoff_table()
    sites = []
    for i in range(wt.size()):
        so = wt.position(i).special_op()
        sites.append(so * FREE)
    return sites


def cell_for(g):
    return g.info().any_compatible_unit_cell(volume=1000)


def sites_lines(rows):
    out = []
    shifts = [(0, 0, 0), (1, -1, 2), (-1, 0, 1)]
    for k, (row, number, hm, hall) in enumerate(rows):
        g = sgtbx.space_group(hall)
        uc = cell_for(g)
        for j, s in enumerate(wyckoff_sites(g)):
            s = tuple(float(v) for v in s)
            for sh in shifts[: 1 + (j % 3 == 0) + (j % 5 == 0)]:
                x = tuple(s[i] + sh[i] for i in range(3))
                ss = sgtbx.site_symmetry(uc, g, x, 0.01, True)
                rots = sorted(" ".join(str(v) for v in m.r().num()) for m in ss.matrices())
                mult = ss.multiplicity()
                if mult <= 48:
                    eq = sgtbx.sym_equiv_sites(ss)
                    pts = sorted(fmt([v % 1.0 if abs(v % 1.0 - 1.0) > 1e-7 else 0.0 for v in c])
                                 for c in eq.coordinates())
                    orbit = ";".join(pts)
                else:
                    orbit = "-"
                ac = ss.adp_constraints()
                n = ac.n_independent_params()
                vecs = []
                for q in range(n):
                    u = [0.0] * n
                    u[q] = 1.0
                    vecs.append(" ".join("%.6g" % v for v in ac.all_params(u)))
                adp = str(n) + ";" + ";".join(vecs)
                out.append("\t".join([hall, fracs(x), str(mult), str(len(rots)), ";".join(rots), orbit, adp]))
    return out


def orbit_split_sizes(g, h, x, uc, modulo_lattice):
    """Sizes of the orbits of subgroup h inside the g-orbit of x."""
    ss = sgtbx.site_symmetry(uc, g, x, 0.01, True)
    pts = list(sgtbx.sym_equiv_sites(ss).coordinates())
    sizes = []
    for p in pts:
        hs = sgtbx.site_symmetry(uc, h, p, 0.01, True)
        m = hs.multiplicity()
        if modulo_lattice:
            m //= h.n_ltr()
        sizes.append(m)
    # pts counts positions modulo whole cells; modulo the lattice each position stands for
    # n_ltr of them.
    res = []
    for m in sorted(set(sizes)):
        c = sizes.count(m)
        if modulo_lattice:
            c //= g.n_ltr()
        res += [m] * (c // m)
    return " ".join(str(v) for v in sorted(res))


def tsub_groups(g):
    """Every subgroup holding all the lattice translations of g, the trivial one left out:
    closures in cctbx of a growing set of operators, starting from the centring alone."""
    base = sgtbx.space_group()
    for t in list(g.ltr())[1:]:
        base.expand_ltr(t)
    ops = list(g.all_ops())
    found = {}
    frontier = [base]
    while frontier:
        nxt = []
        for h in frontier:
            for o in ops:
                if h.contains(o):
                    continue
                h2 = sgtbx.space_group(h)
                h2.expand_smx(o)
                k = tuple(sorted(op_text(x) for x in h2.all_ops()))
                if k not in found:
                    found[k] = h2
                    nxt.append(h2)
        frontier = nxt
    return [h for h in found.values() if h.order_z() > g.n_ltr()]


def suborbit_lines(rows):
    out = []
    for k, (row, number, hm, hall) in enumerate(rows):
        g = sgtbx.space_group(hall)
        if g.order_p() < 2:
            continue
        uc = cell_for(g)
        subs = tsub_groups(g)
        # a maximal subgroup and a small one
        subs = sorted(subs, key=lambda s: -s.order_z())
        chosen = [s for s in subs if s.order_z() < g.order_z()]
        if not chosen:
            continue
        picks = [chosen[0], chosen[-1]] if len(chosen) > 1 else [chosen[0]]
        sites = wyckoff_sites(g)
        for h in picks:
            for s in (sites[0], sites[-1]):
                x = tuple(float(v) for v in s)
                ops = ";".join(str(o) for o in h.all_ops())
                out.append("\t".join([hall, fracs(x), ops, orbit_split_sizes(g, h, x, uc, True),
                                      orbit_split_sizes(g, h, x, uc, False)]))
    return out


def tsubgroup_lines(rows):
    out = []
    for row, number, hm, hall in rows:
        g = sgtbx.space_group(hall)
        keys = sorted("%d:%s" % (s.order_z(), group_key(s)) for s in tsub_groups(g))
        out.append("\t".join([hall, str(len(keys)), " ".join(keys)]))
    return out


def dec(v):
    return " ".join("%.6f" % float(x) for x in v)


def symbol_lines(standard):
    seen = set()
    out = []
    for row, number, hm, hall in standard:
        g = sgtbx.space_group(hall)
        for op in g.all_ops():
            xyz = str(op)
            if xyz in seen:
                continue
            seen.add(xyz)
            ri = op.r().info()
            ti = sgtbx.translation_part_info(op)
            out.append("\t".join([xyz, str(ri.type()), str(ri.sense()), " ".join(str(v) for v in ri.ev()),
                                  dec(ti.intrinsic_part().as_double()), dec(ti.origin_shift().as_double())]))
    return out


def write(name, header, lines):
    with open(os.path.join(DATA, name), "w") as f:
        f.write("# Generated by tools/gen_group_analysis_fixtures.py from cctbx (python3-cctbx).\n")
        f.write("# " + header + "\n")
        for l in lines:
            f.write(l + "\n")


def main():
    rows = settings()
    standard = []
    done = set()
    for r in rows:
        row, number, hm, hall = r
        if number in done:
            continue
        ref = sgtbx.space_group_info(number=number).type().hall_symbol()
        cand = [q for q in rows if q[1] == number and sgtbx.space_group(q[3]) == sgtbx.space_group(ref)]
        standard.append(cand[0])
        done.add(number)

    lines = []
    for row, number, hm, hall in rows:
        g = sgtbx.space_group(hall)
        gens = ";".join(str(o) for o in generators(g))
        reps = ";".join(str(o) for o in representatives(g))
        lines.append("\t".join([str(row), hall, str(g.order_z()), group_key(g), gens, reps]))
    write("group_analysis_settings.txt", "row\thall\torder\tkey\tgenerators\trepresentatives", lines)

    site_rows = standard + [r for r in rows if r[0] % 7 == 0 and r not in standard]
    write("group_analysis_sites.txt", "hall\tx y z\tmultiplicity\tstabiliser_order\tstabiliser_rotations\torbit\tadp",
          sites_lines(site_rows))
    write("group_analysis_suborbits.txt", "hall\tx y z\tsubgroup_ops\tsizes_lattice\tsizes_cell",
          suborbit_lines(standard[::3] + [r for r in rows if r[0] % 29 == 0]))
    tsub_rows = standard + [r for r in rows if r[0] % 10 == 0 and r not in standard]
    write("group_analysis_tsubgroups.txt", "hall\tcount\torder:key ...", tsubgroup_lines(tsub_rows))
    write("group_analysis_symbols.txt", "xyz\ttype\tsense\tev\tintrinsic\torigin_shift", symbol_lines(standard))


if __name__ == "__main__":
    sys.exit(main())
