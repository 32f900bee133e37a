"""Fixtures of the instrument-definition tests (murvlib/tests/data/numor_data/instrument/).

Sources and how each file is derived:
  * ub_setting.ref: a UB matrix and a setting matrix S (a rotation times a scale), the
    product S.UB and its inverse, computed by numpy in double precision from the
    single-precision inputs; one matrix per block, three rows of three values.
  * default_4c.file, default_4c.listing, default_laue.file, default_laue.listing: the two
    forms of the instrument writer for the two built-in diffractometers, written by a
    gfortran program that prints the record's fields with the writer's edit descriptors
    (real(4) values; the inverse of UB by cofactors over the determinant in real(4)).
    The detector kind word of the file form and the WAVE_LIMITS line of a Laue geometry
    follow the writer: one " ipsd " and the kind, the limits after WAVE.

Run with Debian's python3 (numpy) and gfortran installed:
    /usr/bin/python3 tools/gen_instrument_fixtures.py
The output is byte-identical when re-run.
"""
import os
import subprocess

import numpy as np

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "murvlib", "tests", "data", "numor_data", "instrument")

UB = [[-0.0989455, 0.0045075, -0.1588914],
      [0.0671905, -0.1487497, -0.0460609],
      [-0.1005396, -0.0642365, 0.0607861]]
# A rotation of 30 degrees about z, scaled by 1.5, rounded to single precision.
C, S_ = np.cos(np.radians(30.0)), np.sin(np.radians(30.0))
SETTING = [[1.5 * C, -1.5 * S_, 0.0], [1.5 * S_, 1.5 * C, 0.0], [0.0, 0.0, 1.5]]


def ub_setting():
    ub = np.array(UB, dtype=np.float32).astype(np.float64)
    s = np.array(SETTING, dtype=np.float32).astype(np.float64)
    m = s @ ub
    inv = np.linalg.inv(m)
    with open(os.path.join(OUT, "ub_setting.ref"), "w") as f:
        for name, a in (("ub", ub), ("setting", s), ("product", m), ("inverse", inv)):
            f.write(name + "\n")
            for row in a:
                f.write(" ".join("%.9e" % v for v in row) + "\n")


