#!/usr/bin/python3
"""A molecule in a monoclinic cell with a general XYZ_Frame, for the rigid-body conversion
program's tests, and what its converted forms must be, written once into
console_tools/tests/data/.

Source: numpy. The cell's crystal-to-orthonormal matrix M is the one of a Cartesian frame
with x along a, y in the ab plane and z = x ^ y: columns a = (a, 0, 0),
b = (b cos gamma, b sin gamma, 0), c = (c cos beta, c (cos alpha - cos beta cos gamma) /
sin gamma, V / (a b sin gamma)). The frame of the points P1, P2, P3 (fractional) has z along
M (P1 - P3), y along z ^ M (P2 - P3) and x = y ^ z; E has x, y, z as its columns. Every atom's
Cartesian form is E^T M (x - P3), its spherical form r = |xc|, theta = arccos(zc / r),
phi = atan2(yc, xc) in degrees (phi 0 where r or sin theta vanishes). Before writing, the
script turns each form back (x = P3 + M^-1 E xc) and checks that it gives the positions to
1e-9.

Files: hadrixon_frame.cfl (CELL, a plain MOLE block of five fractional atoms and its
XYZ_Frame line) and hadrixon_frame_expected.txt with rows
  frame <row> <E(row,1)> <E(row,2)> <E(row,3)>
  cell <row> <M(row,1)> <M(row,2)> <M(row,3)>
  p3 <x> <y> <z>
  atom <label> <x> <y> <z> <xc> <yc> <zc> <r> <theta> <phi>
  dist <i> <j> <d>         interatomic distances (angstrom), for the Z-matrix round trip

A second job, hadrixon_paracetamol.cfl, holds a paracetamol molecule (HO-C6H4-NH-CO-CH3, 20
atoms, built here from standard bond lengths and angles: a planar ring and amide group and a
staggered methyl group out of the plane) in a P 21/n cell, its atoms in the order a structure
file lists them (heavy atoms first, then the hydrogen atoms), with a frame on N1, C7 and C1.
hadrixon_paracetamol_expected.txt holds per atom "atom <label> <x> <y> <z>" (fractional) and
per pair "dist <label> <label> <d>", and "hand <label> x4 <volume>": the signed volume
(b - a) . ((c - a) x (d - a)) of four atoms in cubic angstrom, which a mirror image turns.

Run with /usr/bin/python3 from anywhere; it rewrites the files. No randomness.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "console_tools", "tests", "data")

CELL = (7.5, 8.2, 9.1, 90.0, 104.5, 90.0)
ATOMS = [  # label, symbol, fractional position, Biso, occupancy
    ("S1", "S", (0.2100, 0.3300, 0.4100), 1.2, 1.0),
    ("O1", "O", (0.3800, 0.3900, 0.4600), 1.8, 1.0),
    ("O2", "O", (0.1400, 0.4700, 0.3500), 1.9, 1.0),
    ("O3", "O", (0.2300, 0.2200, 0.2900), 2.0, 0.5),
    ("O4", "O", (0.0900, 0.2600, 0.5200), 2.1, 0.5),
]
FRAME = (1, 2, 0)  # atoms giving P1, P2 and P3


def cell_matrix(a, b, c, alpha, beta, gamma):
    ca, cb, cg = (math.cos(math.radians(t)) for t in (alpha, beta, gamma))
    sg = math.sin(math.radians(gamma))
    v = a * b * c * math.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb], [0.0, b * sg, c * (ca - cb * cg) / sg], [0.0, 0.0, v / (a * b * sg)]])


def frame(m, p1, p2, p3):
    z = m @ (p1 - p3)
    z /= np.linalg.norm(z)
    v = m @ (p2 - p3)
    y = np.cross(z, v / np.linalg.norm(v))
    y /= np.linalg.norm(y)
    x = np.cross(y, z)
    return np.column_stack([x, y, z])


def spherical(xc):
    r = float(np.linalg.norm(xc))
    if r < 1e-12:
        return 0.0, 0.0, 0.0
    theta = math.degrees(math.acos(max(-1.0, min(1.0, xc[2] / r))))
    phi = 0.0 if abs(math.sin(math.radians(theta))) < 1e-12 else math.degrees(math.atan2(xc[1], xc[0]))
    return r, theta, phi


def main():
    m = cell_matrix(*CELL)
    x = [np.array(a[2]) for a in ATOMS]
    p1, p2, p3 = (x[k] for k in FRAME)
    e = frame(m, p1, p2, p3)
    assert np.allclose(e.T @ e, np.eye(3), atol=1e-12)
    rows = ["frame %d %.8f %.8f %.8f" % (i + 1, *e[i]) for i in range(3)]
    rows += ["cell %d %.8f %.8f %.8f" % (i + 1, *m[i]) for i in range(3)]
    rows.append("p3 %.6f %.6f %.6f" % tuple(p3))
    for (label, _, _, _, _), xi in zip(ATOMS, x):
        xc = e.T @ (m @ (xi - p3))
        back = p3 + np.linalg.solve(m, e @ xc)
        assert np.allclose(back, xi, atol=1e-9)
        r, t, p = spherical(xc)
        rows.append("atom %s %.6f %.6f %.6f %.8f %.8f %.8f %.8f %.6f %.6f" % (label, *xi, *xc, r, t, p))
    for i in range(len(x)):
        for j in range(i + 1, len(x)):
            rows.append("dist %d %d %.8f" % (i + 1, j + 1, np.linalg.norm(m @ (x[i] - x[j]))))
    with open(os.path.join(DATA, "hadrixon_frame_expected.txt"), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")
    lines = ["TITLE a sulfate group in a monoclinic cell",
             "CELL %s" % " ".join("%.4f" % v for v in CELL),
             "SPGR P 21/c",
             "MOLE %d sulfate F" % len(ATOMS)]
    for label, sym, xi, biso, occ in ATOMS:
        lines.append("%-4s %-3s %8.4f %8.4f %8.4f  0 0 0  %5.2f %5.2f" % (label, sym, *xi, biso, occ))
    lines.append("XYZ_Frame " + "   ".join(" ".join("%.4f" % v for v in pt) for pt in (p1, p2, p3)))
    with open(os.path.join(DATA, "hadrixon_frame.cfl"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


PARA_CELL = (7.10, 9.38, 11.70, 90.0, 97.4, 90.0)
HAND = ("C8", "H7", "H8", "H9")


def paracetamol():
    """Cartesian positions (angstrom) of the molecule in its own frame, ring in the xy plane."""
    ring = {"C%d" % (k + 1): (1.39 * math.cos(math.radians(90 - 60 * k)), 1.39 * math.sin(math.radians(90 - 60 * k)), 0.0)
            for k in range(6)}
    at = dict(ring)

    def along(origin, direction, d):
        v = np.array(direction, dtype=float)
        return tuple(np.array(at[origin]) + d * v / np.linalg.norm(v))
    at["N1"] = along("C1", (0, 1, 0), 1.41)
    at["O1"] = along("C4", (0, -1, 0), 1.36)
    at["C7"] = along("N1", (math.cos(math.radians(30)), 0.5, 0), 1.35)
    at["O2"] = along("C7", (0, 1, 0), 1.23)
    at["C8"] = along("C7", (math.cos(math.radians(30)), -0.5, 0), 1.50)
    at["H1"] = along("O1", (math.cos(math.radians(-19)), math.sin(math.radians(-19)), 0), 0.84)
    at["H2"] = along("N1", (-math.cos(math.radians(30)), 0.5, 0), 0.88)
    for h, c in (("H3", "C2"), ("H4", "C3"), ("H5", "C5"), ("H6", "C6")):
        at[h] = along(c, at[c][:2] + (0.0,), 0.95)
    u = np.array([math.cos(math.radians(30)), -0.5, 0.0])
    v = np.array([0.5, math.cos(math.radians(30)), 0.0])
    w = np.array([0.0, 0.0, 1.0])
    t = math.radians(180 - 109.47)
    for k, h in enumerate(("H7", "H8", "H9")):
        f = math.radians(90 + 120 * k)
        at[h] = along("C8", math.cos(t) * u + math.sin(t) * (math.cos(f) * v + math.sin(f) * w), 0.98)
    order = ["O1", "O2", "N1", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8",
             "H1", "H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9"]
    return [(label, label[0], np.array(at[label])) for label in order]


def rotation(a, b, c):
    """A general orientation: rotations about z, x and z by a, b and c degrees."""
    def rz(t):
        t = math.radians(t)
        return np.array([[math.cos(t), -math.sin(t), 0], [math.sin(t), math.cos(t), 0], [0, 0, 1]])

    def rx(t):
        t = math.radians(t)
        return np.array([[1, 0, 0], [0, math.cos(t), -math.sin(t)], [0, math.sin(t), math.cos(t)]])
    return rz(a) @ rx(b) @ rz(c)


def signed_volume(p):
    a, b, c, d = p
    return float(np.dot(b - a, np.cross(c - a, d - a)))


def write_paracetamol():
    m = cell_matrix(*PARA_CELL)
    r = rotation(23.0, 61.0, 137.0)
    centre = m @ np.array([0.25, 0.4, 0.3])
    atoms = [(label, sym, np.linalg.solve(m, r @ xc + centre)) for label, sym, xc in paracetamol()]
    # Positions as written (5 decimals) are the reference.
    atoms = [(label, sym, np.round(x, 5)) for label, sym, x in atoms]
    pos = {label: m @ x for label, _, x in atoms}
    rows = ["atom %s %.5f %.5f %.5f" % (label, *x) for label, _, x in atoms]
    for i, (li, _, _) in enumerate(atoms):
        for lj, _, _ in atoms[i + 1:]:
            rows.append("dist %s %s %.8f" % (li, lj, np.linalg.norm(pos[li] - pos[lj])))
    rows.append("hand %s %.8f" % (" ".join(HAND), signed_volume([pos[h] for h in HAND])))
    with open(os.path.join(DATA, "hadrixon_paracetamol_expected.txt"), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")
    lines = ["TITLE paracetamol, atoms in the order of a structure file",
             "CELL %s" % " ".join("%.4f" % v for v in PARA_CELL),
             "SPGR P 21/n",
             "MOLE %d paracetamol F" % len(atoms)]
    for label, sym, x in atoms:
        lines.append("%-4s %-3s %9.5f %9.5f %9.5f  0 0 0  %5.2f %5.2f" % (label, sym, *x, 3.0 if sym == "H" else 1.5, 1.0))
    frame_atoms = {label: x for label, _, x in atoms}
    lines.append("XYZ_Frame " + "   ".join(" ".join("%.5f" % v for v in frame_atoms[k]) for k in ("N1", "C7", "C1")))
    with open(os.path.join(DATA, "hadrixon_paracetamol.cfl"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
    write_paracetamol()
