#!/usr/bin/python3
"""Reference data for the cell-metrics tests, written once into murvlib/tests/data/cell_*.txt.

Sources:
  * cctbx (Debian's python3-cctbx): uctbx.unit_cell for metric tensors, reciprocal cells,
    the orthogonalisation matrix (frame A: x along a, z along c*), volumes and the Niggli
    reduction (krivy_gruber_1976 through unit_cell.niggli_cell); adptbx for the U / B / beta
    conversions and the equivalent isotropic U.
  * numpy, for the frame-C matrix (the frame-A basis rotated so that z lies along c and
    x along a*) and for the volume standard deviation by central differences of cctbx's
    volume.
  * gfortran, for the byte-exact layout of the metric-information block (the same edit
    descriptors as the library writes, applied to the same single-precision values).
  * Python's struct module, for the 300-byte little-endian image of a cell record.

Run with /usr/bin/python3 from the top of the source tree; it rewrites the fixtures.
"""
import math
import os
import random
import struct
import subprocess

import numpy as np
from cctbx import adptbx, uctbx

from gfortran_helpers import ACOSD_SP, INVERSE3, built_program

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "murvlib", "tests", "data")


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def random_cell(rng):
    while True:
        abc = [rng.uniform(2.0, 30.0) for _ in range(3)]
        ang = [rng.uniform(60.0, 120.0) for _ in range(3)]
        ca, cb, cg = (math.cos(math.radians(x)) for x in ang)
        q = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg
        if q > 0.05:
            # Round to what a user types, so that the single-precision inputs are exact
            # decimal texts on both sides.
            return [round(x, 4) for x in abc] + [round(x, 3) for x in ang]


def frame_c(uc):
    """Frame C: z along c, y in the bc-plane, x = y ^ z (x along a*)."""
    m_a = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    a, b, c = m_a[:, 0], m_a[:, 1], m_a[:, 2]
    a_star = np.cross(b, c)
    ez = c / np.linalg.norm(c)
    ex = a_star / np.linalg.norm(a_star)
    ey = np.cross(ez, ex)
    rot = np.vstack([ex, ey, ez])
    return rot @ m_a


def volume_sigma(params, sig):
    """sigma(V) by propagation with central differences of cctbx's volume (angles in degrees)."""
    total = 0.0
    for i in range(6):
        if sig[i] == 0.0:
            continue
        h = 1e-5 if i < 3 else 1e-4
        p1 = list(params); p1[i] += h
        p2 = list(params); p2[i] -= h
        d = (uctbx.unit_cell(p1).volume() - uctbx.unit_cell(p2).volume()) / (2 * h)
        total += (d * sig[i]) ** 2
    return math.sqrt(total)


