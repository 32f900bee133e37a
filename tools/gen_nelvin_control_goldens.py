"""Writes the goldens of nelvin's control-file writer: two Fourier jobs written by a gfortran
program line by line with the same formats (F8.4, F8.2, I4, F10.4, F7.3, I6), so the number
editing and the conditional lines come from an independent writer. Output:
density_maps/tests/data/nelvin_job_a.inp and nelvin_job_b.inp; with them two settings files
(nelvin_set3_unix.set, nelvin_set1_wind.set) in 2I20, I3, 2I5 or I15 2I5 and the browser line.
Run with /usr/bin/python3."""
import os
import subprocess

from gfortran_helpers import built_program

SOURCE = r"""
program goldens
  implicit none
  call job_a()
  call job_b()
  call settings(3, .true., 'nelvin_set3_unix.set')
  call settings(1, .false., 'nelvin_set1_wind.set')
contains
  ! nelvin.set: level k has type mod(k,5) and width 1 + mod(k,3); user colours (10k, 255-10k, 7k).
  subroutine settings(set, unix, name)
    integer, intent(in) :: set
    logical, intent(in) :: unix
    character(len=*), intent(in) :: name
    integer :: u, k
    character(len=150) :: browser
    open(newunit=u, file=name, status='replace')
    write(u,'(a)') '!---- Background /Foreground ----!'
    write(u,'(2i20)') 16777215, 65280
    write(u,'(a)') '!---- Levels ----!'
    write(u,'(i3)') set
    do k = 1, 20
      if (set == 3) then
        write(u,'(i15,2i5)') 10*k + 256*(255 - 10*k) + 65536*(7*k), mod(k, 5), 1 + mod(k, 3)
      else
        write(u,'(2i5)') mod(k, 5), 1 + mod(k, 3)
      end if
    end do
    if (unix) then
      browser = 'firefox --new-window'
      write(u,'(a)') '!---- Browser for Linux version ----!'
      write(u,'(a)') '  Browser = '//browser
      write(u,'(a)') ' '
    end if
    close(u)
  end subroutine
  subroutine head(u, title, cell, spg)
    integer, intent(in) :: u
    character(len=*), intent(in) :: title, spg
    real, intent(in) :: cell(6)
    character(len=80) :: t
    character(len=20) :: s
    t = title
    s = spg
    write(u,'(a)') ' !---- Title ----!'
    write(u,'(a,a)') ' Title  ', t
    write(u,'(a)') ' '
    write(u,'(a)') ' !---- Cell Parameters ----!'
    write(u,'(a,3f8.4,3f8.2)') ' Cell ', cell
    write(u,'(a)') ' '
    write(u,'(a)') ' !---- Space Group ----!'
    write(u,'(a,a)') ' Spgr ', s
    write(u,'(a)') ' '
  end subroutine
  subroutine fourier(u, kind, grid, f000, scale, smin, smax, sig)
    integer, intent(in) :: u, kind, grid(3)
    real, intent(in) :: f000, scale, smin, smax, sig
    write(u,'(a)') ' !---- Fourier Calculations ----!'
    if (kind == 3) write(u,'(a)') ' Fourier difference'
    if (kind == 4) write(u,'(a)') ' Fourier patterson fosq'
    if (minval(grid) >= 1) write(u,'(a,3i4)') ' Grid ', grid
    write(u,'(a,2f10.4)') ' F000 ', f000, scale
    if (abs(smin) > 1.0e-4 .or. abs(smax) > 1.0e-4) write(u,'(a,2f10.4)') ' Reflec Srange ', smin, smax
    if (abs(sig) > 1.0e-4) write(u,'(a,f10.4)') ' Reflec Sigma ', sig
    write(u,'(a)') ' '
  end subroutine
  subroutine job_a()
    integer :: u
    open(newunit=u, file='nelvin_job_a.inp', status='replace')
    call head(u, 'Rutile difference map', [4.59373, 4.59365, 2.95865, 90.0, 90.005, 119.995], 'P 42/m n m')
    write(u,'(a)') ' !---- Atoms list ----!'
    write(u,'(a5,a2,a4,3f8.4,f8.3)') ' Atom', '  ', 'Ti1 ', 0.0, 0.0, 0.0, 0.125
    write(u,'(a5,a2,a4,3f8.4,f8.3)') ' Atom', '  ', 'O1  ', 0.30478, 0.30478, 0.0, 0.25
    write(u,'(a5,a2,a4,3f8.4)') ' Atom', '  ', 'Oxyg', 0.5, 0.123456, 0.987654
    write(u,'(a)') ' '
    call fourier(u, 3, [40, 40, 30], 12.34565, 1.0, 0.0, 0.75, 2.5)
    write(u,'(a)') ' !---- Files Information ----!'
    write(u,'(a)') ' File fou Rutile.fou'
    write(u,'(a)') ' File bin '
    write(u,'(a)') ' Form h k l ph fo si'
    write(u,'(a)') ' '
    write(u,'(a)') ' !---- Additional List ----!'
    write(u,'(a)') ' List atom'
    write(u,'(a,3f7.3)') ' List dist ', 1.0, 3.2, 2.8
    write(u,'(a)') ' '
    write(u,'(a)') ' !---- Search Peaks ----!'
    write(u,'(a,i6)') ' Scan ', 25
    write(u,'(a)') ' '
    write(u,'(a)') ' !---- End of Directives ----!'
    write(u,'(a)') ' End '
    close(u)
  end subroutine
  subroutine job_b()
    integer :: u
    character(len=150) :: atoms
    open(newunit=u, file='nelvin_job_b.inp', status='replace')
    call head(u, 'Patterson', [5.0, 6.5, 7.25, 90.0, 100.5, 90.0], 'P 21/c')
    atoms = 'Atoms/Rutile.cfl'
    write(u,'(a)') ' !---- Atoms file ----!'
    write(u,'(a,a)') ' File atom ', atoms
    write(u,'(a)') ' '
    call fourier(u, 4, [40, 0, 30], 0.0, 2.5, 0.00001, 0.00005, 0.0001)
    write(u,'(a)') ' !---- Files Information ----!'
    write(u,'(a)') ' File fou P21c.fou'
    write(u,'(a)') ' File bin '
    write(u,'(a)') ' Form h k l fo fc phase'
    write(u,'(a)') ' '
    write(u,'(a)') ' !---- End of Directives ----!'
    write(u,'(a)') ' End '
    close(u)
  end subroutine
end program
"""

def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "density_maps", "tests", "data")
    with built_program(SOURCE, "goldens") as exe:
        subprocess.run([exe], check=True, cwd=out)

if __name__ == "__main__":
    main()
