#!/usr/bin/python3
"""Fixtures of the classic plot program's saved peak lists.

peaks_aps.golden and peaks_prn.golden: the *.APS file (three header lines, then the peaks)
and the *.PRN file (the peaks only) of three single-precision peaks, one of whose fields
overflows its F12.5, written by gfortran with the program's layout (10X,3(2X,F12.5)).
Run with /usr/bin/python3 (gfortran)."""
import os
import subprocess

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "processing")

PROGRAM = r"""
program peaks
  implicit none
  real :: v(3,3)
  integer :: i, u
  v(:,1) = (/ 25.00012, 1105.5, 105.25 /)
  v(:,2) = (/ 31.29876, 12345.678, 122.6 /)
  v(:,3) = (/ -0.5, 0.004, 1234567.0 /)
  do u = 1, 2
    if (u == 1) then
      open(1, file='peaks_aps.golden', status='replace')
      write(1, '(2a)') '! data file: ', 'sample.dat'
      write(1, '(a)') '! Results of the automatic peaks search:  position   intensity    background'
      write(1, '(a)') '!----------------------------------------------------------------------------'
    else
      open(1, file='peaks_prn.golden', status='replace')
    end if
    do i = 1, 3
      write(1, '(10x,3(2x,f12.5))') v(1,i), v(2,i), v(3,i)
    end do
    close(1)
  end do
end program peaks
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    with built_program(PROGRAM, "peaks") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
