#!/usr/bin/python3
"""Reference vectors and angles for the diffractometer-geometry tests.

Sources: SciPy (python3-scipy) for rotations, numpy for the vector algebra, cctbx
(python3-cctbx) for cells and metric tensors, xrayutilities (python3-xrayutilities) for
diffractometer angles to reciprocal vectors, gfortran for the layout of the UB listing.

xrayutilities' frame is mapped onto ours by naming our rotations as its circles: the sample
circles omega, chi, phi (outermost first) are 'z-', 'y+', 'z-' (omega and phi turn the
crystal clockwise seen from +z, chi turns +x towards -z), the detector circles gamma (or
2theta), nu are 'z-', 'x+' (the diffracted beam starts along +y, is lifted by nu about x and
turned by gamma about -z), and the primary beam is r_i = (0, 1, 0). Its momentum transfer
in the sample frame, divided by 2 pi, is our phi-axis vector z1 (we leave out the 2 pi).

Frame rows are
worked out in double precision from the laboratory frame (z up, beam along +y, 2theta and
gamma from +y towards +x, nu the elevation) and the rotations written as SciPy's rotations
about the Cartesian axes, not from the library's matrices:
  Omega(w) = Phi(w) = rotation about z by -w,   X(chi) = rotation about y by +chi,
  z4(gamma, nu) = (sin g cos n, cos g cos n - 1, sin n) / lambda,
  z1 = Phi(phi)^T . X(chi)^T . Omega(omega)^T . z4.

Writes, under murvlib/tests/data/:

  diffractometer_frames.tsv   rows
      lambda gamma nu omega chi phi  z4(3)  zNB(3)  z1(3)  z1bis(3)
    with zNB = Omega(omega)^T z4 (the normal-beam vector), z1 as above and z1bis the z1 of
    2theta = gamma in the horizontal plane (nu = 0) at the same omega, chi, phi.

    The generator checks that xrayutilities gives the same z1 and normal-beam vector.

  diffractometer_fourcircle.tsv  rows
      lambda 2theta chi phi  z1(3)  UB(9, row by row)  h(3)
    z1 is xrayutilities' vector of the bisecting setting (omega = theta) at 2theta, chi, phi
    (chi in -90..90, phi in -180..180, as the bisecting solution gives them), UB a random
    orientation and h = UB^-1 z1 (real indices).

  diffractometer_normalbeam.tsv  rows
      lambda gamma omega nu  z(3)
    z is xrayutilities' vector of a normal-beam instrument (one sample circle omega 'z-',
    detector circles gamma, nu) with gamma in 0..150 (the side the settings choose) and
    |nu| <= 40.

  diffractometer_cells.tsv    rows
      a b c alpha beta gamma  G*(9, row by row)  B(9, row by row)
    G* is cctbx's reciprocal_metrical_matrix; B is the Busing-Levy matrix (x along a*, z
    along c) built from cctbx's fractionalization matrix F: the reciprocal vector of h is
    F^T h in cctbx's Cartesian frame (x along a, z along c*), turned by numpy into the frame
    whose x lies along a* and whose z lies along c.

  diffractometer_ub_cells.tsv rows
      UB(9, row by row)  a b c alpha beta gamma  a* b* c* alpha* beta* gamma*
    for UB = R.B' with R a SciPy random rotation and B' the Cholesky factor of a random
    cell's G*; the cells are cctbx's unit_cell built from the metrical matrix (UB^T UB)^-1
    and its reciprocal.

  diffractometer_ub_listing_<name>.txt   the listing of the cells of a UB matrix, written by
    a gfortran program with the listing's edit descriptors from the same single-precision
    operations (metric products, square roots, arc cosines of the clamped argument in single
    precision turned to degrees in double, the cofactor inverse).

Inputs come from a seeded generator and are rounded to what a user types, so the file is
byte-identical on every run. Run from anywhere: /usr/bin/python3 tools/gen_diffractometer_fixtures.py
"""
import os
import random
import subprocess

import numpy as np
import xrayutilities as xu
from cctbx import uctbx
from scipy.spatial.transform import Rotation

from gfortran_helpers import ACOSD_SP, INVERSE3, built_program

# Our circles as xrayutilities names them (see the docstring).
EULER = xu.experiment.QConversion(["z-", "y+", "z-"], ["z-", "x+"], [0, 1, 0])
FOUR_CIRCLE = xu.experiment.QConversion(["z-", "y+", "z-"], ["z-"], [0, 1, 0])
NORMAL_BEAM = xu.experiment.QConversion(["z-"], ["z-", "x+"], [0, 1, 0])


def xu_vector(qconv, *angles, lam):
    return np.array(qconv(*angles, wl=lam)).ravel() / (2.0 * np.pi)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tests", "data")


def rot(axis, angle):
    return Rotation.from_euler(axis, angle, degrees=True).as_matrix()


def omega_mat(w):
    return rot("z", -w)


def chi_mat(c):
    return rot("y", c)


