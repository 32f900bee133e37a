#!/usr/bin/python3
"""Structures for the bond-valence program's tests and the values its listing, summary and
map must show, written once into console_tools/tests/data/.

Sources: gemmi (Debian's python3-gemmi) builds the structures, writes the CIF and expands
the asymmetric unit into the unit cell under the space group (SmallStructure,
setup_cell_images, get_all_unit_cell_sites, UnitCell.orthogonalize); numpy does the lattice
translations and the sums; scipy (python3-scipy) gives the polyhedron volumes
(spatial.ConvexHull). gemmi's NeighborSearch keeps one image per cell site, so it cannot count
the several images of one site that lie within Dmax along a short axis (rutile's c is 2.96 A);
the neighbours are therefore every unit-cell site of gemmi's expansion under every lattice
translation of -3..3 along each axis, at 0.001 A to Dmax.

Rows of quendale_expected.txt:
  pair <dmax> <P> <Q> <count>    one per bonded element pair, P the first element, in the order
                                 the listing gives them (elements by first appearance,
                                 P then Q); count = distances from the atoms of P to Q
  group <count> <distance>       the groups of that pair: a group takes every sorted distance
                                 within 0.001 A of its first one
  bvs <label> <sum>              the bond-valence sum of an atom: sum over its neighbours of
                                 opposite charge within 2.4 A (the ionic-radius limit of the
                                 job lies far beyond the first shell and far below the second)
                                 of exp((d0 - d)/B0), with d0 and B0 of TI+4 and O-2 from the
                                 job's BVPAR line, which replaces the pair of the library's
                                 table (murvlib/tables/murv_bond_valence_parameters.cpp)
  volume <label> <V>             ConvexHull volume of the vertices of that atom's polyhedron
  map <ia> <ib> <ic> <value>     the map of the O-2 probe on the job's grid (point
                                 (ia/na, ib/nb, ic/nc)): sum over every Ti image within the
                                 radius of exp((d0 - d)/B0); points with a Ti image within
                                 1e-4 A of the radius are left out

Structures: rutile TiO2 (P 42/m n m, a 4.5937, c 2.9587, O at x = 0.3048) as quendale_rutile.cfl
(charges, DMAX 3.0 2.2, DISTANCE, RESTRAINTS, VDIST, MAP 8 8 8 O-2 3.0 and a BVPAR line),
quendale_rutile_nocharge.cfl (the same atoms without charges and the same instruction lines)
and quendale_rutile.cif (written by gemmi); and a regular octahedron, ReO3 in P m -3 m with
a = 4.0 (six O at 2.0 A around Re), as quendale_octahedron.cfl.

Run with /usr/bin/python3 from anywhere; it rewrites the files. No randomness.
"""
import itertools
import os
import re

import gemmi
import numpy as np
from scipy.spatial import ConvexHull

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
DATA = os.path.join(ROOT, "console_tools", "tests", "data")
TABLE = os.path.join(ROOT, "murvlib", "tables", "murv_bond_valence_parameters.cpp")

RUTILE_CELL = (4.5937, 4.5937, 2.9587, 90.0, 90.0, 90.0)
RUTILE_ATOMS = [("Ti1", "Ti", (0.0, 0.0, 0.0), 4.0), ("O1", "O", (0.3048, 0.3048, 0.0), -2.0)]
OCTA_CELL = (4.0, 4.0, 4.0, 90.0, 90.0, 90.0)
OCTA_ATOMS = [("Re1", "Re", (0.0, 0.0, 0.0), 6.0), ("O1", "O", (0.5, 0.0, 0.0), -2.0)]
JOB_DMAX = 3.0
CIF_DMAX = 3.2  # the default limit of a CIF job
FIRST_SHELL = 2.4
MAP_GRID = (8, 8, 8)
MAP_RADIUS = 3.0

INSTRUCTIONS = """DMAX 3.0 2.2
DISTANCE
RESTRAINTS
VDIST
MAP 8 8 8 O-2 3.0
BVPAR TI+4 O-2 1.815 0.37
"""


