#!/usr/bin/python3
"""Writes the golden atom-coordinates files of magnetic and modulated phases.

Three small phases whose records are worked out by hand here (positions brought into the
cell, the lattice translation, the moment turned by the magnetic matrix and its phase) and
written by a gfortran program with the record formats of the file:

    atm_magnetic.atm    |Jbt| 1, Jdi 3, P 1 with the centre: two records of the magnetic kind
                        (the operator list completed by the negated identity), moments turned
                        by -x,-y,z, phases MagPh + k.L + the operator's phase
    atm_moments.atm     Jbt 1, Jdi -1: an ATOM record with its first MK_P and a further MK_P
    atm_modulated.atm   Jbt 15, Jdi 2, a' = 2a: the supercell header and two records of the
                        modulated kind (no displacement waves)

kv_atom_coordinates_test builds the same phases and compares.

    /usr/bin/python3 tools/gen_atm_moment_goldens.py
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data")

FORTRAN = r"""
program atm
  implicit none
  integer :: u
  character(len=20) :: spgr
  real :: y0(3), r(3), ri(3), phi
  spgr = 'P 1'
  ! ---- magnetic phase 1
  open(newunit=u, file='atm_magnetic.atm', status='replace')
  write(u,'(a,i3)') 'TITLE  Atom coordinates of phase no:', 1
  write(u,'(a,6f11.6)') 'CELL ', 5.0, 5.0, 5.0, 90.0, 90.0, 90.0
  write(u,'(a,a)') 'SPGR ', spgr
  write(u,'(a,i3)') 'JBTV ', 1
  write(u,'(a,i3)') 'VECK ', 2
  write(u,'(a,i1,a,3f9.5,3x,a)') 'Vk_', 1, ' ', 0.5, 0.0, 0.0, '  MAG           '
  write(u,'(a,i1,a,3f9.5,3x,a)') 'Vk_', 2, ' ', 0.0, 0.0, 0.25, 'DEP MAG         '
  r = (/ -1.5, 0.0, -2.0 /)      ! (1.5, 0, -2) turned by -x,-y,z
  ri = (/ 0.0, -0.5, 0.0 /)      ! (0, 0.5, 0) turned likewise
  ! identity: (0.1, 0.2, -0.3) -> (0.1, 0.2, 0.7), L = (0, 0, 1): phi = 0.1 + 0 + 0.25
  y0 = (/ 0.1, 0.2, 0.7 /)
  phi = 0.1 + 0.5*0.0 + 0.25
  call rec_c(u, y0, r, ri, phi)
  ! negated identity: (-0.1, -0.2, 0.3) -> (0.9, 0.8, 0.3), L = (1, 1, 0): phi = 0.1 + 0.5 + 0.25
  y0 = (/ 0.9, 0.8, 0.3 /)
  phi = 0.1 + 0.5*1.0 + 0.25
  call rec_c(u, y0, r, ri, phi)
  close(u)
  ! ---- Jdi -1, phase 2
  open(newunit=u, file='atm_moments.atm', status='replace')
  write(u,'(a,i3)') 'TITLE  Atom coordinates of phase no:', 2
  write(u,'(a,6f11.6)') 'CELL ', 4.0, 4.0, 6.0, 90.0, 90.0, 120.0
  write(u,'(a,a)') 'SPGR ', spgr
  write(u,'(a,i3)') 'JBTV ', 1
  write(u,'(a,i3)') 'VECK ', 2
  write(u,'(a,i1,a,3f9.5,3x,a)') 'Vk_', 1, ' ', 0.0, 0.0, 0.0, ' MAG            '
  write(u,'(a,i1,a,3f9.5,3x,a)') 'Vk_', 2, ' ', 0.5, 0.5, 0.0, ' MAG            '
  write(u,'(a,a,1x,5f9.5,5x,a,/a,i3,1x,6f9.3,f9.5)') 'ATOM ', 'Mn1   ', 0.25, 0.5, 0.75, 0.4, 1.0, 'MN3 ', &
    'MK_P ', 1, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(a,i3,1x,6f9.3,f9.5)') 'MK_P ', 2, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.5
  close(u)
  ! ---- modulated phase 3
  open(newunit=u, file='atm_modulated.atm', status='replace')
  write(u,'(a,i3)') 'TITLE  Atom coordinates of phase no:', 3
  write(u,'(a,6f11.6)') 'CELL ', 3.0, 4.0, 5.0, 90.0, 90.0, 90.0
  write(u,'(a,a)') 'SPGR ', spgr
  write(u,'(a,i3)') 'JBTV ', 1
  write(u,'(a,i3)') 'VECK ', 1
  write(u,'(a,i1,a,3f9.5,3x,a)') 'Vk_', 1, ' ', 0.5, 0.0, 0.0, '  DEP           '
  write(u,'(a,3i4)') 'M_CEL', 2, 1, 1
  write(u,'(a,3f6.1,f8.3)') 'CELL_T', 2.0, 0.0, 0.0, 0.0
  write(u,'(a,3f6.1,f8.3)') 'CELL_T', 0.0, 1.0, 0.0, 0.0
  write(u,'(a,3f6.1,f8.3)') 'CELL_T', 0.0, 0.0, 1.0, 0.0
  ! translations c1 = 0, 1: (0.1 + c1) / 2 in the supercell
  write(u,'(a,1x,a,i3,1x,i2,1x,5f8.5,2i5,3x,3f10.5,3f4.1,/16x,5f8.2,13x,3f10.5)') 'Si1   ', 'SI  ', 0, 0, &
    0.05, 0.1, 0.1, 0.3, 1.0, 0, 0, 0.1, 0.1, 0.1, 0.0, 0.0, 0.0, 11.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(a,1x,a,i3,1x,i2,1x,5f8.5,2i5,3x,3f10.5,3f4.1,/16x,5f8.2,13x,3f10.5)') 'Si1   ', 'SI  ', 0, 0, &
    0.55, 0.1, 0.1, 0.3, 1.0, 0, 0, 0.1, 0.1, 0.1, 1.0, 0.0, 0.0, 11.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  close(u)
contains
  subroutine rec_c(u, y0, r, ri, phi)
    integer, intent(in) :: u
    real, intent(in) :: y0(3), r(3), ri(3), phi
    write(u,'(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3,/16x,8f8.2,/,6f8.3,f8.5,/,7f8.2)') 'Fe1   ', 'FE3 ', 1, 1, &
      y0, 0.5, 1.0, r, 11.0, 0.0, 0.0, 0.0, 0.0, 21.0, 0.0, 0.0, ri, 0.001, 0.002, 0.003, phi, &
      0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 31.0
  end subroutine
end program
"""


def main():
    with tempfile.TemporaryDirectory() as tmp:
        src, exe = os.path.join(tmp, "atm.f90"), os.path.join(tmp, "atm")
        with open(src, "w") as f:
            f.write(FORTRAN)
        subprocess.run(["gfortran", "-ffree-line-length-none", "-o", exe, src], check=True)
        subprocess.run([exe], cwd=os.path.normpath(OUT), check=True)
    print("wrote atm_magnetic.atm, atm_moments.atm, atm_modulated.atm")


if __name__ == "__main__":
    main()
