#!/usr/bin/python3
"""gfortran goldens of the classic plot program's list windows and list files.

Writes classic_plot/tests/data/list_windows/*.golden, the lines that gfortran writes through
the layouts of the plot program's windows and files, for the fixture data below, which
tavimore_list_windows_test sets up the same way:
- file_infos.golden: the file-features window of two patterns (a free-format data file with
  a title longer than 12 characters and its intensity sum, a refinement profile without sum);
- point_windows.golden: the background window of three points (one too wide for F12.5),
  then one window holding two peaks of the peak search followed by two selected points;
- bragg_hkl.golden: bragg.hkl of a refinement profile's four reflections in the X range
  10..40 (one below it, one in the excluded region 24..26, one with a propagation vector);
- positions_wave.golden: reflections_positions.lst of a refinement profile, reflections 2
  (1.5406 A), 3 (second wavelength 1.5444 A) and 1000 (its number too wide for I3) in range;
- positions_short.golden: the same file for peak-search peaks with no wavelength.
Numbers are single precision (real(4)), the d-spacing relations computed in the order the
program computes them. Lines are kept without trailing blanks, as the program writes them; a
blank line keeps one blank.

Run with Debian's python3 (gfortran installed):
    /usr/bin/python3 tools/gen_tavimore_list_window_goldens.py
"""
import os
import subprocess

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "classic_plot", "tests", "data", "list_windows")

PROGRAM = r"""
program list_windows
  implicit none
  character(len=256) :: title, desc, hkl
  character(len=32) :: kv
  real :: y(3), s, x, lambda, theta, d, q, st
  integer :: i, j
  real :: bx(3), by(3), pp(2), pi(2), pb(2), sx(2), sy(2), rx(4), fx(4)
  integer :: ph(4)
  character(len=9) :: hk(4)

  open(10, file='file_infos.golden', status='replace')
  write(10, '(6x,a,5x,a,13x,a,11x,a,13x,a,13x,a,13x,a)') 'File_name', 'data_format', 'points', 'Ymin', 'Ymax', &
        'Xmin', 'Xmax'
  write(10, '(a)') '   '
  y = (/123.456, 7.5, 1000.125/)
  s = 0.0
  do i = 1, 3
    s = s + y(i)
  end do
  title = 'quartz_long_name.dat'
  desc = '1: X,Y,sigma free format file'
  write(10, '(1x,i3,2x,a12,2x,a22,2x,i6,5(2x,f15.5))') 1, title, desc, 3, 7.5, 1000.125, 10.0, 11.25, s
  title = 'calc'
  desc = '101: Korvalin PRF file'
  write(10, '(1x,i3,2x,a12,2x,a22,2x,i6,4(2x,f15.5))') 2, title, desc, 2, -3.25, 88.5, 10.0, 11.25
  close(10)

  open(10, file='point_windows.golden', status='replace')
  bx = (/12.5, 30.125, 1234567.5/)
  by = (/40.0, -2.25, 0.001/)
  write(10, '(a)') ' '
  write(10, '(a)') '!         background_position   background_value'
  do i = 1, 3
    write(10, '(2x,i3,2(2x,f12.5))') i, bx(i), by(i)
  end do
  pp = (/20.0, 35.5/)
  pi = (/500.0, 75.25/)
  pb = (/10.0, 12.0/)
  sx = (/22.0, 31.0/)
  sy = (/6.0, 7.5/)
  write(10, '(a)') ' '
  write(10, '(a)') '! peak    peak_position   peak_intensity   background'
  do i = 1, 2
    write(10, '(2x,i3,3(2x,f12.5))') i, pp(i), pi(i), pb(i)
  end do
  write(10, '(a)') ' '
  write(10, '(a)') '! peak    peak_position   peak_intensity'
  do i = 1, 2
    write(10, '(2x,i3,2(2x,f12.5))') i, sx(i), sy(i)
  end do
  close(10)

  open(10, file='bragg_hkl.golden', status='replace')
  rx = (/5.0, 12.3456, 25.0, 33.33333/)
  hk = (/'  1  0  0', '  1  1  0', '  1  1  1', '  2  0  0'/)
  ph = (/1, 1, 2, 2/)
  do j = 2, 4, 2
    hkl = hk(j)
    kv = ' '
    if (j == 4) kv = ' ( 0.5000 0.0000 0.0000)'
    write(10, '(1x,i6,1x,f12.4,3x,a24,1x,i2,4x,a32)') j, rx(j), hkl, ph(j), kv
  end do
  close(10)

  open(10, file='positions_wave.golden', status='replace')
  write(10, '(a)') ' number  2Theta(deg.)             d(' // char(197) // ')           Q(' // char(197) // &
        '-1)   sin_Th/l (A-1)        1/d (A-1)        wave'
  write(10, '(a)') repeat('-', 110)
  fx = (/20.0, 20.05, 38.75, 0.0/)
  do i = 1, 3
    x = fx(i)
    lambda = 1.5406
    if (i == 2) lambda = 1.5444
    j = i + 1
    if (i == 3) j = 1000
    theta = x * 3.14159265 / 360.0
    d = lambda / (2.0 * sin(theta))
    st = sin(theta) / lambda
    q = 4.0 * 3.14159265 * st
    write(10, '(1x,i3,6(1x,f16.5))') j, x, d, q, st, 1.0 / d, lambda
  end do
  close(10)

  open(10, file='positions_short.golden', status='replace')
  write(10, '(a)') ' number  2Theta(deg.)        intensity'
  write(10, '(a)') repeat('-', 110)
  write(10, '(1x,i3,2(1x,f16.5))') 1, 15.5, 420.75
  write(10, '(1x,i3,2(1x,f16.5))') 3, 39.875, 3.5
  close(10)

end program list_windows
"""

NAMES = ["file_infos", "point_windows", "bragg_hkl", "positions_wave", "positions_short"]


def main():
    os.makedirs(DATA, exist_ok=True)
    with built_program(PROGRAM, "list_windows", flags=("-O0", "-ffp-contract=off")) as exe:
        work = os.path.dirname(exe)
        subprocess.run([exe], check=True, cwd=work)
        for name in NAMES:
            with open(os.path.join(work, name + ".golden"), "rb") as f:
                lines = f.read().split(b"\n")
            if lines and lines[-1] == b"":
                lines.pop()
            with open(os.path.join(DATA, name + ".golden"), "wb") as f:
                f.write(b"".join((l.rstrip(b" ") or l[:1]) + b"\n" for l in lines))


if __name__ == "__main__":
    main()
