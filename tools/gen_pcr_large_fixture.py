"""The largest control file of the engine's tests and benchmarks
(refinement/tests/data/pcr/rt_large.pcr): 16 phases holding 830 atoms in all, the most a
run takes, read from two constant-wavelength patterns (neutron and X-ray).

How it is derived: the frame (title, job and file lines, wavelengths, cycles and ranges,
zero-shift and background lines of both patterns) and one phase template are written by
hand from the control-file layouts, each field through its edit descriptor, by the gfortran
program below, so the numbers are gfortran's. The template is a nuclear phase (Jbt 0,
symmetry from the space-group symbol) contributing to both patterns with the
pseudo-Voigt profile (Npr 7): header, contributions and per-pattern phase lines,
space-group line, atom lines, and per pattern the scale, width, cell and asymmetry lines.
The 16 phases differ by name, space group and cell, scale and widths; phases 1 to 14 hold
52 atoms and phases 15 and 16 hold 51. Atom values are fixed integer sequences (no random
numbers) scaled to the written decimals; every fifth atom carries anisotropic betas
(N_t 2) and every tenth a "#" comment. The file is in normal form (Chi2 line present, the
live-plot pattern's Ls2 = 4 with its range line, weights normalised), so reading and
writing it gives it back byte for byte.

Run with gfortran installed:
    /usr/bin/python3 tools/gen_pcr_large_fixture.py
The output is byte-identical when re-run.
"""
import os
import subprocess

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "pcr")

