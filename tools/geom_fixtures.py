#!/usr/bin/python3
"""Reference values for the 3-D algebra and random-deviate tests, from SciPy and NumPy.

Writes, under murvlib/tests/data/:
  geom_hull_volumes.txt  convex polyhedra (vertices all on the hull, faces of at most four
                         coplanar vertices) with their volume from scipy.spatial.ConvexHull
                         and an inner point (the vertex mean);
  geom_eigen3.txt        symmetric 3x3 matrices with their eigenvalues from numpy.linalg.eigh;
  geom_log_gamma.txt     ln|Gamma(x)| from scipy.special.gammaln.
Run with Debian's /usr/bin/python3 (python3-scipy, python3-numpy).
"""
import itertools
import os

import numpy as np
from scipy.spatial import ConvexHull
from scipy.special import gammaln

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tests", "data")
rng = np.random.default_rng(20261226)


def well_separated(p):
    """True when no vertex lies within 0.05 of the plane of a triangular face it is not on:
    near-coplanar vertices make the face weighting of the volume routine ambiguous."""
    hull = ConvexHull(p)
    for simplex, eq in zip(hull.simplices, hull.equations):
        d = np.abs(p @ eq[:3] + eq[3])
        d[simplex] = np.inf
        if d.min() < 0.05:
            return False
    # The volume routine tells faces from inner triangles by (distance of a vertex beyond the
    # triangle's plane) x (distance of that plane from the inner point) > 0.001: keep clear
    # of inner triangles whose plane passes almost through the vertex mean.
    c = p.mean(axis=0)
    for i, j, k in itertools.combinations(range(len(p)), 3):
        n = np.cross(p[j] - p[i], p[k] - p[i])
        n /= np.linalg.norm(n)
        h = (p[i] - c) @ n
        e = ((p[i] - p) @ n) * h
        e[[i, j, k]] = 0.0
        if e.min() < 0 and e.min() > -0.01:
            return False
    return True


def polyhedra():
    cube = np.array([[x, y, z] for x in (0, 1) for y in (0, 1) for z in (0, 1)], float)
    yield "unit_cube", cube
    yield "box", cube * np.array([2.0, 1.5, 0.7]) + np.array([0.3, -1.0, 2.0])
    tet = np.array([[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]], float)
    yield "tetrahedron", tet
    octa = np.array([[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]], float) * 1.7
    yield "octahedron", octa
    tri = np.array([[1, 0], [-0.5, np.sqrt(3) / 2], [-0.5, -np.sqrt(3) / 2]])
    prism = np.array([[x, y, z] for z in (0.0, 2.5) for x, y in tri])
    yield "trigonal_prism", prism
    i = 0
    while i < 3:
        p = rng.normal(size=(9, 3))
        p /= np.linalg.norm(p, axis=1)[:, None]
        p *= rng.uniform(0.8, 2.5)
        if well_separated(p):
            yield "sphere_points_%d" % i, p + rng.uniform(-1, 1, size=3)
            i += 1
    # A skewed octahedron-like cloud: random points in general position, kept only when all
    # are vertices of their hull.
    while True:
        p = rng.uniform(-2, 2, size=(7, 3))
        if len(ConvexHull(p).vertices) == 7 and well_separated(p):
            yield "random_hull", p
            break


def write_hulls():
    with open(os.path.join(OUT, "geom_hull_volumes.txt"), "w") as f:
        f.write("# name nv volume cx cy cz, then nv vertex lines (scipy.spatial.ConvexHull)\n")
        for name, p in polyhedra():
            c = p.mean(axis=0)
            f.write("%s %d %.9g %.9g %.9g %.9g\n" % (name, len(p), ConvexHull(p).volume, *c))
            for v in p:
                f.write("%.9g %.9g %.9g\n" % tuple(v))


def write_eigen():
    mats = [np.diag([3.0, -1.0, 0.5]), np.array([[2.0, 1.0, 0.0], [1.0, 2.0, 0.0], [0.0, 0.0, 5.0]]),
            np.array([[4.0, 1.0, 1.0], [1.0, 4.0, 1.0], [1.0, 1.0, 4.0]])]
    for _ in range(7):
        a = rng.normal(size=(3, 3))
        mats.append((a + a.T) * rng.uniform(0.1, 10.0))
    with open(os.path.join(OUT, "geom_eigen3.txt"), "w") as f:
        f.write("# a11 a12 a13 a22 a23 a33, eigenvalues ascending (numpy.linalg.eigh)\n")
        for a in mats:
            w = np.linalg.eigh(a)[0]
            f.write(" ".join("%.9g" % v for v in (a[0, 0], a[0, 1], a[0, 2], a[1, 1], a[1, 2], a[2, 2])))
            f.write("  " + " ".join("%.9g" % v for v in w) + "\n")


def write_gammaln():
    xs = [0.5, 1.0, 1.5, 2.0, 2.5, 3.7, 7.25, 10.0, 10.5, 11.0, 25.3, 100.0, 171.5, 1e4, 0.01, 1e-6,
          -0.5, -1.5, -2.5, -0.1, -3.3, -7.9]
    with open(os.path.join(OUT, "geom_log_gamma.txt"), "w") as f:
        f.write("# x  ln|Gamma(x)| (scipy.special.gammaln)\n")
        for x in xs:
            f.write("%.17g %.17g\n" % (x, gammaln(x)))


if __name__ == "__main__":
    write_hulls()
    write_eigen()
    write_gammaln()
