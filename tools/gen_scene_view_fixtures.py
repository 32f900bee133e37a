"""Writes viewer3d/tests/data/view_quaternions.txt: the view quaternions of the 3-D viewer
checked against scipy's Rotation, and the SPHERICAL moment components checked against a
cell frame built with numpy.

Quaternions are written scalar first (w, x, y, z); scipy keeps the scalar last. Each row:
  product    q1 q2 -> q1 (x) q2             (Rotation(q1) * Rotation(q2))
  axis_angle angle axis -> q                 (Rotation.from_rotvec)
  to_axis    q -> angle axis                 (Rotation.as_rotvec; w > 0, so angle < 180)
  rotate     q v -> R v                      (Rotation.apply)
  view       v -> q or "none"                (the turn about z x v taking +z onto v)
  rotxyz     ax ay az -> q                   (Rotation.from_euler("xyz"), extrinsic: x, y, z)
  rotax      angle x y z -> q                (from_rotvec; the zero axis gives the identity)
  spher      theta phi -> q or "none"        (the turn taking +z to polar theta, azimuth phi)
  spherical  a b c alpha beta gamma r phi theta -> components along a, b, c
The view and spher rows are also checked here: the rotation must take +z onto the direction.
The spherical row builds the cell's Cartesian frame (z along c, y in the bc plane) from the
edge vectors' dot products, independently of the library's formula, and solves for the
fractional components f of the Cartesian vector; the row holds (a f1, b f2, c f3).
Run with /usr/bin/python3 from anywhere."""
import os

import numpy as np
from scipy.spatial.transform import Rotation

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "tests", "data",
                   "view_quaternions.txt")


def wxyz(r):
    x, y, z, w = r.as_quat()
    q = np.array([w, x, y, z])
    return q if w >= 0 else -q


def rot(q):
    return Rotation.from_quat([q[1], q[2], q[3], q[0]])


def fmt(values):
    return " ".join("%.9g" % v for v in values)


def unit_z_turn(direction):
    """The turn about z x u (u the unit direction) by the angle between z and u."""
    u = np.asarray(direction, float) / np.linalg.norm(direction)
    axis = np.cross([0.0, 0.0, 1.0], u)
    if np.linalg.norm(axis) <= 1e-5:
        return None
    r = Rotation.from_rotvec(axis / np.linalg.norm(axis) * np.arccos(np.clip(u[2], -1, 1)))
    assert np.allclose(r.apply([0, 0, 1]), u, atol=1e-12)
    return r


def cell_frame(a, b, c, alpha, beta, gamma):
    """Columns: the Cartesian edge vectors, c along z and b in the bc plane."""
    al, be, ga = np.radians([alpha, beta, gamma])
    cv = np.array([0.0, 0.0, c])
    bv = np.array([0.0, b * np.sin(al), b * np.cos(al)])
    az = a * np.cos(be)
    ay = (a * b * np.cos(ga) - az * bv[2]) / bv[1]
    av = np.array([np.sqrt(a * a - ay * ay - az * az), ay, az])
    m = np.column_stack([av, bv, cv])
    assert np.isclose(av @ bv, a * b * np.cos(ga)) and np.isclose(av @ cv, a * c * np.cos(be))
    return m


def main():
    rng = np.random.default_rng(175)
    rows = []
    for _ in range(6):
        q1, q2 = wxyz(Rotation.random(random_state=rng)), wxyz(Rotation.random(random_state=rng))
        rows.append("product %s %s %s" % (fmt(q1), fmt(q2), fmt(wxyz(rot(q1) * rot(q2)))))
    for angle, axis in [(90, (0, 0, 1)), (-30, (1, 2, 3)), (180, (0, 1, 0)), (275, (-1, 0.5, 2)),
                        (1e-3, (3, 0, 0))]:
        axis = np.array(axis, float)
        r = Rotation.from_rotvec(np.radians(angle) * axis / np.linalg.norm(axis))
        q = wxyz(r)
        if angle > 180:  # the formula's own quaternion for a turn beyond a half turn has w < 0
            q = -q
        rows.append("axis_angle %s %s %s" % (fmt([angle]), fmt(axis), fmt(q)))
    for _ in range(4):
        r = Rotation.random(random_state=rng)
        v = r.as_rotvec()
        rows.append("to_axis %s %s %s" % (fmt(wxyz(r)), fmt([np.degrees(np.linalg.norm(v))]),
                                          fmt(v / np.linalg.norm(v))))
    for _ in range(4):
        r = Rotation.random(random_state=rng)
        v = rng.normal(size=3) * 3
        rows.append("rotate %s %s %s" % (fmt(wxyz(r)), fmt(v), fmt(r.apply(v))))
    for v in [(1, 0, 0), (1, 1, 0), (0.3, -0.4, 0.5), (-1, -2, -3), (0, 0, 2), (0, 0, -1)]:
        r = unit_z_turn(v)
        rows.append("view %s %s" % (fmt(v), "none" if r is None else fmt(wxyz(r))))
    for angles in [(90, 0, 0), (0, 90, 0), (30, 45, 60), (-120, 10, 200)]:
        rows.append("rotxyz %s %s" % (fmt(angles), fmt(wxyz(Rotation.from_euler("xyz", angles, degrees=True)))))
    for angle, axis in [(0, (1, 0, 0)), (30, (0, 0, 0)), (60, (1, 1, 1)), (-45, (0, 2, 0))]:
        n = np.linalg.norm(axis)
        q = [1, 0, 0, 0] if n < 1e-8 else wxyz(Rotation.from_rotvec(np.radians(angle) * np.array(axis) / n))
        rows.append("rotax %s %s %s" % (fmt([angle]), fmt(axis), fmt(q)))
    for theta, phi in [(90, 0), (45, 30), (120, -60), (0, 50), (180, 10)]:
        t, p = np.radians([theta, phi])
        r = unit_z_turn([np.sin(t) * np.cos(p), np.sin(t) * np.sin(p), np.cos(t)])
        rows.append("spher %s %s" % (fmt([theta, phi]), "none" if r is None else fmt(wxyz(r))))
    cell = (6.2, 4.1, 7.3, 90.0, 104.5, 90.0)
    m = cell_frame(*cell)
    for r, phi, theta in [(2, 0, 0), (3, 0, 90), (1.5, 90, 90), (2.5, 30, 60), (4, -120, 135)]:
        t, p = np.radians([theta, phi])
        cart = r * np.array([np.sin(t) * np.cos(p), np.sin(t) * np.sin(p), np.cos(t)])
        f = np.linalg.solve(m, cart)
        rows.append("spherical %s %s %s" % (fmt(cell), fmt([r, phi, theta]), fmt(f * np.array(cell[:3]))))
    with open(OUT, "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