def z4(lam, gamma, nu):
    g, n = np.radians(gamma), np.radians(nu)
    return np.array([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1.0, np.sin(n)]) / lam


def z1_from_z4(v, omega, chi, phi):
    return omega_mat(phi).T @ (chi_mat(chi).T @ (omega_mat(omega).T @ v))


def fmt(values):
    return "\t".join("%.9g" % v for v in values)


def frames(rng):
    rows = ["# lambda gamma nu omega chi phi | z4 | omega^T z4 | z1 | z1 at 2theta=gamma, nu=0"]
    for _ in range(24):
        lam = round(rng.uniform(0.5, 2.5), 4)
        gamma = round(rng.uniform(-150.0, 150.0), 3)
        nu = round(rng.uniform(-40.0, 40.0), 3)
        omega, chi, phi = (round(rng.uniform(-180.0, 180.0), 3) for _ in range(3))
        v4 = z4(lam, gamma, nu)
        nb = omega_mat(omega).T @ v4
        z1 = z1_from_z4(v4, omega, chi, phi)
        z1b = z1_from_z4(z4(lam, gamma, 0.0), omega, chi, phi)
        assert np.allclose(xu_vector(EULER, omega, chi, phi, gamma, nu, lam=lam), z1, atol=1e-12)
        assert np.allclose(xu_vector(NORMAL_BEAM, omega, gamma, nu, lam=lam), nb, atol=1e-12)
        rows.append(fmt([lam, gamma, nu, omega, chi, phi, *v4, *nb, *z1, *z1b]))
    return rows


def four_circle(rng):
    rows = ["# lambda 2theta chi phi | z1 (xrayutilities, omega = theta) | UB | h = UB^-1 z1"]
    for k in range(16):
        lam = round(rng.uniform(0.7, 2.4), 4)
        tth = round(rng.uniform(5.0, 150.0), 3)
        chi = round(rng.uniform(-89.0, 89.0), 3)
        phi = round(rng.uniform(-179.0, 179.0), 3)
        z1 = xu_vector(FOUR_CIRCLE, tth / 2, chi, phi, tth, lam=lam)
        ub = ub_of_cell(rng, 300 + k)
        h = np.linalg.solve(ub, z1)
        rows.append(fmt([lam, tth, chi, phi, *z1, *ub.ravel(), *h]))
    return rows


def normal_beam(rng):
    rows = ["# lambda gamma omega nu | z (xrayutilities, normal beam)"]
    for _ in range(16):
        lam = round(rng.uniform(0.7, 2.4), 4)
        gamma = round(rng.uniform(5.0, 150.0), 3)
        omega = round(rng.uniform(-179.0, 179.0), 3)
        nu = round(rng.uniform(-40.0, 40.0), 3)
        rows.append(fmt([lam, gamma, omega, nu, *xu_vector(NORMAL_BEAM, omega, gamma, nu, lam=lam)]))
    return rows


def random_cell(rng):
    while True:
        abc = [round(rng.uniform(3.0, 25.0), 4) for _ in range(3)]
        ang = [round(rng.uniform(65.0, 115.0), 3) for _ in range(3)]
        ca, cb, cg = (np.cos(np.radians(x)) for x in ang)
        if 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 0.1:
            return abc + ang


def busing_levy_b(uc):
    """B with x along a*, z along c, from cctbx's fractionalization matrix."""
    f = np.array(uc.fractionalization_matrix()).reshape(3, 3)
    o = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    b_cctbx = f.T                      # columns: a*, b*, c* in cctbx's frame
    a_star, c_dir = b_cctbx[:, 0], o[:, 2]
    ex = a_star / np.linalg.norm(a_star)
    ez = c_dir / np.linalg.norm(c_dir)
    ey = np.cross(ez, ex)
    return np.vstack([ex, ey, ez]) @ b_cctbx


def cells(rng):
    rows = ["# a b c alpha beta gamma | G* (cctbx) | Busing-Levy B"]
    for _ in range(8):
        p = random_cell(rng)
        uc = uctbx.unit_cell(p)
        gstar = np.array(uc.reciprocal_metrical_matrix())  # a*a*, b*b*, c*c*, a*b*, a*c*, b*c*
        g = np.array([[gstar[0], gstar[3], gstar[4]], [gstar[3], gstar[1], gstar[5]],
                      [gstar[4], gstar[5], gstar[2]]])
        b = busing_levy_b(uc)
        assert np.allclose(b.T @ b, g, atol=1e-12) and abs(b[1, 0]) + abs(b[2, 0]) + abs(b[2, 1]) < 1e-12
        rows.append(fmt(p + list(g.ravel()) + list(b.ravel())))
    return rows


def ub_of_cell(rng, seed):
    p = random_cell(rng)
    uc = uctbx.unit_cell(p)
    gs = np.array(uc.reciprocal_metrical_matrix())
    g = np.array([[gs[0], gs[3], gs[4]], [gs[3], gs[1], gs[5]], [gs[4], gs[5], gs[2]]])
    r = Rotation.random(random_state=seed).as_matrix()
    return np.round(r @ np.linalg.cholesky(g).T, 7)


