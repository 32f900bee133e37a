#!/usr/bin/python3
"""Writes viewer3d/tests/data/hull_clouds.txt: random point clouds with the vertex and
face counts of their convex hull (scipy.spatial.ConvexHull, Qhull). Per cloud a line
"n vertices faces", then n lines "x y z" (rounded to 6 significant digits, the values the
hull is computed on). Points uniform in a cube, in a ball and on a sphere's shell."""
import os
import numpy as np
from scipy.spatial import ConvexHull

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "tests", "data")
rng = np.random.default_rng(20261229)
clouds = []
for n in (5, 8, 20, 60, 200, 1000):
    clouds.append(rng.uniform(-2.0, 2.0, (n, 3)))
for n in (12, 50, 300):
    p = rng.normal(size=(n, 3))
    p /= np.linalg.norm(p, axis=1)[:, None]
    clouds.append(2.1 * p * rng.uniform(0.3, 1.0, (n, 1)) ** (1 / 3))
for n in (30, 150):
    p = rng.normal(size=(n, 3))
    clouds.append(1.9 * p / np.linalg.norm(p, axis=1)[:, None])
with open(os.path.join(out, "hull_clouds.txt"), "w") as f:
    for p in clouds:
        p = np.array([[float("%.6g" % v) for v in row] for row in p])
        h = ConvexHull(p)
        f.write("%d %d %d\n" % (len(p), len(h.vertices), len(h.simplices)))
        for row in p:
            f.write(" ".join("%.6g" % v for v in row) + "\n")

# polyhedra_ligands.txt: a triclinic P1 cell with one Si and 12 O at random positions;
# the O positions (one cell either way on each axis) within 1.2 to 3.1 Å of Si, found by a
# plain numpy distance search. Lines: the cell; "Si x y z"; "O x y z" per oxygen; then
# "ligands n" and n lines of fractional coordinates, sorted.
a, b, c, al, be, ga = 5.1, 7.3, 9.2, 81.2, 102.5, 95.3
ca, cb, cg = (np.cos(np.radians(v)) for v in (al, be, ga))
sg = np.sin(np.radians(ga))
vol = a * b * c * np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
orth = np.array([[a, b * cg, c * cb], [0, b * sg, c * (ca - cb * cg) / sg], [0, 0, vol / (a * b * sg)]])
si = np.array([float("%.6g" % v) for v in rng.uniform(0.3, 0.7, 3)])
oxygens = np.array([[float("%.6g" % v) for v in row] for row in rng.uniform(0, 1, (12, 3))])
lig = []
for o in oxygens:
    for t in np.array(np.meshgrid([-1, 0, 1], [-1, 0, 1], [-1, 0, 1])).T.reshape(-1, 3):
        d = np.linalg.norm(orth @ (si - (o + t)))
        if 1.2 <= d <= 3.1:
            lig.append(tuple(o + t))
with open(os.path.join(out, "polyhedra_ligands.txt"), "w") as f:
    f.write("%r %r %r %r %r %r\n" % (a, b, c, al, be, ga))
    f.write("Si %.6g %.6g %.6g\n" % tuple(si))
    for o in oxygens:
        f.write("O %.6g %.6g %.6g\n" % tuple(o))
    f.write("ligands %d\n" % len(lig))
    for l in sorted(lig):
        f.write("%.6g %.6g %.6g\n" % l)
