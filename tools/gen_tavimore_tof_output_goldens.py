#!/usr/bin/python3
"""Golden files of the classic plot program's time-of-flight fit outputs, written by gfortran.

A small Fortran program in single precision writes the same records as the fit's output stage,
with the same edit descriptors, from the same hand-picked states (the values below, which the
C++ test sets too):
  prf_ymax_<y>.prf       the profile file of two points and one peak whose largest observed
                         intensity is y = 99.9, 100.0, 99999.0 and 100000.0 (4, 3, 1 and 0
                         decimals in the intensity columns);
  prf_more_peaks.prf     four peaks and three points: three long rows; ymin 0 and ymax 127
                         give the tick -12.7, written -12;
  prf_one_more_point.prf two peaks and three points: the last point gets its short row;
  job_PF.new             the refined input file of two background points and two peaks;
  cal_1_peak.cal,        the calculated profile of the final plot with one and two peaks
  cal_2_peaks.cal        (its title written in full, 256 characters);
  obs_calc.xy, peaks.xy  the difference curve and the peak marks of the two-peak plot (the
                         second peak sits at the end of the range: not marked).
The profile files share a background line through (100, 5) and (400, 11), a d-to-TOF
coefficient of 10000 and the title "job.dat".

Run: /usr/bin/python3 tools/gen_tavimore_tof_output_goldens.py (needs gfortran).
Output: classic_plot/tests/data/fitting/tof_outputs/.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "classic_plot", "tests", "data", "fitting", "tof_outputs")

PROGRAM = r"""
program tof_output_goldens
  implicit none
  character(len=1), parameter :: tb = char(9)
  real :: bpos(2) = [100.0, 400.0], bval(2) = [5.0, 11.0]
  real :: pos(4) = [150.25, 210.5, 299.75, 350.125]

  call prf('prf_ymax_99.9.prf', 2, [1000.5, 1001.25], [12.34, 99.9], [12.0, 99.2], 1)
  call prf('prf_ymax_100.0.prf', 2, [1000.5, 1001.25], [12.34, 100.0], [12.0, 99.3], 1)
  call prf('prf_ymax_99999.0.prf', 2, [1000.5, 1001.25], [12.34, 99999.0], [12.0, 99998.3], 1)
  call prf('prf_ymax_100000.0.prf', 2, [1000.5, 1001.25], [12.34, 100000.0], [12.0, 99999.3], 1)
  call prf('prf_more_peaks.prf', 3, [100.0, 200.0, 300.0], [0.0, 127.0, 50.0], [1.0, 120.0, 50.0], 4)
  call prf('prf_one_more_point.prf', 3, [100.0, 200.0, 300.0], [0.0, 127.0, 50.0], [1.0, 120.0, 50.0], 2)
  call new_file()
  call final_plot(1)
  call final_plot(2)