BVPAR_D0_B0 = (1.815, 0.37)  # the job's BVPAR TI+4 O-2 line


def library_d0_b0(cation, anion_slot=0):
    """d0 and B0 of a cation against O-2 (slot 0) as the library's table holds them."""
    text = open(TABLE).read()
    m = re.search(r'FStr<4>\("%s"\),\s*\{([^}]*)\},\s*\{([^}]*)\}' % re.escape(cation), text)
    d0 = [float(v.strip().rstrip("f")) for v in m.group(1).split(",")]
    b0 = [float(v.strip().rstrip("f")) for v in m.group(2).split(",")]
    return d0[anion_slot], b0[anion_slot]


def structure(name, cell, atoms, hm):
    ss = gemmi.SmallStructure()
    ss.name = name
    ss.cell = gemmi.UnitCell(*cell)
    ss.spacegroup_hm = hm
    for label, el, xyz, _ in atoms:
        s = gemmi.SmallStructure.Site()
        s.label, s.type_symbol, s.element = label, el, gemmi.Element(el)
        s.fract = gemmi.Fractional(*xyz)
        s.occ = 1.0
        s.u_iso = 0.0076
        ss.add_site(s)
    ss.setup_cell_images()
    return ss


def orth(ss, f):
    p = ss.cell.orthogonalize(gemmi.Fractional(*f))
    return np.array([p.x, p.y, p.z])


def neighbours(ss, dmax):
    """Per asymmetric-unit site: (label of the neighbour, distance, Cartesian position)."""
    images = [(s.label, np.array([s.fract.x, s.fract.y, s.fract.z])) for s in ss.get_all_unit_cell_sites()]
    shifts = [np.array(t, dtype=float) for t in itertools.product(range(-3, 4), repeat=3)]
    out = {}
    for site in ss.sites:
        x0 = orth(ss, (site.fract.x, site.fract.y, site.fract.z))
        found = []
        for label, f in images:
            for t in shifts:
                p = orth(ss, f + t)
                d = float(np.linalg.norm(p - x0))
                if 0.001 <= d <= dmax:
                    found.append((label, d, p))
        out[site.label] = found
    return out


def element_of(ss, label):
    return next(s.element.name.upper() for s in ss.sites if s.label == label)


def distribution_rows(ss, dmax):
    nb = neighbours(ss, dmax)
    elements = []
    for s in ss.sites:
        if s.element.name.upper() not in elements:
            elements.append(s.element.name.upper())
    rows = []
    for p in elements:
        for q in elements:
            d = sorted(dist for s in ss.sites if s.element.name.upper() == p
                       for (lab, dist, _) in nb[s.label] if element_of(ss, lab) == q)
            if not d:
                continue
            rows.append("pair %.3f %s %s %d" % (dmax, p, q, len(d)))
            k = 0
            while k < len(d):
                m = k + 1
                while m < len(d) and d[m] - d[k] <= 0.001:
                    m += 1
                rows.append("group %d %.6f" % (m - k, d[k]))
                k = m
    return rows


def first_shell(ss, atoms, label):
    charge = {a[0]: a[3] for a in atoms}
    nb = neighbours(ss, JOB_DMAX)[label]
    shell = [(lab, d, p) for (lab, d, p) in nb if charge[lab] * charge[label] < 0 and d <= FIRST_SHELL]
    beyond = [d for (lab, d, p) in nb if charge[lab] * charge[label] < 0 and d > FIRST_SHELL]
    assert not beyond or min(beyond) > FIRST_SHELL + 0.3, "the first shell is not isolated"
    return shell


def bvs_rows(ss, atoms, d0, b0):
    rows = []
    for label, _, _, _ in atoms:
        s = sum(np.exp((d0 - d) / b0) for (_, d, _) in first_shell(ss, atoms, label))
        rows.append("bvs %s %.6f" % (label, s))
    return rows


