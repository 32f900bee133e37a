"""Writes classic_plot/tests/data/style_lines.txt: settings-file style lines and the other
numeric lines of the settings file written by gfortran with the file's edit lists, so that
the program's writer is checked against an independent formatter (overflowing fields too).
Run with /usr/bin/python3 from the repository root (gfortran installed)."""
import os
import subprocess

from gfortran_helpers import built_program

SOURCE = r"""
program style_lines
  implicit none
  integer :: n(4) = (/ 1, 12, 123, 1234 /)
  character(len=16) :: colour(4) = (/ 'RGB(255,  0,  0)', 'RGB(  0,128,  0)', 'RGB(  0,  0,  0)', &
                                      'RGB(166,202,240)' /)
  integer :: marker(4) = (/ 4, 1, 1000, 8 /)
  real :: size(4) = (/ 1.5, 0.0, 2.25, 100.0 /)
  integer :: style(4) = (/ 0, 1, 100, 1 /)
  integer :: pen(4) = (/ 1, 2, 3, -10 /)
  integer :: i
  do i = 1, 4
    write(*, '(I3,1X,A16,6X,I3,6X,F4.1,6X,I2,10X,I2)') n(i), colour(i), marker(i), size(i), style(i), pen(i)
  end do
  write(*, '(4X,4(1X,F6.3))') 0.1, 0.125, 0.8, 12345.0
  write(*, '(A,F12.5)') 'shift_x         = ', -1.5
  write(*, '(2X,4(1X,F8.5))') 1.540598, 1.544390, 0.5, 0.0
  write(*, '(2X,6(1X,F7.4))') 0.0034, -0.0021, 0.0012, 0.0, 0.0, 0.0
  write(*, '(2X,F5.2)') 0.7
end program style_lines
"""

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with built_program(SOURCE, "style_lines") as exe:
    out = subprocess.run([exe], check=True, capture_output=True, text=True).stdout
with open(os.path.join(root, "classic_plot", "tests", "data", "style_lines.txt"), "w") as f:
    f.write(out)
