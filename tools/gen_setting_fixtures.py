#!/usr/bin/python3
"""Writes the fixtures of the transformed-group tests from cctbx (sgtbx, Debian python3-cctbx):
each case's space group described in a new basis with a new origin by cctbx's change_basis.
Run with Debian's /usr/bin/python3; the tests need no Python.

Convention of the cases: mat holds the new basis vectors as rows (a'_i = sum_j mat(i,j) a_j),
so P = mat^T has them as columns, and origin p is the new origin in old fractions; coordinates
change as x' = P^-1 (x - p). cctbx's change_of_basis_op takes that coordinate map x' = c x.

Output murvlib/tests/data/setting_transformed_cctbx.txt, one line per case, tab-separated:
  name  symbol  mat (9 values, row by row)  origin (3 values)  order_z  ops
- ops: every operator of the transformed group (cctbx's all_ops, one cell) as
  "r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3", rotation by rows, translation in 24ths
  reduced into 0..23, sorted, ';'-separated.
"""
import os
from fractions import Fraction as Fr

from cctbx import sgtbx

CASES = [
    # name, symbol, mat rows, origin
    ("p21c_identity", "P 1 21/c 1", [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0]),
    ("p21c_origin", "P 1 21/c 1", [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, Fr(1, 4), Fr(1, 4)]),
    ("p21c_to_p21n", "P 1 21/c 1", [[1, 0, 0], [0, 1, 0], [1, 0, 1]], [0, 0, 0]),
    ("p4mmm_to_c", "P 4/m m m", [[1, -1, 0], [1, 1, 0], [0, 0, 1]], [0, 0, 0]),
    ("fm3m_primitive", "F m -3 m", [[0, Fr(1, 2), Fr(1, 2)], [Fr(1, 2), 0, Fr(1, 2)], [Fr(1, 2), Fr(1, 2), 0]], [0, 0, 0]),
    ("c2m_primitive", "C 1 2/m 1", [[Fr(1, 2), Fr(1, 2), 0], [Fr(-1, 2), Fr(1, 2), 0], [0, 0, 1]], [0, 0, 0]),
    ("pmmm_double_c", "P m m m", [[1, 0, 0], [0, 1, 0], [0, 0, 2]], [0, 0, 0]),
    ("p21c_quarter_shift", "P 1 21/c 1", [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [Fr(1, 8), 0, 0]),
    ("pm3m_to_i", "P m -3 m", [[0, 1, 1], [1, 0, 1], [1, 1, 0]], [0, 0, 0]),
    ("immm_origin_quarter", "I m m m", [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [Fr(1, 4), Fr(1, 4), Fr(1, 4)]),
    ("p21c_det_minus", "P 1 21/c 1", [[1, 0, 0], [0, 1, 0], [0, 0, -1]], [0, 0, 0]),
    ("r3m_rhombohedral", "R -3 m :H", [[Fr(2, 3), Fr(1, 3), Fr(1, 3)], [Fr(-1, 3), Fr(1, 3), Fr(1, 3)], [Fr(-1, 3), Fr(-2, 3), Fr(1, 3)]], [0, 0, 0]),
]


def inverse3(m):
    a = [[Fr(x) for x in r] for r in m]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
           + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    cof = [[(a[(j + 1) % 3][(i + 1) % 3] * a[(j + 2) % 3][(i + 2) % 3] - a[(j + 1) % 3][(i + 2) % 3] * a[(j + 2) % 3][(i + 1) % 3])
            for j in range(3)] for i in range(3)]
    return [[cof[i][j] / det for j in range(3)] for i in range(3)]


def change_of_basis(mat, origin):
    p = [[Fr(mat[j][i]) for j in range(3)] for i in range(3)]  # columns are the new basis vectors
    pinv = inverse3(p)
    shift = [-sum(pinv[i][k] * Fr(origin[k]) for k in range(3)) for i in range(3)]
    r = [int(pinv[i][j] * 12) for i in range(3) for j in range(3)]
    assert all(pinv[i][j] * 12 == int(pinv[i][j] * 12) for i in range(3) for j in range(3))
    t = [int(s * 144) for s in shift]
    assert all(s * 144 == int(s * 144) for s in shift)
    return sgtbx.change_of_basis_op(sgtbx.rt_mx(sgtbx.rot_mx(r, 12), sgtbx.tr_vec(t, 144)))


def op_key(op):
    r = op.r().as_rational()
    t = op.t().as_rational()
    rot = []
    for x in r:
        assert x.denominator() == 1
        rot.append(int(x.numerator()))
    tr = []
    for x in t:
        f = Fr(x.numerator(), x.denominator()) % 1
        assert (f * 24).denominator == 1
        tr.append(int(f * 24))
    return tuple(rot + tr)


def fmt(v):
    f = Fr(v)
    return str(f.numerator) if f.denominator == 1 else "%d/%d" % (f.numerator, f.denominator)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "murvlib", "tests", "data", "setting_transformed_cctbx.txt")
    lines = ["# name\tsymbol\tmat rows\torigin\torder_z\tops (rotation by rows, translation in 24ths); cctbx change_basis"]
    for name, symbol, mat, origin in CASES:
        g = sgtbx.space_group_info(symbol).group()
        cb = change_of_basis(mat, origin)
        gn = g.change_basis(cb)
        ops = sorted(set(op_key(op.mod_positive()) for op in gn.all_ops()))
        assert len(ops) == gn.order_z(), name
        lines.append("\t".join([name, symbol, " ".join(fmt(x) for r in mat for x in r), " ".join(fmt(x) for x in origin),
                                str(gn.order_z()), ";".join(" ".join(str(v) for v in o) for o in ops)]))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