def volume_rows(ss, atoms, labels):
    rows = []
    for label in labels:
        pts = np.array([p for (_, _, p) in first_shell(ss, atoms, label)])
        rows.append("volume %s %.6f" % (label, ConvexHull(pts).volume))
    return rows


def map_rows(ss, d0, b0):
    ti = [np.array([s.fract.x, s.fract.y, s.fract.z]) for s in ss.get_all_unit_cell_sites() if s.label == "Ti1"]
    shifts = [np.array(t, dtype=float) for t in itertools.product(range(-2, 3), repeat=3)]
    na, nb, nc = MAP_GRID
    rows = []
    for ic in range(nc):
        for ib in range(nb):
            for ia in range(na):
                x = orth(ss, (ia / na, ib / nb, ic / nc))
                total, edge = 0.0, False
                for f in ti:
                    for t in shifts:
                        d = float(np.linalg.norm(orth(ss, f + t) - x))
                        if abs(d - MAP_RADIUS) < 1e-4:
                            edge = True
                        if d <= MAP_RADIUS:
                            total += np.exp((d0 - d) / b0)
                if not edge:
                    rows.append("map %d %d %d %.6e" % (ia, ib, ic, total))
    return rows


def cfl_text(title, cell, hm, atoms, occupancies, charges, instructions):
    lines = ["TITLE " + title,
             "CELL %s" % " ".join("%.4f" % v for v in cell),
             "SPGR " + hm,
             "!   Label Species   x       y       z      Biso   Occ   2*Spin  charge"]
    for (label, el, xyz, q), occ in zip(atoms, occupancies):
        tail = "  0.0  %5.1f" % q if charges else ""
        lines.append("ATOM %-4s %-4s %8.4f%8.4f%8.4f  0.60 %7.4f%s" % (label, el, xyz[0], xyz[1], xyz[2], occ, tail))
    return "\n".join(lines) + "\n" + instructions


def write(name, text):
    with open(os.path.join(DATA, name), "w", newline="\n") as f:
        f.write(text)


def main():
    rutile = structure("rutile", RUTILE_CELL, RUTILE_ATOMS, "P 42/m n m")
    octa = structure("octahedron", OCTA_CELL, OCTA_ATOMS, "P m -3 m")
    # Occupancies as site fractions of the general position (mult / 16); a zero occupancy is
    # replaced by that share when the file is read.
    write("quendale_rutile.cfl", cfl_text("Rutile TiO2", RUTILE_CELL, "P 42/m n m", RUTILE_ATOMS,
                                          (0.125, 0.25), True, INSTRUCTIONS))
    write("quendale_rutile_nocharge.cfl", cfl_text("Rutile TiO2 without charges", RUTILE_CELL, "P 42/m n m",
                                                   RUTILE_ATOMS, (0.125, 0.25), False, INSTRUCTIONS))
    write("quendale_octahedron.cfl", cfl_text("Regular octahedron", OCTA_CELL, "P m -3 m", OCTA_ATOMS,
                                              (0.0, 0.0), True, "VDIST\n"))
    write("quendale_rutile.cif", rutile.make_cif_block().as_string())
    table_d0, table_b0 = library_d0_b0("TI+4")
    d0, b0 = BVPAR_D0_B0
    assert (d0, b0) != (table_d0, table_b0), "the BVPAR line must differ from the table to show it is used"
    rows = ["# d0 %.3f B0 %.3f of TI+4 against O-2 (BVPAR line; the table holds d0 %.3f B0 %.3f)"
            % (d0, b0, table_d0, table_b0)]
    rows += distribution_rows(rutile, JOB_DMAX)
    rows += distribution_rows(rutile, CIF_DMAX)
    rows += bvs_rows(rutile, RUTILE_ATOMS, d0, b0)
    rows += volume_rows(rutile, RUTILE_ATOMS, ["Ti1"])
    rows += volume_rows(octa, OCTA_ATOMS, ["Re1"])
    rows += map_rows(rutile, d0, b0)
    write("quendale_expected.txt", "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
