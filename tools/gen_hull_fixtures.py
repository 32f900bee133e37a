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