contains

  real function backa(x)
    real, intent(in) :: x
    backa = bval(1) + (bval(2) - bval(1)) * ((x - bpos(1)) / (bpos(2) - bpos(1)))
  end function backa

  subroutine prf(name, n, x, yo, yc, npeak)
    character(len=*), intent(in) :: name
    integer, intent(in) :: n, npeak
    real, intent(in) :: x(n), yo(n), yc(n)
    real :: ymin, ymax, offset
    integer :: i, d, itick
    character(len=64) :: long_form, short_form
    ymin = 1.0e9
    ymax = -1.0e9
    do i = 1, n
      ymin = min(ymin, yo(i))
      ymax = max(ymax, yo(i))
    end do
    if (ymax < 100.0) then
      d = 4
    else if (ymax < 1000.0) then
      d = 3
    else if (ymax < 10000.0) then
      d = 2
    else if (ymax < 100000.0) then
      d = 1
    else
      d = 0
    end if
    write(long_form, '(a,i1,a)') '(f12.4,4(a,f8.', d, '),a,f12.4,a,i8,a,3i3,a,i3)'
    write(short_form, '(a,i1,a)') '(f12.4,4(a,f8.', d, '))'
    offset = ymin - 0.2 * (ymax - ymin)
    itick = int(ymin - 0.1 * (ymax - ymin))
    open(10, file=name, status='replace')
    write(10, '(2a)') 'TITLE: ', 'job.dat'
    write(10, '(i3,i7,5f12.5,i5)') 1, n, 1.0, 1.0, 0.0, 10000.0, 0.0, 1
    write(10, '(3i5)') npeak, 0, 0
    write(10, '(17a)') ' T.O.F.', tb, 'Yobs', tb, 'Ycal', tb, 'Yobs-Ycal', tb, 'Backg', tb, 'Bragg', tb, &
                       'Posr', tb, '(hkl)', tb, 'K'
    do i = 1, n
      if (i <= npeak) then
        write(10, long_form) x(i), tb, yo(i), tb, yc(i), tb, yo(i) - yc(i) + offset, tb, backa(x(i)), tb, &
                             pos(i), tb, itick, tb // '(', 0, 0, 0, ')' // tb, 0
      else
        write(10, short_form) x(i), tb, yo(i), tb, yc(i), tb, yo(i) - yc(i) + offset, tb, backa(x(i))
      end if
    end do
    close(10)
  end subroutine prf

  subroutine new_file()
    character(len=26) :: names(6)
    real :: glob(6) = [0.0412345, 0.0251, -1.5, 312.678, 20.0, 0.125]
    integer :: gcode(6) = [1, 1, 0, 1, 0, 1]
    real :: peak(6, 2)
    integer :: pcode(6, 2)
    integer :: j, k
    names = [character(len=26) :: ' <= Global-Alpha &  Flag  ', ' <= Global-Beta  &   ''''   ', &
             ' <= Sig-2        &   ''''   ', ' <= Sig-1        &   ''''   ', &
             ' <= Sig-0        &   ''''   ', ' <= Global-Eta   &   ''''   ']
    peak(:, 1) = [15010.37, 181234.56, 0.0, 0.001, -0.002, 0.0]
    peak(:, 2) = [20009.8, 99999.99, 1.5, 0.0, 0.0, -0.05]
    pcode(:, 1) = [1, 1, 0, 0, 0, 0]
    pcode(:, 2) = [1, 1, 1, 0, 0, 1]
    open(10, file='job_PF.new', status='replace')
    write(10, '(a)') 'TITLE: job.dat'
    write(10, '(a)') '!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent '
    write(10, '(2f15.4,11i6)') 13000.5, 28000.25, 2, 2, 40, 10, 1, 1, 0, 50, 0, nint(5.5)
    write(10, '(f14.6,a)') 10000.123, '  <=  d to T.O.F. coefficient'
    write(10, '(a)') '!  Global Profile Parameters:'
    do j = 1, 6
      write(10, '(f14.4,4x,i2,5x,a)') glob(j), gcode(j), names(j)
    end do
    write(10, '(a)') '!  Background Parameters:'
    write(10, '(a)') '!       TOF        Background   Flag '
    write(10, '(2f14.4,i6)') 13000.5, 45.678, 1
    write(10, '(2f14.4,i6)') 28000.25, 35.1, 0
    write(10, '(a)') '!  Reflection Parameters:'
    write(10, '(a)') '!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags'
    do k = 1, 2
      write(10, '(6f14.4,2x,6i2)') peak(:, k), pcode(:, k)
    end do
    close(10)
  end subroutine new_file

  subroutine final_plot(npeak)
    integer, intent(in) :: npeak
    character(len=256) :: title
    real :: x(3) = [100.0, 200.0, 300.0], yo(3) = [10.0, 60.0, 10.0], yc(3) = [11.0, 58.0, 10.0]
    real :: ppos(2) = [150.0, 300.0]
    real :: ymini, ymaxi, delta
    integer :: i, k
    title = 'tof'
    ymini = 1.0e9
    ymaxi = -1.0e9
    do i = 1, 3
      ymini = min(ymini, yo(i))
      ymaxi = max(ymaxi, yo(i))
    end do
    delta = ymaxi - ymini
    if (npeak == 1) then
      open(10, file='cal_1_peak.cal', status='replace')
    else
      open(10, file='cal_2_peaks.cal', status='replace')
    end if
    write(10, '(a,a)') '! TITLE: ', title
    if (npeak == 1) then
      write(10, '(a,i2,a)') '! Calculated profile with ', npeak, ' peak'
    else
      write(10, '(a,i2,a)') '! Calculated profile with ', npeak, ' peaks'
    end if
    do i = 1, 3
      write(10, '(2(2x,f12.5))') x(i), yc(i)
    end do
    close(10)
    if (npeak /= 2) return
    open(10, file='obs_calc.xy', status='replace')
    write(10, '(a,a)') '! TITLE: ', title
    write(10, '(a)') '! Yobs - Ycalc '
    do i = 1, 3
      write(10, '(2(2x,f12.5))') x(i), yo(i) - yc(i) + ymini - 0.2 * delta
    end do
    close(10)
    open(10, file='peaks.xy', status='replace')
    write(10, '(a,a)') '! TITLE: ', title
    write(10, '(a)') '! peaks position'
    do k = 1, npeak
      if (100.0 < ppos(k) .and. ppos(k) < 300.0) write(10, '(2(2x,f12.5))') ppos(k), ymini - 0.1 * delta
    end do
    close(10)
  end subroutine final_plot

end program tof_output_goldens
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    with built_program(PROGRAM, "tof_output_goldens") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
