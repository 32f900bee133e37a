"""Golden listings of numor records (murvlib/tests/data/numor_data/listings/).

Source: a gfortran program that prints hand-set numor records with the listings' edit
descriptors, line by line, as the listing routines lay them out: the generic numor of a D20,
a D1B and a D2B instrument, a powder numor of 25 cells in two frames, and a single-crystal
numor of two frames as a "phi" scan and as an "omega" scan (angle unit "deg "). Counts
printed as integers are rounded with NINT (halves away from zero); blank lines are empty
records. The test builds the same records field by field (the values are repeated in
murvlib/tests/murv_numor_data_listings_test.cpp).

Run with gfortran installed:
    /usr/bin/python3 tools/gen_numor_listing_fixtures.py
The output is byte-identical when re-run.
"""
import os
import subprocess

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "murvlib", "tests", "data", "numor_data", "listings")

FORTRAN = r"""
program listings
  implicit none
  character(len=76) :: rule
  character(len=17), parameter :: albl(5) = [character(len=17) :: "      ANGLE_PHI: ", "      ANGLE_CHI: ", &
      "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ", "      ANGLE_PSI: "]
  character(len=17), parameter :: slbl(3) = [character(len=17) :: "     SCAN_START: ", "     SCAN_STEP : ", &
      "     SCAN_WIDTH: "]
  ! powder numor
  character(len=32) :: p_header, p_title
  character(len=12) :: p_instr
  character(len=8) :: p_scan_type
  real :: p_angles(5), p_scan(3), p_monitor, p_time, p_cond(5), p_counts(25,2)
  ! single-crystal numor
  character(len=32) :: s_header, s_title
  character(len=12) :: s_instr
  character(len=8) :: s_scan_type
  real :: s_hmin(3), s_hmax(3), s_dh(3), s_angles(5), s_ub(3,3), s_scan(3), s_preset, s_coupling, s_cond(5)
  real :: s_fv(5,2), s_counts(4,2)
  character(len=4) :: angl_units
  integer :: f, p, i
  rule = " " // repeat("-", 75)
  angl_units = "deg"

  p_header = "user01       27-Dec-26"; p_title = "Silicon 300K"; p_instr = "D1B"; p_scan_type = "2theta"
  p_angles = [1.5, -2.25, 30.125, 0.0, 0.0]; p_scan = [10.0, 0.1, 80.0]; p_monitor = 100000.0; p_time = 60.5
  p_cond = [295.0, 294.5, 293.75, 1.25, 0.5]
  do f = 1, 2
    do p = 1, 25
      p_counts(p, f) = real(10 * f + p) + 0.5
    end do
  end do
  p_counts(1, 1) = -2.5

  s_header = "user01       27-Dec-26 10:11:12"; s_title = "Ylid"; s_instr = "D9"
  s_hmin = [-1.0, -2.0, -3.0]; s_hmax = [1.0, 2.0, 3.0]; s_dh = [0.01, 0.02, 0.03]
  s_angles = [10.0, 20.5, 30.25, 40.125, 50.0]; s_scan = [-0.5, 0.01, 1.0]; s_preset = 1000.0; s_coupling = 1.5
  s_cond = [20.0, 19.5, 19.75, 0.0, 2.5]
  s_ub = reshape([0.1, 0.0, 0.01, 0.0, -0.2, 0.02, 0.03, 0.0, 0.15], [3,3])
  do f = 1, 2
    s_fv(:, f) = [1.5 * f, 1000.0 + f, 99.5 + f, 12.25 + f, 45.5 + f]
    do p = 1, 4
      s_counts(p, f) = real(p * f) + 0.25
    end do
  end do

  open(10, file="powder.header", status="replace"); call powder(10, .false.); close(10)
  open(10, file="powder.info", status="replace"); call powder(10, .true.); close(10)
  s_scan_type = "phi"
  open(10, file="sxtal_phi.header", status="replace"); call sxtal(10, .false.); close(10)
  open(10, file="sxtal_phi.info", status="replace"); call sxtal(10, .true.); close(10)
  s_scan_type = "omega"
  open(10, file="sxtal_omega.header", status="replace"); call sxtal(10, .false.); close(10)
  open(10, file="sxtal_omega.info", status="replace"); call sxtal(10, .true.); close(10)
  open(10, file="generic_d20.info", status="replace"); call generic(10, "D20"); close(10)
  open(10, file="generic_d1b.info", status="replace"); call generic(10, "D1B"); close(10)
  open(10, file="generic_d2b.info", status="replace"); call generic(10, "D2B"); close(10)

contains

  subroutine conditions(u, c, volt)
    integer, intent(in) :: u
    real, intent(in) :: c(5)
    logical, intent(in) :: volt
    write(u,'(a,f14.3,a)') "    Temp-SETPNT: ", c(1), " Kelvin"
    write(u,'(a,f14.3,a)') "    Temp-REGUL.: ", c(2), " Kelvin"
    write(u,'(a,f14.3,a)') "    Temp-SAMPLE: ", c(3), " Kelvin"
    if (volt) write(u,'(a,f14.3)') "      VOLTMETER: ", c(4)
    write(u,'(a,f14.3)') " Magnetic Field: ", c(5)
    write(u,'(a)') ""
  end subroutine

  subroutine sizes(u, calc, princ, nf, na, np)
    integer, intent(in) :: u, calc, princ, nf, na, np
    write(u,'(a,i6)') "  Calc. angl. type: ", calc
    write(u,'(a,i6)') "  Principal  angle: ", princ
    write(u,'(a,i6)') "  Number of frames: ", nf
    write(u,'(a,i6)') "  Number of angles: ", na
    write(u,'(a,i6)') "  Number of pixels: ", np
    write(u,'(a)') ""
    write(u,'(a)') "  Profile with all counts in detector: "
  end subroutine

  subroutine powder(u, info)
    integer, intent(in) :: u
    logical, intent(in) :: info
    integer :: i, f
    write(u,'(a)') rule
    if (info) then
      write(u,'(a,i6,2a)') " ---  Information about the NUMOR: ", 1234, " of instrument ", trim(p_instr)
    else
      write(u,'(a,i6,2a)') " ---  Header Information about the NUMOR: ", 1234, " of instrument ", trim(p_instr)
    end if
    write(u,'(a)') rule
    write(u,'(a)') ""
    if (info) then
      write(u,'(2a)') "         HEADER: ", p_header
      write(u,'(2a)') "          TITLE: ", p_title
      write(u,'(2a)') "      INTRUMENT: ", p_instr
      write(u,'(2a)') "      SCAN_TYPE: ", p_scan_type
      do i = 1, 5
        write(u,'(a,f14.3)') albl(i), p_angles(i)
      end do
      do i = 1, 3
        write(u,'(a,f14.3)') slbl(i), p_scan(i)
      end do
      write(u,'(a,f14.3)') "      MONITOR: ", p_monitor
      write(u,'(a,f14.3)') "    TIME(min): ", p_time
    else
      write(u,'(2a)') "         HEADER: ", trim(p_header)
      write(u,'(2a)') "          TITLE: ", trim(p_title)
      write(u,'(2a)') "      INTRUMENT: ", trim(p_instr)
      write(u,'(2a)') "      SCAN_TYPE: ", trim(p_scan_type)
      do i = 1, 2
        write(u,'(a,f14.3)') slbl(i), p_scan(i)
      end do
      write(u,'(a,f14.3)') "      MONITOR: ", p_monitor
      write(u,'(a,f14.3)') "    TIME(seg): ", p_time
    end if
    call conditions(u, p_cond, info)
    if (.not. info) return
    call sizes(u, 0, 1, 2, 1, 25)
    do f = 1, 2
      write(u,'(10i8)') nint(p_counts(:, f))
    end do
  end subroutine

  subroutine sxtal(u, info)
    integer, intent(in) :: u
    logical, intent(in) :: info
    integer :: i, f
    write(u,'(a)') rule
    write(u,'(a,i6,2a)') " ---  Information about the NUMOR: ", 300001, " of instrument ", trim(s_instr)
    write(u,'(a)') rule
    write(u,'(a)') ""
    if (info) then
      write(u,'(2a)') "         HEADER: ", s_header
      write(u,'(2a)') "          TITLE: ", s_title
      write(u,'(2a)') "      INTRUMENT: ", s_instr
      write(u,'(2a)') "      SCAN_TYPE: ", s_scan_type
      write(u,'(a,f8.3)') "  COUPLING_FACT: ", s_coupling
    else
      write(u,'(2a)') "         HEADER: ", trim(s_header)
      write(u,'(2a)') "          TITLE: ", trim(s_title)
      write(u,'(2a)') "      INTRUMENT: ", trim(s_instr)
      write(u,'(2a)') "      SCAN_TYPE: ", trim(s_scan_type)
    end if
    write(u,'(a,3f8.3)') "      HKL(Min.): ", s_hmin
    write(u,'(a,3f8.3)') "      HKL(Max.): ", s_hmax
    if (info) then
      write(u,'(a,3f8.3)') "      DELTA-hkl: ", s_dh
      do i = 1, 5
        write(u,'(a,f14.3,2a)') albl(i), s_angles(i), " ", angl_units
      end do
    end if
    do i = 1, 3
      if (trim(s_scan_type) == "phi") then
        write(u,'(a,f14.3,a)') slbl(i), s_scan(i), " r.l.u."
      else
        write(u,'(a,f14.3,2a)') slbl(i), s_scan(i), " ", angl_units
      end if
    end do
    if (info) write(u,'(a,f14.3)') "         PRESET: ", s_preset
    call conditions(u, s_cond, .true.)
    write(u,'(a)') "       ORIENTATION MATRIX  UB"
    write(u,'(a)') " --------------------------------------"
    write(u,'(a)') ""
    do i = 1, 3
      write(u,'(2x,3f12.7)') s_ub(i, :)
    end do
    write(u,'(a)') ""
    if (.not. info) return
    call sizes(u, 1, 3, 2, 2, 4)
    do f = 1, 2
      write(u,'(4f12.2,2i8)') s_fv(1, f), s_fv(2, f), s_fv(4, f), s_fv(5, f), nint(s_fv(3, f)), nint(sum(s_counts(:, f)))
    end do
  end subroutine

  subroutine generic(u, instr)
    integer, intent(in) :: u
    character(len=*), intent(in) :: instr
    write(u,'(a)') "#### Numor Information ####"
    write(u,'(a,i6.6)') "Numor: ", 1234
    write(u,'(2a,t50,2a)') "Instrument: ", trim(instr), "Date: ", "27-Dec-26 10:11"
    write(u,'(2a)') "Experimental Name: ", "Smith"
    write(u,'(a)') ""
    write(u,'(a)') "#---- Sample Information ----#"
    write(u,'(3a)') "Name", ": ", "silicon"
    write(u,'(3a)') "Local Contact", ": ", "A. Contact"
    write(u,'(3a)') "Experimentalist", ": ", "B. User"
    write(u,'(3a)') "Proposal Number", ": ", "5-21-1000"
    write(u,'(a)') ""
    if (instr == "D20") then
      write(u,'(a)') "#---- Diffractometer Optics and Reactor Parameters ----#"
      write(u,'(2a,e15.8)') "Wavelength", ": ", 2.41
      write(u,'(a)') ""
      write(u,'(a)') "#---- Monochromator Motor Parameters ----#"
      write(u,'(2a,e15.8)') "Mono theta", ": ", 21.5
      write(u,'(a)') ""
      write(u,'(a)') "#---- Diffractometer Motor Parameters ----#"
      write(u,'(2a,e15.8)') "2theta", ": ", -0.125
      write(u,'(a)') ""
      write(u,'(a)') "#---- Detector and DAS Parameters ----#"
      write(u,'(2a,e15.8)') "Cells", ": ", 1600.0
      write(u,'(a)') ""
      write(u,'(a)') "#---- Data Acquisition Parameters ----#"
      write(u,'(2a,e15.8)') "Monitor", ": ", 250000.0
      write(u,'(a)') ""
      write(u,'(a)') "#---- Sample Status ----#"
      write(u,'(2a,e15.8)') "Temperature", ": ", 293.75
      write(u,'(a)') ""
      write(u,'(a)') "#---- Counts Information ----#"
      write(u,'(2a,i8)') " N. of Counts", ": ", 1600
      write(u,'(a)') ""
    else if (instr == "D1B") then
      write(u,'(a)') "#---- Data Acquisition Flags ----#"
      write(u,'(2a,i6)') "Flag A", ": ", 1
      write(u,'(2a,i6)') "Flag C", ": ", -3
      write(u,'(a)') ""
      write(u,'(a)') "#---- Data Acquisition Parameters ----#"
      write(u,'(2a,e15.4)') "Monitor", ": ", 250000.0
      write(u,'(a)') ""
      write(u,'(a)') "#---- Counts Information ----#"
      write(u,'(2a,e15.4)') "Total", ": ", 123456.0
      write(u,'(2a,e15.4)') "Detector", ": ", 400.0
      write(u,'(2a,e15.4)') "Monitor", ": ", 7.0
      write(u,'(a)') ""
    end if
  end subroutine
end program
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    with built_program(FORTRAN, "listings") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