FORTRAN = r"""
module w
  implicit none
  character(len=80) :: info
  character(len=12) :: name
  character(len=15) :: geom
  character(len=6) :: blfr
  character(len=4) :: du, au
  character(len=30) :: dtype
  real :: dist, wmin, wmax, hs, vs, ag, cg, wave, ub(3,3), ubi(3,3), e(3,3), lim(15,2), off(15), doff(3)
  integer :: igeom, ipsd, nh, nv, nang, ndisp
  character(len=12) :: names(15)
  logical :: laue
contains
  subroutine inverse()
    real :: d
    d = ub(1,1)*(ub(2,2)*ub(3,3)-ub(2,3)*ub(3,2)) - ub(1,2)*(ub(2,1)*ub(3,3)-ub(2,3)*ub(3,1)) &
      + ub(1,3)*(ub(2,1)*ub(3,2)-ub(2,2)*ub(3,1))
    ubi(1,1) = (ub(2,2)*ub(3,3)-ub(2,3)*ub(3,2))/d
    ubi(1,2) = (ub(1,3)*ub(3,2)-ub(1,2)*ub(3,3))/d
    ubi(1,3) = (ub(1,2)*ub(2,3)-ub(1,3)*ub(2,2))/d
    ubi(2,1) = (ub(2,3)*ub(3,1)-ub(2,1)*ub(3,3))/d
    ubi(2,2) = (ub(1,1)*ub(3,3)-ub(1,3)*ub(3,1))/d
    ubi(2,3) = (ub(1,3)*ub(2,1)-ub(1,1)*ub(2,3))/d
    ubi(3,1) = (ub(2,1)*ub(3,2)-ub(2,2)*ub(3,1))/d
    ubi(3,2) = (ub(1,2)*ub(3,1)-ub(1,1)*ub(3,2))/d
    ubi(3,3) = (ub(1,1)*ub(2,2)-ub(1,2)*ub(2,1))/d
  end subroutine
  subroutine file_form(u)
    integer, intent(in) :: u
    integer :: i, j
    character(len=20) :: fmt
    write(u,'(2a)') "INFO ", info
    write(u,'(2a)') "NAME ", name
    write(u,'(a,i3,2a)') "GEOM ", igeom, "  ", geom
    write(u,'(2a)') "BLFR ", blfr
    write(u,'(2a)') "DIST_UNITS ", du
    write(u,'(2a)') "ANGL_UNITS ", au
    write(u,'(3a,i3)') "DET_TYPE ", trim(dtype), " ipsd ", ipsd
    write(u,'(a,f8.3)') "DIST_DET ", dist
    if (laue) then
      write(u,'(a,f8.3)') "LAMBDA_MIN: ", wmin
      write(u,'(a,f8.3)') "LAMBDA_MAX: ", wmax
    end if
    write(u,'(a,2f8.3,2i5)') "DIM_XY ", hs, vs, nh, nv
    write(u,'(a,2f8.4)') "GAPS_DET ", ag, cg
    write(u,'(a,f8.5)') "WAVE ", wave
    if (laue) then
      write(u,'(a,2f8.3)') "WAVE_LIMITS ", wmin, wmax
    else
      write(u,'(a)') "UBMAT"
      do i = 1, 3
        write(u,'(3f12.7)') ub(i,:)
      end do
    end if
    write(u,'(a,9f6.1)') "SETTING ", e(:,1), e(:,2), e(:,3)
    write(u,'(a,i4)') "NUM_ANG  ", nang
    write(u,'(a,i4)') "NUM_DISP ", ndisp
    write(u,'(a)') "ANG_LIMITS"
    do i = 1, nang
      write(u,'(6x,a,2f8.2,f10.4)') names(i), lim(i,:), off(i)
    end do
    write(u,'(a,3f10.4)') "DET_OFF ", doff
    if (.not. laue .and. nh <= 512 .and. nv <= 512) then
      write(u,'(a)') "DET_ALPHAS"
      write(fmt,'(a,i0,a)') "(", nh, "f8.4)"
      do i = 1, nv
        write(u,fmt) (1.0, j = 1, nh)
      end do
    end if
  end subroutine
  subroutine listing(u)
    integer, intent(in) :: u
    integer :: i
    character(len=76) :: rule
    rule = " " // repeat("-", 75)
    write(u,'(a)') rule
    write(u,'(a)') " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---"
    write(u,'(a)') rule
    write(u,'(a)') " "
    write(u,'(2a)') "        INFO: ", info
    write(u,'(2a)') "        NAME: ", name
    write(u,'(2a)') "        GEOM: ", geom
    write(u,'(2a)') "    BL_FRAME: ", blfr
    write(u,'(2a)') "  DIST_UNITS: ", du
    write(u,'(2a)') "  ANGL_UNITS: ", au
    write(u,'(2a)') "    DET_TYPE: ", dtype
    write(u,'(a,f8.3,1x,a)') "  DIST_SDETR: ", dist, du
    if (laue) then
      write(u,'(a,f8.3,a)') "  LAMBDA_MIN: ", wmin, " Angstroms"
      write(u,'(a,f8.3,a)') "  LAMBDA_MAX: ", wmax, " Angstroms"
    end if
    write(u,'(a,f8.3,1x,a)') "  HORIZ_SIZE: ", hs, du
    write(u,'(a,f8.3,1x,a)') "   VERT_SIZE: ", vs, du
    write(u,'(a,f8.3,1x,a)') "   ANODE_GAP: ", ag, du
    write(u,'(a,f8.3,1x,a)') " CATHODE_GAP: ", cg, du
    write(u,'(a,i5)') "  HORIZ_PXEL: ", nh
    write(u,'(a,i5)') "   VERT_PXEL: ", nv
    if (nang > 0) then
      write(u,'(a,i5)') "  NUMBER_ANG: ", nang
      write(u,'(a)') "  Names of Angular Motors, Limits (Min-Max) and Offsets:   "
      do i = 1, nang
        write(u,'(9x,a,3f9.3)') names(i), lim(i,:), off(i)
      end do
    end if
    write(u,'(a,3f8.2)') "  DET_OFFSET: ", doff
    write(u,'(a,3f8.3)') "   e1_COMPNT: ", e(:,1)
    write(u,'(a,3f8.3)') "   e2_COMPNT: ", e(:,2)
    write(u,'(a,3f8.3)') "   e3_COMPNT: ", e(:,3)
    write(u,'(a)') " "
    write(u,'(a)') "       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX"
    write(u,'(a)') rule
    write(u,'(a)') " "
    do i = 1, 3
      write(u,'(2x,3f11.6,8x,3f11.5)') ub(i,:), ubi(i,:)
    end do
    write(u,'(a)') " "
    if (.not. laue) write(u,'(a,f8.4,a)') "  WAVELENGTH:", wave, " angstroms"
  end subroutine
  subroutine common()
    ub = reshape([-0.0989455, 0.0671905, -0.1005396, 0.0045075, -0.1487497, -0.0642365, &
                  -0.1588914, -0.0460609, 0.0607861], [3,3])
    call inverse()
    e = 0.0
    e(1,1) = 1.0; e(2,2) = 1.0; e(3,3) = 1.0
    blfr = "z-up"; du = "mm"; au = "deg"; dtype = "Flat_rect"; ipsd = 2
    nang = 4; ndisp = 0; dist = 488.0; lim = 0.0; off = 0.0; doff = 0.0; names = " "
    names(2) = "Omega"; lim(2,:) = [1.0, 49.0]
    names(3) = "Chi"; lim(3,:) = [77.0, 202.0]
    names(4) = "Phi"; lim(4,:) = [-180.0, 180.0]
  end subroutine
end module

program gen
  use w
  implicit none
  call common()
  laue = .false.
  info = "Default 4-cercles diffractrometer"; name = "4C-Diff"; geom = "4C-Diff High-Chi, Eulerian cradle"
  igeom = 2; hs = 64.0; vs = 64.0; ag = 2.0; cg = 2.0; nh = 32; nv = 32; wave = 0.71; wmin = 0.0; wmax = 0.0
  names(1) = "2Theta"; lim(1,:) = [2.0, 130.0]
  open(10, file="default_4c.file", status="replace"); call file_form(10); close(10)
  open(10, file="default_4c.listing", status="replace"); call listing(10); close(10)
  call common()
  laue = .true.
  info = "Default Laue diffractrometer"; name = "LaueDiff"; geom = "Laue"
  igeom = 3; hs = 256.0; vs = 198.0; ag = 0.0; cg = 0.0; nh = 2560; nv = 1980; wave = 2.0; wmin = 0.7; wmax = 5.5
  names(1) = "Gamma"; lim(1,:) = [2.0, 175.0]
  open(10, file="default_laue.file", status="replace"); call file_form(10); close(10)
  open(10, file="default_laue.listing", status="replace"); call listing(10); close(10)
end program
"""


def writer_goldens():
    with built_program(FORTRAN, "gen") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


def main():
    os.makedirs(OUT, exist_ok=True)
    ub_setting()
    writer_goldens()


if __name__ == "__main__":
    main()
