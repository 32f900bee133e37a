"""Rotation matrices of view quaternions for the viewer's mouse navigation, from scipy's
Rotation (Debian's python3-scipy), run with /usr/bin/python3: for each unit quaternion
(w, x, y, z) (the four axes' half turns and identity, three turns about the axes and nine
random ones) the 3 x 3 matrix Rotation.from_quat([x, y, z, w]).as_matrix(), scalar last as
scipy takes it. Writes viewer3d/tests/window/data/quaternion_matrices.txt: per line w x y z, the nine
elements row by row."""
import os

import numpy as np
from scipy.spatial.transform import Rotation

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "tests", "window", "data",
                   "quaternion_matrices.txt")


def quaternions():
    yield (1.0, 0.0, 0.0, 0.0)
    yield (0.0, 1.0, 0.0, 0.0)
    yield (0.0, 0.0, 1.0, 0.0)
    yield (0.0, 0.0, 0.0, 1.0)
    yield (np.cos(np.pi / 8), np.sin(np.pi / 8), 0.0, 0.0)
    yield (np.cos(np.pi / 6), 0.0, np.sin(np.pi / 6), 0.0)
    yield (np.cos(np.pi / 3), 0.0, 0.0, -np.sin(np.pi / 3))
    rng = np.random.default_rng(20261229)
    for _ in range(9):
        q = rng.normal(size=4)
        yield tuple(q / np.linalg.norm(q))


def main():
    lines = ["# w x y z | scipy's matrix row by row (Rotation.from_quat([x, y, z, w]).as_matrix())"]
    for w, x, y, z in quaternions():
        m = Rotation.from_quat([x, y, z, w]).as_matrix()
        lines.append(" ".join("%.9f" % v for v in (w, x, y, z)) + " | " + " ".join("%.9f" % v for v in m.reshape(9)))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
