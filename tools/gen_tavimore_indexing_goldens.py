"""Writes classic_plot/tests/data/indexing/: the input files of the indexing programs (DICVOL06,
TREOR90, ITO, McMaille) and of the supercell finder (.SAT) that the classic plot program's
input builders write, for the fixed inputs of tavimore_indexing_test, written by gfortran
from the records' format lists. The test fills the store with the same points (the automatic
peak list, mouse picks, the calculated-curve slot), answers the dialogs with the same values,
and compares each file byte for byte. The .SAT files are also read back by the supercell
finder's reader (lomerine_core_test), which must give the same job.

Each record is one WRITE with its format; numbers are rounded by gfortran's edit descriptors.
The clock of the test is fixed at 5 March 2026, 09:04:07.

Run with /usr/bin/python3 from the repository root (gfortran installed)."""
import os
import subprocess

from gfortran_helpers import built_program

SOURCE = r"""
program indexing_goldens
  implicit none
  real :: apos(4) = (/ 20.8541, 26.6393, 36.544, 39.4642 /)
  real :: aint(4) = (/ 1520.3, 9870.1, 812.25, 433.5 /)
  real :: abg(4) = (/ 101.5, 99.0, 97.125, 96.0 /)
  real :: mx(3) = (/ 20.86, 26.64, 50.1399 /)
  real :: my(3) = (/ 1500.0, 9800.5, 640.25 /)
  real :: cx(3) = (/ 12.345, 25.0, 47.777 /)
  call dicvol_auto()
  call dicvol_mouse()
  call dicvol_curve()
  call treor_auto()
  call treor_mouse()
  call treor_curve()
  call ito_files()
  call mcmaille_files()
  call sat_files()
contains

  subroutine rows(u, kind)
    integer, intent(in) :: u, kind
    integer :: i
    if (kind == 2) then
      do i = 1, 4
        write(u, '(3(2X,F12.5))') apos(i), aint(i), abg(i)
      end do
    else if (kind == 1) then
      do i = 1, 3
        write(u, '(2(2X,F12.5))') mx(i), my(i)
      end do
    else
      do i = 1, 3
        write(u, '(2X,F12.5)') cx(i)
      end do
    end if
  end subroutine rows

  subroutine dicvol_head(u, title, instrm)
    integer, intent(in) :: u, instrm
    character(len=*), intent(in) :: title
    write(u, '(A)') '# Input file for WDICVOL06 (created by Tavimore)'
    write(u, '(A,I2.2,A,I2.2,A,I4.4,A,I2.2,A,I2.2,A,I2.2)') '# created by Tavimore: ', 5, '-', 3, '-', 2026, &
      '  at ', 9, ':', 4, ':', 7
    write(u, '(2A)') '! DATA FILE: ', trim(title)
    write(u, '(A,I3)') '! INSTRM:', instrm
  end subroutine dicvol_head

  subroutine dicvol_body(u, title, n, ityp, j, cell, wave, w3, eps, fom, nimp, flags, isup)
    integer, intent(in) :: u, n, ityp, j(6), nimp, flags(3), isup
    character(len=*), intent(in) :: title
    real, intent(in) :: cell(7), wave, w3(3), eps, fom
    write(u, '(2A)') ' ', trim(title)
    write(u, '(8(1X,I3),22X,A)') n, ityp, j, '! N,ITYPE,JC,JT,JH,JO,JM,JTR '
    write(u, '(3(1X,F5.1),2(1X,F8.1),2(1X,F5.1),6X,A)') cell(1:3), cell(4:5), cell(6:7), &
      '! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX'
    write(u, '(1X,F8.5,3(1X,F8.3),18X,A)') wave, w3, '! WAVE,POIMOL,DENS,DELDEN'
    write(u, '(2(1X,F8.3),5(1X,I3),16X,A)') eps, fom, nimp, flags, isup, &
      '! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, DV06_option, ISUP'
    call rows(u, isup)
  end subroutine dicvol_body

  ! First use, Cu doublets searched, 2theta data, nothing changed in the dialog.
  subroutine dicvol_auto()
    integer :: u
    open(newunit=u, file='quartz_auto.dic', status='replace')
    call dicvol_head(u, 'quartz.old.xy', 1)
    write(u, '(A,2(1X,F8.5),A)') '! WAVE: ', 1.540598, 1.544390, '   0.5'
    call dicvol_body(u, 'quartz', 20, 2, (/ 1, 0, 0, 0, 0, 0 /), &
      (/ 25.0, 25.0, 25.0, 0.0, 2500.0, 90.0, 125.0 /), 1.540598, (/ 0.0, 0.0, 0.0 /), 0.03, 10.0, 0, &
      (/ 0, 1, 0 /), 2)
    close(u)
  end subroutine dicvol_auto

  ! Mouse picks, single wavelength: every field typed.
  subroutine dicvol_mouse()
    integer :: u
    open(newunit=u, file='quartz_mouse.dic', status='replace')
    call dicvol_head(u, 'quartz.old.xy', 1)
    write(u, '(A,2(1X,F8.5),A)') '! WAVE: ', 1.5406, 1.5406, '  1.0'
    call dicvol_body(u, 'quartz mouse picks', 3, 3, (/ 1, 0, 1, 0, 0, 0 /), &
      (/ 30.0, 25.0, 12.5, 10.0, 3000.5, 95.0, 120.0 /), 1.5406, (/ 60.08, 2.65, 0.01 /), 0.02, 5.0, -2, &
      (/ 1, 0, 1 /), 1)
    close(u)
  end subroutine dicvol_mouse

  ! The calculated-curve slot, no wave line (jobtyp 6), a blank title, Q chosen.
  subroutine dicvol_curve()
    integer :: u
    open(newunit=u, file='quartz_curve.dic', status='replace')
    call dicvol_head(u, 'quartz.old.xy', 4)
    call dicvol_body(u, ' DICVOL input parameters: ', 5, 4, (/ 0, 0, 0, 0, 0, 1 /), &
      (/ 25.0, 25.0, 25.0, 0.0, 2500.0, 90.0, 125.0 /), 1.540598, (/ 0.0, 0.0, 0.0 /), 0.03, 10.0, 0, &
      (/ 0, 1, 0 /), 0)
    close(u)
  end subroutine dicvol_curve

  subroutine treor_keywords(u, choice, wave, mono, vol, cem, merit)
    integer, intent(in) :: u, choice
    real, intent(in) :: wave, mono, vol, cem, merit
    write(u, '(A)') ' '
    write(u, '(A,I1,A)') '  CHOICE=', choice, ','
    write(u, '(A,F8.5,A)') '  WAVE=', wave, ','
    if (mono > 0.0) write(u, '(A,F6.2,A)') '  MONO=', mono, ','
    write(u, '(A,F7.0,A)') '  VOL=', vol, ','
    if (cem > 0.0) then
      write(u, '(A,F5.0,A)') '  CEM=', cem, ','
    else
      write(u, '(A,F5.0,A)') '  CEM=', 20.0, ','
    end if
    if (merit > 0.0) write(u, '(A,F5.0,A)') '  MERIT=', merit, ','
    write(u, '(A)') '  END*'
  end subroutine treor_keywords

  subroutine treor_auto()
    integer :: u
    open(newunit=u, file='quartz_auto.inp', status='replace')
    write(u, '(2A)') '! DATA FILE: ', 'quartz.old.xy'
    write(u, '(A,I3)') '! INSTRM:', 1
    write(u, '(A,2(1X,F8.5),A)') '! WAVE: ', 1.540598, 1.544390, '   0.5'
    write(u, '(2A)') ' ', 'quartz'
    call rows(u, 2)
    call treor_keywords(u, 3, 1.540598, 125.0, 1500.0, 20.0, 10.0)
    close(u)
  end subroutine treor_auto

  ! A wavelength typed as 0, no MONO and MERIT lines, CEM 0, a blank title.
  subroutine treor_mouse()
    integer :: u
    character(len=25) :: title = ' TREOR input parameters: '
    open(newunit=u, file='quartz_mouse.inp', status='replace')
    write(u, '(2A)') '! DATA FILE: ', 'quartz.old.xy'
    write(u, '(A,I3)') '! INSTRM:', 1
    write(u, '(A,2(1X,F8.5),A)') '! WAVE: ', 1.5405981, 1.5405981, '  1.0'
    write(u, '(2A)') ' ', trim(title)
    call rows(u, 1)
    call treor_keywords(u, 4, 1.5405981, 0.0, 999.4, 0.0, -1.0)
    close(u)
  end subroutine treor_mouse

  ! The previous spacing code kept, no wave line.
  subroutine treor_curve()
    integer :: u
    open(newunit=u, file='quartz_curve.inp', status='replace')
    write(u, '(2A)') '! DATA FILE: ', 'quartz.old.xy'
    write(u, '(A,I3)') '! INSTRM:', 4
    write(u, '(2A)') ' ', 'quartz curve'
    call rows(u, 0)
    call treor_keywords(u, 2, 0.7093, 110.5, 800.0, 15.0, 30.0)
    close(u)
  end subroutine treor_curve

  subroutine ito_file(name, title, wave, zero, kind)
    character(len=*), intent(in) :: name, title
    real, intent(in) :: wave, zero
    integer, intent(in) :: kind
    integer :: u, i
    open(newunit=u, file=name, status='replace')
    write(u, '(2A)') 'NAME= ', trim(title)
    if (wave < 0.001) then
      write(u, '(A)') '9'
    else
      write(u, '(I1,A1,A1,I1,3I2,2F5.2,F10.5,I2,2I1,5I2)') 0, '0', ' ', 4, 0, 0, 0, 3.0, 4.5, wave, 0, 0, 0, &
        3, 6, 6, 6, 0
    end if
    write(u, '(4F10.5)') zero, 4.0, 14.0, 0.0
    if (kind == 2) then
      do i = 1, 4
        write(u, '(F10.5)') apos(i)
      end do
    else if (kind == 1) then
      do i = 1, 3
        write(u, '(F10.5)') mx(i)
      end do
    else
      do i = 1, 3
        write(u, '(F10.5)') cx(i)
      end do
    end if
    write(u, '(A)') '0.0 '
    write(u, '(A)') 'END'
    close(u)
  end subroutine ito_file

  subroutine ito_files()
    call ito_file('sample_auto.ito', 'quartz', 1.540598, 0.0, 2)
    call ito_file('sample_mouse.ito', ' ITO input parameters: ', 0.0, 0.05, 1)
    call ito_file('sample_curve.ito', 'sample curve', 0.7093, -0.02, 0)
  end subroutine ito_files

  subroutine mcmaille_file(name, title, wave, zero, kind)
    character(len=*), intent(in) :: name, title
    real, intent(in) :: wave, zero
    integer, intent(in) :: kind
    integer :: u, i
    open(newunit=u, file=name, status='replace')
    write(u, '(A)') trim(title)
    write(u, '(A)') '! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)'
    write(u, '(F10.6,2X,F6.3,2X,A)') wave, zero, '3'
    write(u, '(A)') '! List of 2theta positions, intensity (min.=20)'
    if (kind == 2) then
      do i = 1, 4
        write(u, '(2(2X,F12.5))') apos(i), aint(i)
      end do
    else if (kind == 1) then
      do i = 1, 3
        write(u, '(2(2X,F12.5))') mx(i), my(i)
      end do
    else
      do i = 1, 3
        write(u, '(F10.5,2X,A)') cx(i), ' 100.0'
      end do
    end if
    close(u)
  end subroutine mcmaille_file

  subroutine mcmaille_files()
    call mcmaille_file('sample_auto_mcmy.dat', 'quartz', 1.540598, 0.0, 2)
    call mcmaille_file('sample_mouse_mcmy.dat', ' McMaille input parameters: ', 1.540598, 0.012, 1)
    call mcmaille_file('sample_curve_mcmy.dat', 'sample curve', 1.5406, -0.125, 0)
  end subroutine mcmaille_files

  subroutine sat_head(u, title, nobs, tol, nsol, idat, ind, kvt, cell, wave, pos)
    integer, intent(in) :: u, nobs, nsol, idat, ind, kvt
    character(len=*), intent(in) :: title
    real, intent(in) :: tol, cell(6), wave, pos(:)
    integer :: i
    write(u, '(A)') trim(title)
    write(u, '(A)') '! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT'
    write(u, '(1X,I4,1X,F7.3,1X,I3,7X,I1,22X,I1,21X,I1)') nobs, tol, nsol, idat, ind, kvt
    write(u, '(A)') '!    a          b         c         alpha       beta      gamma   Wavelength'
    write(u, '(1X,F9.5,5(2X,F9.5),2X,F8.5)') cell, wave
    if (idat == 1) then
      write(u, '(A)') '! 2*theta (deg.)'
    else
      write(u, '(A)') '! 1/d (A-1)'
    end if
    do i = 1, nobs
      write(u, '(F9.5)') pos(i)
    end do
  end subroutine sat_head

  subroutine sat_files()
    integer :: u
    ! Commensurate: 12 + NOBS lines; the sixth crystal-system button gives 6.
    open(newunit=u, file='supercell.SAT', status='replace')
    call sat_head(u, 'Supercell search by 2theta', 3, 0.05, 12, 1, 2, 0, &
      (/ 5.431, 5.431, 7.12, 90.0, 101.5, 90.0 /), 1.5406, cx)
    write(u, '(A)') '!     IAmax   IBmax   ICmax'
    write(u, '(3(5X,I3))') 3, 1, 2
    write(u, '(A)') '!     NTRIALS  CSYSTEM'
    write(u, '(2(5X,I4))') 4, 6
    write(u, '(A)') '! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA'
    write(u, '(3(2X,F7.4),3(5X,F7.4))') 0.05, 0.05, 0.1, 0.5, 1.0, 0.0
    close(u)
    ! Incommensurate without K ranges: Ky = Kz and Kz = 0 ticked.
    open(newunit=u, file='kvector.SAT', status='replace')
    call sat_head(u, 'k search by d*', 2, 0.002, 5, 2, 1, 1, (/ 4.2, 4.2, 6.0, 90.0, 90.0, 120.0 /), &
      1.5406, (/ 0.119, 0.241 /))
    write(u, '(A)') '!     Lattice_Type   Harmonics'
    write(u, '(2(10X,I2))') 3, 2
    write(u, '(A)') '!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions'
    write(u, '(2X,8I2)') 2, 0, 1, 1, 0, 0, 0, 0
    write(u, '(A)') '! R_admis (max. value)'
    write(u, '(2X,F6.3)') 5.0
    close(u)
    ! Incommensurate with K ranges and divisions; an emptied Kx_max reads 1.
    open(newunit=u, file='kvector_ranges.SAT', status='replace')
    call sat_head(u, 'k ranges', 3, 0.03, 5, 2, 3, 1, (/ 4.5, 5.2, 6.1, 90.0, 90.0, 90.0 /), 1.5406, &
      (/ 0.09502639, 0.16589496, 0.24168726 /))
    write(u, '(A)') '!     Lattice_Type   Harmonics'
    write(u, '(2(10X,I2))') 1, 1
    write(u, '(A)') '!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions'
    write(u, '(2X,8I2)') 1, 0, 0, 0, 1, 0, 0, 1
    write(u, '(A)') '! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max'
    write(u, '(2F8.2,4X,2F8.2,4X,2F8.2)') 0.0, 1.0, 0.0, 0.5, 0.0, 1.0
    write(u, '(A)') '!    ndiv_a  ndiv_b  ndiv_c'
    write(u, '(3(4X,I4))') 10, 20, 1
    write(u, '(A)') '! R_admis (max. value)'
    write(u, '(2X,F6.3)') 1.0
    close(u)
  end subroutine sat_files

end program indexing_goldens
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "classic_plot", "tests", "data", "indexing")
    os.makedirs(out, exist_ok=True)
    with built_program(SOURCE, "indexing_goldens") as exe:
        subprocess.run([exe], check=True, cwd=out)


if __name__ == "__main__":
    main()