def write_cells(rng):
    lines = ["# Random cells against cctbx uctbx (tools/gen_cell_fixtures.py).",
             "# Each case is 9 lines: a b c alpha beta gamma | sa sb sc salpha sbeta sgamma |",
             "# a* b* c* alpha* beta* gamma* V | GD (11 22 33 12 13 23) | GR (same order) |",
             "# frame A matrix by rows | frame C matrix by rows | BL (Busing-Levy) by rows | sigma(V)"]
    for _ in range(40):
        p = random_cell(rng)
        sig = [round(rng.uniform(0.0, 0.01), 4) for _ in range(3)] + \
              [round(rng.uniform(0.0, 0.05), 3) for _ in range(3)]
        uc = uctbx.unit_cell(p)
        m_a = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
        m_c = frame_c(uc)
        bl = np.linalg.inv(m_c).T
        lines.append(fmt(p))
        lines.append(fmt(sig))
        lines.append(fmt(list(uc.reciprocal_parameters()) + [uc.volume()]))
        lines.append(fmt(uc.metrical_matrix()))
        lines.append(fmt(uc.reciprocal_metrical_matrix()))
        lines.append(fmt(m_a.flatten()))
        lines.append(fmt(m_c.flatten()))
        lines.append(fmt(bl.flatten()))
        lines.append(fmt([volume_sigma(p, sig)]))
    with open(os.path.join(DATA, "cell_metrics_cctbx.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_adp(rng):
    lines = ["# U, B and beta conversions and U_eq against cctbx adptbx (tools/gen_cell_fixtures.py).",
             "# Each case is 4 lines: cell (a b c alpha beta gamma) | U_cif (11 22 33 12 13 23) |",
             "# beta = 2 pi^2 U* (adptbx.u_cif_as_beta) | B = 8 pi^2 U (adptbx.u_as_b) and U_eq"]
    # adptbx draws the ellipsoid's axes and rotation from Python's module-level generator.
    random.seed(20261227)
    for _ in range(30):
        p = random_cell(rng)
        uc = uctbx.unit_cell(p)
        u_cart = adptbx.random_u_cart(u_scale=0.03, u_min=0.002)
        u_cif = [round(x, 5) for x in adptbx.u_cart_as_u_cif(uc, u_cart)]
        beta = adptbx.u_cif_as_beta(uc, u_cif)
        b = [adptbx.u_as_b(x) for x in u_cif]
        ueq = adptbx.u_star_as_u_iso(uc, adptbx.u_cif_as_u_star(uc, u_cif))
        lines.append(fmt(p))
        lines.append(fmt(u_cif))
        lines.append(fmt(beta))
        lines.append(fmt(list(b) + [ueq]))
    with open(os.path.join(DATA, "cell_adp_cctbx.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def unimodular(rng):
    while True:
        m = [[rng.randint(-1, 1) for _ in range(3)] for _ in range(3)]
        if round(np.linalg.det(np.array(m, dtype=float))) == 1:
            return m


def transformed(p, m):
    g = np.array(uctbx.unit_cell(p).metrical_matrix())
    gd = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    t = np.array(m, dtype=float)
    gn = t @ gd @ t.T
    return list(uctbx.unit_cell(metrical_matrix=(gn[0, 0], gn[1, 1], gn[2, 2],
                                                 gn[0, 1], gn[0, 2], gn[1, 2])).parameters())


def write_niggli(rng):
    cases = []
    for _ in range(30):
        p = random_cell(rng)
        q = transformed(p, unimodular(rng))
        cases.append(("random", [round(x, 4) for x in q[:3]] + [round(x, 3) for x in q[3:]]))
    # Nearly degenerate: lattices whose Niggli cell sits on the boundary of the reduced
    # domain (equal lengths, right angles, 60/120 degree angles), perturbed below the
    # reduction's tolerance, and given in a skewed basis.
    near = [
        [4.0, 4.0, 4.0, 90.0, 90.0, 90.0],
        [2.8284, 2.8284, 2.8284, 60.0, 60.0, 60.0],
        [3.0, 3.0, 5.0, 90.0, 90.0, 120.0],
        [5.0, 5.0, 5.0, 109.4712, 109.4712, 109.4712],
        [4.0, 4.00001, 6.0, 90.0, 90.0, 90.0],
        [3.0, 4.0, 5.0, 90.0, 90.00001, 90.0],
        [6.0, 6.0, 6.0, 60.0, 60.0, 60.00002],
        [3.5, 3.5, 7.0, 90.0, 90.0, 60.0],
    ]
    for p in near:
        cases.append(("boundary", p))
        for _ in range(2):
            q = transformed(p, unimodular(rng))
            cases.append(("skewed", [round(x, 5) for x in q[:3]] + [round(x, 4) for x in q[3:]]))
    lines = ["# Niggli cells against cctbx uctbx.unit_cell.niggli_cell (tools/gen_cell_fixtures.py).",
             "# Each case is 2 lines: kind a b c alpha beta gamma | reduced a b c alpha beta gamma"]
    for kind, p in cases:
        red = uctbx.unit_cell(p).niggli_cell().parameters()
        lines.append(kind + " " + fmt(p))
        lines.append(fmt(red))
    with open(os.path.join(DATA, "cell_niggli_cctbx.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


# ---- printout and binary image of hand-filled records ----------------------------------

# Records given field by field (values need not form a consistent cell: the printout and the
# image show what the record holds). The same decimal texts go into the C++ test.
RECORDS = {
    "triclinic": {
        "cell_len": [5.1234, 7.2, 11.98765], "cell_ang": [81.25, 102.5, 95.125],
        "cell_len_std": [0.001, 0.002, 0.003], "cell_ang_std": [0.01, 0.02, 0.03],
        "rec_len": [0.198765, 0.14, 0.0851234], "rec_ang": [97.1, 77.25, 84.125],
        "GD": [26.25, 3.125, -13.5, 3.125, 51.84, 13.0625, -13.5, 13.0625, 143.7],
        "GR": [0.0395, -0.0012, 0.0035, -0.0012, 0.0196, -0.00175, 0.0035, -0.00175, 0.00725],
        "Cr_Orth_cel": [5.1234, 0, 0, 0.6432, 7.1712, 0, -2.5951, 1.9876, 11.5342],
        "Orth_Cr_cel": [0.195183, 0, 0, -0.0175, 0.139446, 0, 0.046924, -0.024031, 0.0866989],
        "BL_M": [0.198765, 0, 0, 0.014402, 0.139257, 0, -0.0191, 0.0128, 0.0834202],
        "BL_Minv": [5.0311, 0, 0, -0.5203, 7.1809, 0, 1.2316, -1.1026, 11.9875],
        "Vol_cel": 431.9876, "RVol_cel": 0.00231488, "Cart_Frame": "A"},
    "huge": {
        "cell_len": [250.5, 260.25, 270.125], "cell_ang": [90, 90, 90],
        "cell_len_std": [0, 0, 0], "cell_ang_std": [0, 0, 0],
        "rec_len": [0.003992, 0.0038425, 0.003702], "rec_ang": [90, 90, 90],
        "GD": [62750.25, 0, 0, 0, 67730.06, 0, 0, 0, 72967.52],
        "GR": [1.5936e-05, 0, 0, 0, 1.4765e-05, 0, 0, 0, 1.3704e-05],
        "Cr_Orth_cel": [250.5, 0, 0, 0, 260.25, 0, 0, 0, 270.125],
        "Orth_Cr_cel": [0.003992, 0, 0, 0, 0.0038425, 0, 0, 0, 0.003702],
        "BL_M": [0.003992, 0, 0, 0, 0.0038425, 0, 0, 0, 0.003702],
        "BL_Minv": [250.5, 0, 0, 0, 260.25, 0, 0, 0, 270.125],
        "Vol_cel": 17610000.0, "RVol_cel": 5.6786e-08, "Cart_Frame": "x"},
}
# Matrices above are listed column by column, as the record stores them.

# Records that the Fortran program builds itself from a, b, c, alpha, beta, gamma in frame C,
# with the cell builder's single-precision steps (degree sines and cosines through double
# precision, the inverse by signed cofactors over the determinant). cos 90 is not zero in
# floating point, so the cubic cell of edge 5 holds tiny off-diagonal values and negative
# zeros, which F editing shows as "-0.000000".
BUILT = {
    "cubic5": [5, 5, 5, 90, 90, 90],
}

FORTRAN = r"""
program cellprint
  implicit none
  real :: cl(3), ca(3), rl(3), ra(3), gd(3,3), gr(3,3), co(3,3), oc(3,3), bl(3,3), bli(3,3)
  real :: v, rv
  character(len=1) :: frame
  integer :: i, n, k, kind
  read(*,*) n
  do k = 1, n
    read(*,*) kind
    if (kind == 0) then
      read(*,*) cl, ca, rl, ra, gd, gr, co, oc, bl, bli, v, rv
      read(*,'(a1)') frame
    else
      read(*,*) cl, ca
      frame = "C"
      call build_cell(cl, ca, rl, ra, gd, gr, co, oc, bl, bli, v, rv)
    end if
    write(*,'(a)') ""
    write(*,'(a)') "        Metric information:"
    write(*,'(a)') "        -------------------"
    write(*,'(a)') ""
    write(*,'(a)') " => Direct cell parameters:"
    write(*,'(a)') ""
    write(*,'(3(a,f12.4))') "         a = ", cl(1), "      b = ", cl(2), "      c = ", cl(3)
    write(*,'(3(a,f12.3))') "     alpha = ", ca(1), "   beta = ", ca(2), "  gamma = ", ca(3)
    write(*,'(a,f12.4)') "                        Direct Cell Volume = ", v
    write(*,'(a)') ""
    write(*,'(a)') " => Reciprocal cell parameters:"
    write(*,'(a)') ""
    write(*,'(3(a,f12.6))') "         a*= ", rl(1), "      b*= ", rl(2), "      c*= ", rl(3)
    write(*,'(3(a,f12.3))') "     alpha*= ", ra(1), "   beta*= ", ra(2), "  gamma*= ", ra(3)
    write(*,'(a,f12.8)') "                    Reciprocal Cell Volume = ", rv
    write(*,'(a)') ""
    write(*,'(a)') " => Direct and Reciprocal Metric Tensors:"
    write(*,'(a)') ""
    write(*,'(a)') "                   GD                                       GR"
    do i = 1, 3
      write(*,'(3f12.4,a,3f12.6)') gd(i,:), "      ", gr(i,:)
    end do
    write(*,'(a)') ""
    if (frame == "A" .or. frame == "a") then
      write(*,'(a)') " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
    else
      write(*,'(a)') " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "
    end if
    write(*,'(a)') ""
    write(*,'(a)') "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"
    write(*,'(a)') "              Cr_Orth_cel                               Orth_Cr_cel  "
    do i = 1, 3
      write(*,'(3f12.4,a,3f12.6)') co(i,:), "      ", oc(i,:)
    end do
    write(*,'(a)') ""
    write(*,'(a)') "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"
    write(*,'(a)') "                BL_M                                      BL_Minv  "
    do i = 1, 3
      write(*,'(3f12.6,a,3f12.4)') bl(i,:), "      ", bli(i,:)
    end do
  end do
contains
  real function cosd_sp(x)
    real, intent(in) :: x
    cosd_sp = real(cos(dble(x) * 0.017453292519943295d0))
  end function cosd_sp
  real function sind_sp(x)
    real, intent(in) :: x
    sind_sp = real(sin(dble(x) * 0.017453292519943295d0))
  end function sind_sp
%(acosd_sp)s
  subroutine metric(l, ang, g)
    real, intent(in) :: l(3), ang(3)
    real, intent(out) :: g(3,3)
    g(1,1) = l(1)*l(1); g(2,2) = l(2)*l(2); g(3,3) = l(3)*l(3)
    g(1,2) = l(1)*l(2)*cosd_sp(ang(3)); g(2,1) = g(1,2)
    g(1,3) = l(1)*l(3)*cosd_sp(ang(2)); g(3,1) = g(1,3)
    g(2,3) = l(2)*l(3)*cosd_sp(ang(1)); g(3,2) = g(2,3)
  end subroutine metric
%(inverse3)s
  subroutine build_cell(cl, ca, rl, ra, gd, gr, co, oc, bl, bli, v, rv)
    real, intent(in) :: cl(3), ca(3)
    real, intent(out) :: rl(3), ra(3), gd(3,3), gr(3,3), co(3,3), oc(3,3), bl(3,3), bli(3,3), v, rv
    real :: cs(3), sn(3), cgs, sgs
    cs = (/ cosd_sp(ca(1)), cosd_sp(ca(2)), cosd_sp(ca(3)) /)
    sn = (/ sind_sp(ca(1)), sind_sp(ca(2)), sind_sp(ca(3)) /)
    v = cl(1)*cl(2)*cl(3)*sqrt(abs(1.0 - cs(1)*cs(1) - cs(2)*cs(2) - cs(3)*cs(3) + 2.0*cs(1)*cs(2)*cs(3)))
    rv = 1.0 / v
    rl(1) = sn(1)*cl(2)*cl(3)/v
    rl(2) = sn(2)*cl(3)*cl(1)/v
    rl(3) = sn(3)*cl(1)*cl(2)/v
    ra(1) = acosd_sp((cs(2)*cs(3) - cs(1))/(sn(2)*sn(3)))
    ra(2) = acosd_sp((cs(1)*cs(3) - cs(2))/(sn(1)*sn(3)))
    ra(3) = acosd_sp((cs(1)*cs(2) - cs(3))/(sn(1)*sn(2)))
    cgs = (cs(1)*cs(2) - cs(3))/(sn(1)*sn(2))
    sgs = sqrt(1.0 - cgs*cgs)
    co = 0.0
    co(1,1) = cl(1)*sn(2)*sgs
    co(2,1) = -cl(1)*sn(2)*cgs
    co(2,2) = cl(2)*sn(1)
    co(3,1) = cl(1)*cs(2)
    co(3,2) = cl(2)*cs(1)
    co(3,3) = cl(3)
    call inverse3(co, oc)
    call metric(cl, ca, gd)
    call metric(rl, ra, gr)
    bl = transpose(oc)
    bli = transpose(co)
  end subroutine build_cell
end program cellprint
""" % {"acosd_sp": ACOSD_SP, "inverse3": INVERSE3}

ORDER = ["cell_len", "cell_ang", "rec_len", "rec_ang", "GD", "GR", "Cr_Orth_cel",
         "Orth_Cr_cel", "BL_M", "BL_Minv"]


def write_printouts():
    with built_program(FORTRAN, "cellprint", ["-O0"]) as exe:
        inputs = {}
        for name, rec in RECORDS.items():
            vals = []
            for key in ORDER:
                vals += [repr(float(x)) for x in rec[key]]
            vals += [repr(float(rec["Vol_cel"])), repr(float(rec["RVol_cel"]))]
            inputs[name] = "1\n0\n" + " ".join(vals) + "\n" + rec["Cart_Frame"] + "\n"
        for name, params in BUILT.items():
            inputs[name] = "1\n1\n" + " ".join(repr(float(x)) for x in params) + "\n"
        for name, stdin in inputs.items():
            out = subprocess.run([exe], input=stdin.encode(), stdout=subprocess.PIPE, check=True).stdout
            with open(os.path.join(DATA, "cell_print_%s.txt" % name), "wb") as f:
                f.write(out)


def write_image():
    rec = RECORDS["triclinic"]
    img = b""
    for key in ["cell_len", "cell_ang", "cell_len_std", "cell_ang_std", "rec_len", "rec_ang",
                "GD", "GR", "Cr_Orth_cel", "Orth_Cr_cel", "BL_M", "BL_Minv"]:
        img += struct.pack("<%df" % len(rec[key]), *rec[key])
    img += struct.pack("<2f", rec["Vol_cel"], rec["RVol_cel"])
    img += rec["Cart_Frame"].encode() + b"\0\0\0"
    assert len(img) == 300
    lines = ["# 300-byte image of the 'triclinic' record of tools/gen_cell_fixtures.py,",
             "# little-endian IEEE singles packed by Python's struct; 20 bytes per line in hex."]
    for i in range(0, 300, 20):
        lines.append(img[i:i + 20].hex())
    with open(os.path.join(DATA, "cell_image_triclinic.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(DATA, exist_ok=True)
    rng = random.Random(20261226)
    write_cells(rng)
    write_adp(rng)
    write_niggli(rng)
    write_printouts()
    write_image()


if __name__ == "__main__":
    main()
