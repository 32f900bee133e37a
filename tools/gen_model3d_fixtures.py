#!/usr/bin/python3
"""Reference matrices for the kit's 3-D model store (kit/core/model3d).

Source: NumPy (python3-numpy). Rotations are built by Rodrigues' formula
R = I + sin(t) K + (1 - cos(t)) K^2 about the unit axis e1, e2 or e3 (K its cross-product
matrix), and a sequence of turns of a matrix M is M <- M @ R, as a rotation of OpenGL's
current matrix composes. The viewing matrix is the one of gluLookAt's manual page
(s = f x up, u = s x f, rows s, u, -f, then a translation by -eye) and the perspective matrix
the one of gluPerspective's manual page. Projected points go through P @ V and the division
by w, then to the unit square (x + 1) / 2, (y + 1) / 2.
Run: /usr/bin/python3 tools/gen_model3d_fixtures.py (byte-identical on re-runs: seeded).

Writes kit/tests/core/data/model3d_reference.txt with lines
  "turns <n> <axis> <degrees> ... = <16 elements column by column>"
  "view <eye x y z> <target x y z> <up x y z> <fovy> <aspect> <near> <far> = <V 16> <P 16>"
  "point <x y z> = <screen x> <screen y>" (after the view line it belongs to).
"""
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "kit", "tests", "core", "data", "model3d_reference.txt")


def rodrigues(axis, degrees):
    e = np.zeros(3)
    e[axis - 1] = 1.0
    k = np.array([[0, -e[2], e[1]], [e[2], 0, -e[0]], [-e[1], e[0], 0]])
    t = np.radians(degrees)
    r = np.eye(4)
    r[:3, :3] = np.eye(3) + np.sin(t) * k + (1 - np.cos(t)) * (k @ k)
    return r


def look_at(eye, target, up):
    f = target - eye
    f = f / np.linalg.norm(f)
    s = np.cross(f, up)
    s = s / np.linalg.norm(s)
    u = np.cross(s, f)
    m = np.eye(4)
    m[0, :3], m[1, :3], m[2, :3] = s, u, -f
    t = np.eye(4)
    t[:3, 3] = -eye
    return m @ t


def perspective(fovy, aspect, near, far):
    f = 1 / np.tan(np.radians(fovy) / 2)
    return np.array([[f / aspect, 0, 0, 0], [0, f, 0, 0],
                     [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)], [0, 0, -1, 0]])


def col(m):
    return " ".join(repr(float(v)) for v in m.T.reshape(-1))


def main():
    rng = np.random.default_rng(20261228)
    lines = []
    for n in (1, 1, 1, 2, 3, 5, 8):
        m = np.eye(4)
        turns = []
        for _ in range(n):
            axis = int(rng.integers(1, 4))
            deg = float(np.round(rng.uniform(-360, 360), 3))
            m = m @ rodrigues(axis, deg)
            turns += [str(axis), repr(deg)]
        lines.append(f"turns {n} " + " ".join(turns) + " = " + col(m))
    views = [((-13.0668, 7.6537, 13.0668), (0, 0, 0), (0, 1, 0), 30, 4 / 3, 5.0, 40.0),
             ((3, 4, 20), (1, 0.5, -0.5), (0, 1, 0), 20, 1.0, 1.0, 100.0),
             ((0, 30, 0.001), (0, 0, 0), (0, 1, 0), 45, 2.0, 0.5, 60.0)]
    for eye, target, up, fovy, aspect, near, far in views:
        eye, target, up = (np.array(v, dtype=float) for v in (eye, target, up))
        v, p = look_at(eye, target, up), perspective(fovy, aspect, near, far)
        nums = " ".join(repr(float(x)) for x in (*eye, *target, *up, fovy, aspect, near, far))
        lines.append(f"view {nums} = {col(v)} {col(p)}")
        for _ in range(4):
            q = target + rng.uniform(-2, 2, 3)
            c = p @ v @ np.append(q, 1.0)
            sx, sy = (c[0] / c[3] + 1) / 2, (c[1] / c[3] + 1) / 2
            lines.append("point " + " ".join(repr(float(x)) for x in (*q, sx, sy)))
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
