#!/usr/bin/python3
"""Reference neighbour sets, distances and angles for the geometry tests, and Euler-angle
rotation matrices.

Sources: cctbx (Debian's python3-cctbx) for the pair tables, SciPy (python3-scipy) for the
rotation matrices. Writes, under murvlib/tests/data/:

  geom_structures.tsv   the reference structures: per structure a line
                          S <name> <Hall symbol> a b c alpha beta gamma dmax dangl
                        followed by its atoms, A <label> x y z.
  geom_pairs.tsv        per structure and central atom i, every neighbour image j within dmax
                        from cctbx's pair_asu_table (crystal.calculate_distances with all j,
                        including j < i and images of i itself): rows
                          <name> <i> <j> <distance to 6 decimals>
                        sorted by i, j, distance.
  geom_angles.tsv       per structure and central atom i, the angle at i of every pair of
                        neighbour images within dangl, worked out with numpy from the image
                        positions that cctbx's symmetry operators give (rt_mx_ji * site_j):
                          <name> <i> <angle in degrees to 4 decimals>
                        sorted by i, angle.
  geom_euler.tsv        rotation matrices of Euler-type angles: rows
                          ZYZ <phi> <theta> <chi> m11 m12 m13 m21 ... m33
                        from scipy.spatial.transform.Rotation.from_euler('ZYZ', ...,
                        degrees=True) (intrinsic: Rz(phi).Ry(theta).Rz(chi)), and
                          ZXZ <phi> <theta> <chi> ...
                        from from_euler('ZXZ', (phi, -theta, chi)), the matrix of the angles
                        taken in the Euler convention (phi + 90, theta, chi - 90 in ZYZ).

Angles of the Euler table come from a seeded generator, so the files are byte-identical on
every run. Run: /usr/bin/python3 tools/gen_geometry_fixtures.py
"""
import os

import numpy as np
from cctbx import crystal
from cctbx.array_family import flex
from scipy.spatial.transform import Rotation

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tests", "data")

# name, Hall symbol, cell, dmax, dangl, atoms (label, x, y, z)
STRUCTURES = [
    ("NaCl", "-F 4 2 3", (5.6402, 5.6402, 5.6402, 90, 90, 90), 4.1, 3.0,
     [("Na", 0, 0, 0), ("Cl", 0.5, 0.5, 0.5)]),
    ("Si", "F 4d 2 3 -1d", (5.4309, 5.4309, 5.4309, 90, 90, 90), 4.0, 2.5,
     [("Si", 0, 0, 0)]),
    ("CaF2", "-F 4 2 3", (5.4626, 5.4626, 5.4626, 90, 90, 90), 3.5, 2.5,
     [("Ca", 0, 0, 0), ("F", 0.25, 0.25, 0.25)]),
    ("rutile", "-P 4n 2n", (4.5937, 4.5937, 2.9587, 90, 90, 90), 3.6, 2.1,
     [("Ti", 0, 0, 0), ("O", 0.30478, 0.30478, 0)]),
    ("corundum", "-R 3 2\"c", (4.7589, 4.7589, 12.991, 90, 90, 120), 3.3, 2.0,
     [("Al", 0, 0, 0.35216), ("O", 0.30624, 0, 0.25)]),
    ("SrTiO3", "-P 4 2 3", (3.905, 3.905, 3.905, 90, 90, 90), 3.5, 2.0,
     [("Sr", 0.5, 0.5, 0.5), ("Ti", 0, 0, 0), ("O", 0.5, 0, 0)]),
    ("urea", "P -4 2ab", (5.565, 5.565, 4.684, 90, 90, 90), 2.6, 1.6,
     [("C", 0, 0.5, 0.326), ("O", 0, 0.5, 0.5953), ("N", 0.1459, 0.6459, 0.1766),
      ("H1", 0.2575, 0.7575, 0.2827), ("H2", 0.1441, 0.6441, -0.038)]),
]


def neighbours(cs, sites, dmax):
    """Per central atom, the list of (j, distance, image position) within dmax."""
    asu = cs.asu_mappings(buffer_thickness=dmax)
    asu.process_sites_frac(sites, min_distance_sym_equiv=0.01)
    table = crystal.pair_asu_table(asu)
    table.add_all_pairs(distance_cutoff=dmax)
    out = {i: [] for i in range(len(sites))}
    for d in crystal.calculate_distances(table, sites, skip_j_seq_less_than_i_seq=False):
        image = d.rt_mx_ji * sites[d.j_seq]
        out[d.i_seq].append((d.j_seq, d.distance, image))
    return out


def angles_at(cs, centre, images, dangl):
    cell = cs.unit_cell()
    c = np.array(cell.orthogonalize(centre))
    vecs = [np.array(cell.orthogonalize(p)) - c for (_, d, p) in images if d <= dangl]
    out = []
    for n in range(len(vecs)):
        for m in range(n + 1, len(vecs)):
            u, v = vecs[n], vecs[m]
            cosang = np.dot(u, v) / np.linalg.norm(u) / np.linalg.norm(v)
            out.append(float(np.degrees(np.arccos(np.clip(cosang, -1.0, 1.0)))))
    return sorted(out)


def write_structures():
    s_lines, p_lines, a_lines = [], [], []
    for name, hall, cell, dmax, dangl, atoms in STRUCTURES:
        s_lines.append("\t".join(["S", name, hall] + ["%g" % v for v in cell] + ["%g" % dmax, "%g" % dangl]))
        for lab, x, y, z in atoms:
            s_lines.append("\t".join(["A", lab, "%g" % x, "%g" % y, "%g" % z]))
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol="Hall: " + hall)
        sites = flex.vec3_double([(x, y, z) for (_, x, y, z) in atoms])
        nb = neighbours(cs, sites, dmax)
        for i in range(len(atoms)):
            for j, d, _ in sorted(nb[i], key=lambda t: (t[0], round(t[1], 6))):
                p_lines.append("%s\t%d\t%d\t%.6f" % (name, i + 1, j + 1, d))
            for ang in angles_at(cs, sites[i], nb[i], dangl):
                a_lines.append("%s\t%d\t%.4f" % (name, i + 1, ang))
    head = "# generated by tools/gen_geometry_fixtures.py from cctbx; do not edit\n"
    for fname, lines in (("geom_structures.tsv", s_lines), ("geom_pairs.tsv", p_lines),
                         ("geom_angles.tsv", a_lines)):
        with open(os.path.join(OUT, fname), "w") as f:
            f.write(head + "\n".join(lines) + "\n")


def write_euler():
    rng = np.random.default_rng(20261227)
    rows = []
    triples = [(30.0, 40.0, 50.0), (0.0, 90.0, 90.0), (-120.0, 15.0, 200.0)]
    triples += [tuple(round(float(v), 3) for v in (rng.uniform(-180, 180), rng.uniform(0, 180),
                                                   rng.uniform(-180, 180))) for _ in range(9)]
    for phi, theta, chi in triples:
        zyz = Rotation.from_euler("ZYZ", [phi, theta, chi], degrees=True).as_matrix()
        zxz = Rotation.from_euler("ZXZ", [phi, -theta, chi], degrees=True).as_matrix()
        for kind, m in (("ZYZ", zyz), ("ZXZ", zxz)):
            rows.append("\t".join([kind, "%g" % phi, "%g" % theta, "%g" % chi] +
                                  ["%.7f" % v for v in m.reshape(9)]))
    with open(os.path.join(OUT, "geom_euler.tsv"), "w") as f:
        f.write("# generated by tools/gen_geometry_fixtures.py from scipy; do not edit\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    write_structures()
    write_euler()