PROGRAM = r"""
program large
  implicit none
  integer, parameter :: nph = 16
  character(len=20) :: groups(nph)
  real :: cells(6, nph)
  character(len=4) :: types(8)
  integer :: u, p, i, q, nat, first
  groups = [character(len=20) :: 'P 1', 'P -1', 'P 21/c', 'C 2/c', 'P n m a', 'P b c a', &
       'F d d d', 'I 4/m m m', 'P 42/n m c', 'I 41/a m d', 'R -3 c', 'R -3 m', &
       'P 63/m m c', 'P -3 m 1', 'F m -3 m', 'I a -3 d']
  cells = reshape([ &
       5.1, 6.2, 7.3, 81.0, 82.0, 83.0,   5.2, 6.3, 7.4, 84.0, 85.0, 86.0, &
       5.3, 6.4, 7.5, 90.0, 101.5, 90.0,  9.7, 8.9, 5.3, 90.0, 105.6, 90.0, &
       5.5, 7.8, 5.6, 90.0, 90.0, 90.0,   8.1, 9.2, 10.3, 90.0, 90.0, 90.0, &
       8.5, 10.5, 12.5, 90.0, 90.0, 90.0, 4.1, 4.1, 9.8, 90.0, 90.0, 90.0, &
       6.5, 6.5, 4.7, 90.0, 90.0, 90.0,   3.8, 3.8, 9.5, 90.0, 90.0, 90.0, &
       4.95, 4.95, 13.75, 90.0, 90.0, 120.0, 5.05, 5.05, 17.25, 90.0, 90.0, 120.0, &
       3.25, 3.25, 5.2, 90.0, 90.0, 120.0, 4.25, 4.25, 6.5, 90.0, 90.0, 120.0, &
       5.4, 5.4, 5.4, 90.0, 90.0, 90.0,   12.5, 12.5, 12.5, 90.0, 90.0, 90.0], [6, nph])
  types = ['FE  ', 'O   ', 'SI  ', 'AL  ', 'MG  ', 'CA  ', 'NA  ', 'K   ']

  open(newunit=u, file='rt_large.pcr', status='replace')
  call frame(u)
  first = 0
  do p = 1, nph
    nat = 52
    if (p > 14) nat = 51
    call phase(u, p, nat, first)
    first = first + nat
  end do
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 1
  write(u,'(2f12.3,i8)') 10.0, 150.0, 1
  close(u)
contains
  subroutine frame(u)
    integer, intent(in) :: u
    write(u,'(a)') 'Sixteen phases, 830 atoms, two constant-wavelength patterns'
    write(u,'(a,g14.4)') '! Current global Chi2 (Bragg contrib.) = ', 3.75
    write(u,'(a,a)') 'NPATT      2       1 1', ' <- Flags for patterns (1:refined, 0: excluded)'
    write(u,'(a,2f6.3)') 'W_PAT  ', 0.5, 0.5
    write(u,'(a)') '!Nph Dum Ias Nre Cry Opt Aut'
    write(u,'(17i4)') nph, 0, 0, 0, 0, 0, 0
    write(u,'(a,a)') '!Job Npr Nba Nex Nsc Nor', ' Iwg Ilo Res Ste Uni Cor Anm Int'
    write(u,'(14i4,a,i2)') 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
    write(u,'(14i4,a,i2)') 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 2
    write(u,'(a)') '!'
    write(u,'(a)') '!File names of data(patterns) files'
    write(u,'(a)') 'cw.dat'
    write(u,'(a)') 'xr.dat'
    write(u,'(a)') '!'
    write(u,'(a)') '!Mat Pcr NLI Rpa Sym Sho'
    write(u,'(6i4)') 0, 2, 0, 0, 0, 0
    write(u,'(a)') '!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana'
    write(u,'(11i4,a,i2)') 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
    write(u,'(11i4,a,i2)') 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 2
    write(u,'(a)') '!'
    write(u,'(a,a,i2)') '! Lambda1  Lambda2    Ratio', &
         '    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#', 1
    write(u,'(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)') 1.594, 1.594, 0.0, 70.0, 12.0, 0.0, 0.0, 30.0, 0.0, 0.0
    write(u,'(a)') '!'
    write(u,'(a,a,i2)') '! Lambda1  Lambda2    Ratio', &
         '    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#', 2
    write(u,'(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)') 1.54056, 1.54439, 0.5, 40.0, 8.0, 0.91, 0.0, 40.0, 0.0, 0.0
    write(u,'(a)') '!'
    write(u,'(a)') '!NCY  Eps  R_at  R_an  R_pr  R_gl'
    write(u,'(i3,1x,5(f5.2,1x))') 20, 0.1, 1.0, 1.0, 1.0, 1.0
    write(u,'(a,i2)') '!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:', 1
    write(u,'(f11.4,f11.6,f11.4,2f8.3)') 10.0, 0.05, 150.0, 0.0, 0.0
    write(u,'(a,i2)') '!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:', 2
    write(u,'(f11.4,f11.6,f11.4,2f8.3)') 5.0, 0.02, 120.0, 0.0, 0.0
    write(u,'(a)') '!'
    write(u,'(a)') '!'
    write(u,'(i8,a)') 8 + 17 * nph, '    !Number of refined parameters'
    write(u,'(a)') '!'
    write(u,'(a,a,i2)') '!  Zero    Code    SyCos    Code   SySin', '    Code  Lambda     Code MORE ->Patt#', 1
    write(u,'(3(f9.5,f7.1),f9.6,f8.2,i4)') 0.0125, 11.0, 0.0, 0.0, 0.0, 0.0, 1.594, 0.0, 0
    write(u,'(a,i3,a)') '!   Background coefficients/codes  for Pattern#', 1, '  (Polynomial of 6th degree)'
    write(u,'(6f12.3,/,6f12.2)') 250.5, -12.25, 3.5, 0.0, 0.0, 0.0, 21.0, 31.0, 41.0, 0.0, 0.0, 0.0
    write(u,'(a)') '!'
    write(u,'(a,a,i2)') '!  Zero    Code    SyCos    Code   SySin', '    Code  Lambda     Code MORE ->Patt#', 2
    write(u,'(3(f9.5,f7.1),f9.6,f8.2,i4)') -0.0321, 51.0, 0.0, 0.0, 0.0012, 61.0, 1.54056, 0.0, 0
    write(u,'(a,i3,a)') '!   Background coefficients/codes  for Pattern#', 2, '  (Polynomial of 6th degree)'
    write(u,'(6f12.3,/,6f12.2)') 80.125, 1.5, -0.75, 0.0, 0.0, 0.0, 71.0, 81.0, 0.0, 0.0, 0.0, 0.0
  end subroutine

  ! One nuclear phase of nat atoms, the atoms numbered from first + 1 over the whole file.
  subroutine phase(u, p, nat, first)
    integer, intent(in) :: u, p, nat, first
    integer :: i, k, m, q, nt, base
    real :: x, y, z, b, occ
    character(len=6) :: label
    character(len=16) :: comment
    base = 8 + 17 * (p - 1)
    write(u,'(a,79a1)') '!', ('-', i = 1, 79)
    do q = 1, 2
      write(u,'(a,i3,a,i3,a,f8.2)') '!  Data for PHASE number: ', p, '  ==> Current R_Bragg for Pattern#', q, ': ', 0.0
    end do
    write(u,'(a,79a1)') '!', ('-', i = 1, 79)
    write(u,'(a,i2,2a)') 'Phase ', p, ' in ', trim(groups(p))
    write(u,'(a)') '!'
    write(u,'(a)') '!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More'
    write(u,'(7i4,f16.4,2i4)') nat, 0, 0, 0, 0, 0, 0, 100.0 * p + 0.25, 0, 0
    write(u,'(a,i3,a)') '!Contributions (0/1) of this phase to the', 2, ' patterns'
    write(u,'(50i2)') 1, 1
    do q = 1, 2
      write(u,'(a,i3)') '!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#', q
      write(u,'(2i4,i5,2i7)') 0, 7, 2 - q, 0, 0  ! Jtyp: the pattern's Job
      write(u,'(a,i3)') '! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#', q
      write(u,'(7f7.3)') 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0
    end do
    write(u,'(a)') '!'
    write(u,'(a20,a)') groups(p), '     <--Space group symbol'
    write(u,'(2a)') '!Atom   Typ       X        Y        Z     Biso', '       Occ     In Fin N_t Spc /Codes'
    do i = 1, nat
      k = first + i
      m = mod(7919 * k, 100000)
      x = real(m) / 100000.0
      y = real(mod(m * 13 + 4567, 100000)) / 100000.0
      z = real(mod(m * 29 + 8901, 100000)) / 100000.0
      b = real(mod(k * 37, 2000) + 100) / 1000.0
      occ = 1.0
      if (mod(i, 4) == 0) occ = real(mod(k * 11, 900) + 100) / 1000.0
      nt = 0
      if (mod(i, 5) == 0) nt = 2
      write(label, '(a1,i0)') types(mod(k, 8) + 1)(1:1), i
      comment = ''
      if (mod(i, 10) == 0) write(comment, '(a,i0)') '# site ', k
      write(u,'(a6,1x,a4,2x,4f9.5,f10.5,3i4,i5,2x,a)') label, types(mod(k, 8) + 1), x, y, z, b, occ, &
           0, 0, nt, 0, trim(comment)
      if (i <= 4) then
        write(u,'(13x,4f9.2,f10.2)') 10.0 * (base + 3 * i - 2) + 1.0, 10.0 * (base + 3 * i - 1) + 1.0, &
             10.0 * (base + 3 * i) + 1.0, 10.0 * (base + 13) + 0.5, 0.0
      else
        write(u,'(13x,4f9.2,f10.2)') 0.0, 0.0, 0.0, 10.0 * (base + 13) + 0.5, 0.0
      end if
      if (nt == 2) then
        write(u,'(4x,5f9.5,f10.5)') 0.004 + 0.0001 * p, 0.005, 0.006, 0.0001 * mod(k, 7), -0.0002, 0.0
        write(u,'(4x,5f9.2,f10.2)') 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
      end if
    end do
    do q = 1, 2
      write(u,'(a,i3)') '!-------> Profile Parameters for Pattern #', q
      write(u,'(2a)') '!  Scale        Shape1      Bov      Str1', '      Str2      Str3   Strain-Model'
      write(u,'(g12.5,5f10.5,i8,/,f12.5,5f10.3)') 0.0125 * p + 0.001 * q, 0.0, 0.0, 0.0, 0.0, 0.0, 0, &
           10.0 * (base + 13 + q) + 1.0, 0.0, 0.0, 0.0, 0.0, 0.0
      write(u,'(2a)') '!       U         V          W           X   ', '       Y        GauSiz   LorSiz Size-Model'
      write(u,'(7f11.6,i5,/,7f11.3)') 0.02 * q + 0.001 * p, -0.015, 0.012, 0.0, 0.0125, 0.0, 0.0, 0, &
           0.0, 0.0, 10.0 * (base + 15 + q) + 1.0, 0.0, 0.0, 0.0, 0.0
      write(u,'(2a)') '!     a          b         c        alpha', '      beta       gamma      #Cell Info'
      write(u,'(6f11.6,3x,a,i0,/,6f11.5)') cells(:, p), '# phase ', p, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
      write(u,'(a)') '!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L'
      write(u,'(8f9.5,/,8f9.2)') 0.0, 0.0, 0.05 * q, 0.01, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
    end do
  end subroutine
end program
"""


def main():
    with built_program(PROGRAM, "gen") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
