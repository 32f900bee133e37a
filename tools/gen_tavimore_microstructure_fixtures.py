#!/usr/bin/python3
"""Fixtures of the classic plot program's microstructure files, written by gfortran.

sample.mic: a microstructure file in the refinement program's layout (comment header, one
reflection a line in (9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4), a line of zeros, then
the summary); sample5.WHP and sample3.WHP: Williamson-Hall files of five values a line
(with indices) and of three (refused); sample19_PF.IPC and sample22_PF.IPC: intrinsic
profile files in the peak fit's record layout (19 reals a line), the second with h, k, l
after them; saved.WHP.golden:
the save of the points (0.1, 2.0) (1 1 0) and (0.2, 3.0) (2 0 0), last point first, in
(2(2X,F12.5)) followed by five blanks and the indices.
Run with /usr/bin/python3 (gfortran)."""
import os
import subprocess

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "microstructure")

PROGRAM = r"""
program mic
  implicit none
  real :: s(3), beta(3), v(19)
  integer :: hkl(3,3), i, j
  character(len=*), parameter :: ipc = &
      '(2(1x,f9.4),1x,6(1x,f7.4),4x,6(1x,f7.4),2x,f7.4,8x,f7.4,8x,f7.2,4x,f9.2,4x,f9.4'
  s = (/ 0.2512, 0.3561, 0.4398 /)
  beta = (/ 1.2345, 1.5012, 1.8876 /)
  hkl = reshape((/ 1,1,0, 2,0,0, 2,1,1 /), (/ 3, 3 /))
  open(1, file='sample.mic', status='replace')
  write(1, '(a)') '!  Pattern No:  1 Phase No:   1 quartz'
  write(1, '(a)') '!      '
  write(1, '(2a)') '!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo', &
                   '  App-size Max-strain    h     k     l     twtet    HpVo     eta     Icalc     Iobs   Beta_TCH'
  do i = 1, 3
    write(1, '(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)') s(i), 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, beta(i), &
        0.07, 812.5, 0.1234, hkl(:,i), 20.5, 0.1, 0.5, 1234.5, 1200.25, 0.08
  end do
  write(1, '(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)') (0.0, j = 1, 11), 0, 0, 0, (0.0, j = 1, 6)
  write(1, '(a)') ''
  write(1, '(a)') '  Average apparent size   and standard deviation (anisotropy):    812.50 (     0.00)'
  close(1)

  open(1, file='sample5.WHP', status='replace')
  write(1, '(a)') '! data file: quartz.mic'
  write(1, '(a)') '! beta_star (A-1) = f[d_star(A-1)]'
  write(1, '(a,64a)') '!', ('-', j = 1, 64)
  do i = 3, 1, -1
    write(1, '(2(2x,f12.5),5x,3i3)') s(i), beta(i), hkl(:,i)
  end do
  close(1)
  open(1, file='sample3.WHP', status='replace')
  write(1, '(a)') '! three values'
  write(1, '(3f10.4)') s(1), beta(1), 1.0
  close(1)

  do j = 0, 1
    if (j == 0) open(1, file='sample22_PF.IPC', status='replace')
    if (j == 1) open(1, file='sample19_PF.IPC', status='replace')
    write(1, '(a)') '!'
    write(1, '(a)') '! => Data file name: quartz.dat'
    write(1, '(a)') '!'
    do i = 1, 3
      v = 0.5 * real(i)
      v(1) = s(i)
      v(15) = beta(i)
      if (j == 0) write(1, ipc // ',3i4)') v, hkl(:,i)
      if (j == 1) write(1, ipc // ')') v
    end do
    write(1, ipc // ')') (0.0, i = 1, 19)
    close(1)
  end do

  open(1, file='saved.WHP.golden', status='replace')
  write(1, '(2a)') '! data file: ', 'quartz.mic'
  write(1, '(a)') '! beta_star (A-1) = f[d_star(A-1)]'
  write(1, '(a,64a)') '!', ('-', j = 1, 64)
  write(1, '(2(2x,f12.5),a)') 0.2, 3.0, '     ' // '  2  0  0'
  write(1, '(2(2x,f12.5),a)') 0.1, 2.0, '     ' // '  1  1  0'
  close(1)
end program mic
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    with built_program(PROGRAM, "mic") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
