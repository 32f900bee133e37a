#!/usr/bin/python3
"""Reference projections for the kit's 3-D line plots and surfaces (kit/core/pg_3d).

Source: NumPy (python3-numpy). A data point is scaled into the unit box centred on 0, then
multiplied by the matrix Rx(elevation) @ Rz(rotation) (both right-handed, angles in
degrees); the result's first row is the screen x, the second the depth away from the
viewer, the third the screen y. Run: /usr/bin/python3 tools/gen_pg_3d_fixtures.py
(byte-identical on re-runs: the generator is seeded).

Writes kit/tests/core/data/pg_3d_reference.txt: "range x1 x2 y1 y2 z1 z2", then lines
"proj <rotation> <elevation> <x> <y> <z> <screen x> <screen y> <depth>".
"""
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "kit", "tests", "core", "data", "pg_3d_reference.txt")


def rz(a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def rx(a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def main():
    rng = np.random.default_rng(20261228)
    lo = np.array([10.0, 0.0, -50.0])
    hi = np.array([90.0, 24.0, 1500.0])
    lines = ["range " + " ".join(repr(float(v)) for pair in zip(lo, hi) for v in pair)]
    for rot, elev in [(0, 22), (0, 0), (30, 10), (135, 45), (300, 22), (90, 30)]:
        m = rx(elev) @ rz(rot)
        for _ in range(5):
            p = lo + rng.random(3) * (hi - lo)
            u = (p - lo) / (hi - lo) - 0.5
            sx, depth, sy = m @ u
            lines.append(f"proj {rot} {elev} " + " ".join(repr(float(v)) for v in (*p, sx, sy, depth)))
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