def ub_cells(rng):
    rows = ["# UB row by row | direct cell | reciprocal cell (cctbx from (UB^T UB)^-1)"]
    for k in range(10):
        ub = ub_of_cell(rng, 100 + k)
        gd = np.linalg.inv(ub.T @ ub)
        uc = uctbx.unit_cell(metrical_matrix=(gd[0, 0], gd[1, 1], gd[2, 2], gd[0, 1], gd[0, 2], gd[1, 2]))
        rows.append(fmt(list(ub.ravel()) + list(uc.parameters()) + list(uc.reciprocal().parameters())))
    return rows


FORTRAN = r"""
program ublisting
  implicit none
  real :: ub(3,3), gr(3,3), gd(3,3), ubi(3,3), d(6), r(6), ang(3,3), x
  integer :: i, j
  read(*,*) ((ub(i,j), j=1,3), i=1,3)
  do i = 1, 3
    do j = 1, 3
      gr(i,j) = ub(1,i)*ub(1,j) + ub(2,i)*ub(2,j) + ub(3,i)*ub(3,j)
    end do
  end do
  call inverse3(gr, gd)
  call cellof(gr, r)
  call cellof(gd, d)
  call inverse3(ub, ubi)
  write(*,'(a)') ''
  write(*,'(a)') ' => Parameters deduced from the UB matrix '
  write(*,'(a,3f12.5,4x,3f9.4)') ' => Direct     cell dimensions: ', d
  write(*,'(a,3f12.8,4x,3f9.4)') ' => Reciprocal cell dimensions: ', r
  write(*,'(a)') ''
  write(*,'(a)') ' =>  Inverse of UB-Matrix '
  write(*,'(a)') ''
  write(*,'(a)') '             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)'
  write(*,'(a,3f14.8)') '          H', ubi(1,:)
  write(*,'(a,3f14.8)') '          K', ubi(2,:)
  write(*,'(a,3f14.8)') '          L', ubi(3,:)
  do i = 1, 3
    do j = 1, 3
      x = ub(i,j)/r(j)
      if (x > 1.0) write(*,'(a,3e12.4)') ' Error x >1.0! Values of x,ub,acal: ', x, ub(i,j), d(i)
      ang(i,j) = acosd_sp(x)
    end do
  end do
  write(*,'(a)') ''
  write(*,'(a)') '    With all diffractometer angles set to 0, the angles between the '
  write(*,'(a)') '    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...'
  write(*,'(a,3f12.4,a)') '    (A*-X  B*-X  C*-X)  (', ang(1,:), ')'
  write(*,'(a,3f12.4,a)') '    (A*-Y  B*-Y  C*-Y)  (', ang(2,:), ')'
  write(*,'(a,3f12.4,a)') '    (A*-Z  B*-Z  C*-Z)  (', ang(3,:), ')'
contains
%(acosd_sp)s
  subroutine cellof(g, c)
    real, intent(in) :: g(3,3)
    real, intent(out) :: c(6)
    c(1) = sqrt(g(1,1)); c(2) = sqrt(g(2,2)); c(3) = sqrt(g(3,3))
    c(4) = acosd_sp(g(2,3)/(c(2)*c(3)))
    c(5) = acosd_sp(g(3,1)/(c(3)*c(1)))
    c(6) = acosd_sp(g(1,2)/(c(1)*c(2)))
  end subroutine
%(inverse3)s
end program ublisting
""" % {"acosd_sp": ACOSD_SP, "inverse3": INVERSE3}

# The listings: a triclinic orientation and the diagonal one with a* = 0.1, b* = 0.2, c* = 0.25.
LISTINGS = {
    "triclinic": "0.0931245 -0.0412876 0.0254310 0.0127734 0.1186540 -0.0301277 -0.0380215 0.0219862 0.1642093",
    "diagonal": "0.1 0 0 0 0.2 0 0 0 0.25",
}


def ub_listings():
    with built_program(FORTRAN, "ublisting", ["-O0", "-ffp-contract=off"]) as exe:
        for name, ub in LISTINGS.items():
            out = subprocess.run([exe], input=(ub + "\n").encode(), stdout=subprocess.PIPE, check=True).stdout
            with open(os.path.join(OUT, "diffractometer_ub_listing_%s.txt" % name), "wb") as f:
                f.write(out)


def write(name, rows):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(rows) + "\n")


def main():
    write("diffractometer_frames.tsv", frames(random.Random(2611)))
    write("diffractometer_cells.tsv", cells(random.Random(2612)))
    write("diffractometer_ub_cells.tsv", ub_cells(random.Random(2613)))
    write("diffractometer_fourcircle.tsv", four_circle(random.Random(2614)))
    write("diffractometer_normalbeam.tsv", normal_beam(random.Random(2615)))
    ub_listings()


if __name__ == "__main__":
    main()
