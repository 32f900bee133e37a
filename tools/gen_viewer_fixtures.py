#!/usr/bin/python3
"""Writes the 3-D viewer's reference fixtures (viewer3d/tests/data) from gemmi and cctbx.

cell_frames.txt: per cell "a b c alpha beta gamma", then the orthogonalisation matrix by
rows and the volume (gemmi UnitCell). lattice_centrings.txt: per centring letter the number
of lattice points (cctbx sgtbx, Hall symbol "<letter> 1")."""
import os
import gemmi
from cctbx import sgtbx

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "tests", "data")

cells = [(10, 10, 10, 90, 90, 90), (5.1, 7.3, 9.2, 81.2, 102.5, 95.3), (4, 4, 6, 90, 90, 120)]
with open(os.path.join(out, "cell_frames.txt"), "w") as f:
    for p in cells:
        uc = gemmi.UnitCell(*p)
        m = uc.orth.mat.tolist()
        f.write(" ".join(repr(float(v)) for v in p) + "\n")
        for i in range(3):
            f.write(" ".join("%.9g" % m[i][j] for j in range(3)) + "\n")
        f.write("%.9g\n" % uc.volume)

with open(os.path.join(out, "lattice_centrings.txt"), "w") as f:
    for letter in "PABCIRF":
        f.write("%s %d\n" % (letter, sgtbx.space_group(letter + " 1").n_ltr()))

# Site multiplicities (cctbx site_symmetry): per line the Hall symbol, the site and the
# number of its distinct images in the cell.
from cctbx import uctbx
from cctbx import crystal

sites = {
    "P -1": ("5 6 7 80 95 100", [(0, 0, 0), (0.5, 0.5, 0.5), (0.1, 0.2, 0.3), (0, 0.5, 0)]),
    "F m -3 m": ("5.64 5.64 5.64 90 90 90", [(0, 0, 0), (0.5, 0.5, 0.5), (0.25, 0.25, 0.25), (0.25, 0, 0),
                                             (0.1, 0.1, 0.1), (0.1, 0.2, 0.3)]),
    "I 41/a m d": ("3.78 3.78 9.5 90 90 90", [(0, 0, 0), (0, 0, 0.5), (0, 0.25, 0.125), (0, 0, 0.2),
                                              (0.1, 0.2, 0.3)]),
    "P 21/c": ("5 6 7 90 100 90", [(0, 0, 0), (0.5, 0, 0.5), (0.2, 0.3, 0.4)]),
    "P 63/m m c": ("3.2 3.2 5.2 90 90 120", [(0, 0, 0), (1 / 3, 2 / 3, 0.25), (1 / 3, 2 / 3, 0.1),
                                             (0.5, 0, 0), (0.2, 0.4, 0.25), (0.1, 0.3, 0.2)]),
}
with open(os.path.join(out, "site_multiplicities.txt"), "w") as f:
    for symbol, (cell, points) in sites.items():
        info = sgtbx.space_group_info(symbol)
        uc = uctbx.unit_cell(cell)
        hall = info.type().hall_symbol().strip()
        for p in points:
            m = crystal.special_position_settings(crystal.symmetry(uc, space_group_info=info),
                                                  min_distance_sym_equiv=0.01).site_symmetry(p).multiplicity()
            f.write("%s|%.6f %.6f %.6f|%d\n" % (hall, p[0], p[1], p[2], m))

# Bond counts per couple of species (gemmi NeighborSearch): per line the Hall symbol, the
# cell, the atoms (species x y z; ...), the two species, the range and the number of bonds
# from the images of the first species in the cell (halved for a species with itself).
structures = [
    ("F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90), [("Na", 0, 0, 0), ("Cl", 0.5, 0.5, 0.5)],
     [("Na", "Cl", 2.0, 3.0), ("Na", "Na", 3.5, 4.1), ("Cl", "Cl", 3.0, 4.5)]),
    ("P 32 2 1", (4.916, 4.916, 5.405, 90, 90, 120), [("Si", 0.4697, 0, 0), ("O", 0.4135, 0.2669, 0.1191)],
     [("Si", "O", 1.5, 1.7), ("O", "O", 2.5, 2.7), ("Si", "Si", 2.9, 3.2)]),
]


def bond_count(cell, symbol, atoms, e1, e2, dmin, dmax):
    """Bonds from the images of e1 in the cell to those of e2 within [dmin, dmax]."""
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*cell)
    st.spacegroup_hm = symbol
    for el, x, y, z in atoms:
        s = gemmi.SmallStructure.Site()
        s.label, s.type_symbol, s.element, s.fract = el + "1", el, gemmi.Element(el), gemmi.Fractional(x, y, z)
        st.add_site(s)
    st.setup_cell_images()
    uniq = []
    for s in st.get_all_unit_cell_sites():
        f = [s.fract.x % 1.0, s.fract.y % 1.0, s.fract.z % 1.0]
        if not any(t == s.type_symbol and max(abs((a - b) - round(a - b)) for a, b in zip(u, f)) < 1e-4
                   for t, u in uniq):
            uniq.append((s.type_symbol, f))
    # A 2 x 2 x 2 cell in P 1, so that every neighbour in range is a site of its own
    # (NeighborSearch reports a site once, however many translations reach it).
    p1 = gemmi.SmallStructure()
    p1.cell = gemmi.UnitCell(2 * cell[0], 2 * cell[1], 2 * cell[2], *cell[3:])
    p1.spacegroup_hm = "P 1"
    for t, f in uniq:
        for i in range(2):
            for j in range(2):
                for k in range(2):
                    s = gemmi.SmallStructure.Site()
                    s.label, s.type_symbol, s.element = t, t, gemmi.Element(t)
                    s.fract = gemmi.Fractional((f[0] + i) / 2, (f[1] + j) / 2, (f[2] + k) / 2)
                    p1.add_site(s)
    p1.setup_cell_images()
    ns = gemmi.NeighborSearch(p1, 6).populate()
    n = 0
    for s in p1.sites:
        if s.type_symbol == e1:
            n += sum(1 for m in ns.find_site_neighbors(s, min_dist=dmin, max_dist=dmax) if m.element.name == e2)
    n //= 8
    return n // 2 if e1 == e2 else n


with open(os.path.join(out, "bond_counts.txt"), "w") as f:
    for symbol, cell, atoms, rules in structures:
        hall = sgtbx.space_group_info(symbol).type().hall_symbol().strip()
        for e1, e2, dmin, dmax in rules:
            n = bond_count(cell, symbol, atoms, e1, e2, dmin, dmax)
            f.write("%s|%s|%s|%s %s %g %g|%d\n" % (hall, " ".join("%g" % v for v in cell),
                                                  ";".join("%s %g %g %g" % a for a in atoms), e1, e2, dmin, dmax, n))
