"""Round-trip fixtures of the control-file writer with the tests' phase stand-ins
(refinement/tests/data/pcr/rt_single_comm.pcr, rt_multi.pcr, rt_anneal.pcr, rt_sxtal.pcr).

Sources and how each file is derived: every line is written by hand from the control-file
layouts (comment texts as the layouts quote them, values through the layouts' edit
descriptors) by the gfortran program below, so the numeric fields are gfortran's, not the
writer's. The files are in normal form: the reader changes nothing in them that the writer
would then write differently (Chi2 line present, Eps >= 0.001, Wdt >= 3, the live-plot
pattern's Ls2 = 4 with its range line, weights already normalised). The phase blocks are
what the tests' phase stand-ins read and write: a separator, the name, "Nat Jbt Irf Isy",
atom lines "label x y z" and one "scale code" line.
  * rt_single_comm.pcr: single layout (title "COMM"), constant wavelength with negative Ratio
    and muR, WGHT, two points with codes, an excluded region, a tabulated X-ray factor,
    MORE 1, a linear restraint, the range line.
  * rt_multi.pcr: three patterns (constant wavelength with Nba -4, MORE 3 and a coefficient
    factor; time of flight with Res 5, Npr 10, Nba -1 and a region; energy dispersive with
    Nba 1 and WGHT), the .spr name, two phases, two limit lines, Rpa 2 range lines, Iscale.
  * rt_anneal.pcr: simulated annealing (Cry 3): limits with steps, seed, the switch list.
  * rt_sxtal.pcr: single-crystal calculation (Cry 4) of an integrated Uni 10 pattern with
    the UB matrix.

Run with gfortran installed:
    /usr/bin/python3 tools/gen_pcr_writer_fixtures.py
The output is byte-identical when re-run.
"""
import os
import subprocess

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "pcr")

PROGRAM = r"""
program fix
  implicit none
  character(len=512) :: spr
  character(len=20) :: n1, n2
  integer :: u
  spr = 'prof1'
  ! ---------------- single layout, title COMM
  open(newunit=u, file='rt_single_comm.pcr', status='replace')
  write(u,'(a)') 'COMM single-pattern round trip'
  write(u,'(a,g14.4)') '! Current global Chi2 (Bragg contrib.) = ', 12.3456
  write(u,'(4a)') '! Files => DAT-file: ', 'job', '', ',  PCR-file: job'
  write(u,'(a,a)') '!Job Npr Nph Nba Nex Nsc Nor Dum', ' Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut'
  write(u,'(19i4)') 0, 5, 1, 2, 1, -1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1
  write(u,'(a,6f9.4,a)') 'WGHT ', 0.1, 0.0, 0.0, 0.0, 0.0, 0.3333, '  refine'
  write(u,'(a)') '!'
  write(u,'(a,a)') '!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3', ' NLI Prf Ins Rpa Sym Hkl Fou Sho Ana'
  write(u,'(17i4)') 0, 0, 0, 0, 1, 0, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0
  write(u,'(a)') '!'
  write(u,'(a,a,i2)') '! Lambda1  Lambda2    Ratio', &
       '    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#', 1
  write(u,'(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)') 1.54056, 1.54439, -0.5, 40.0, 8.0, 0.91, -0.8, 60.0, 0.0, 0.8
  write(u,'(a)') '!'
  write(u,'(a)') 'VARY Scale'
  write(u,'(a)') 'FIX Biso'
  write(u,'(a)') '!'
  write(u,'(a,a)') '!NCY  Eps  R_at  R_an  R_pr  R_gl', '     Thmin       Step       Thmax    PSD    Sent0'
  write(u,'(i3,1x,5(f5.2,1x),f11.4,f11.6,f11.4,2f8.3)') 15, 0.1, 1.0, 1.0, 1.0, 1.0, 10.0, 0.05, 120.0, 0.0, 0.0
  write(u,'(a)') '!'
  write(u,'(a,i3)') '!2Theta/TOF/E(Kev)   Background  for Pattern#', 1
  write(u,'(2(1x,f14.4),f14.2)') 10.0, 120.5, 21.0
  write(u,'(2(1x,f14.4),f14.2)') 100.0, 98.25, 0.0
  write(u,'(a)') '! '
  write(u,'(a,i3)') '! Excluded regions (LowT  HighT) for Pattern#', 1
  write(u,'(2f12.2)') 60.0, 65.5
  write(u,'(a)') '! '
  write(u,'(a,i3)') '! Additional scattering factors for Pattern#', 1
  write(u,'(a,1x,f10.5,1x,f10.5,i4)') 'Fe3+', 0.1, 3.2, 1
  write(u,'(f8.3,1x,f12.5)') 0.1, 2.5
  write(u,'(f8.3,1x,f12.5)') 0.2, 2.25
  write(u,'(a)') '  -100.0'
  write(u,'(a)') '!'
  write(u,'(i8,a)') 3, '    !Number of refined parameters'
  write(u,'(a)') '!'
  write(u,'(a,a,i2)') '!  Zero    Code    SyCos    Code   SySin', '    Code  Lambda     Code MORE ->Patt#', 1
  write(u,'(3(f9.5,f7.1),f9.6,f8.2,i4)') -0.01234, 11.0, 0.0, 0.0, 0.00321, 31.0, 1.54056, 0.0, 1
  write(u,'(a)') '!'
  write(u,'(a,i3)') '! Microabsorption coefficients for Pattern#', 1
  write(u,'(a)') '!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau'
  write(u,'(3(f8.4,f8.2))') 0.25, 0.0, 0.5, 0.0, 1.0, 0.0
  call phase(u, 'Phase one', 1, 0, 0, 0)
  write(u,'(a,i2,a)') '!  Set of ', 1, ' linear restraints:'
  write(u,'(a)') '!  Identifier, number of coeff., value, sigma / List of coeff & Parameters '
  write(u,'(a,i3,2f16.6,a,f16.6)') 'occsum  ', 2, 1.0, 0.01, '          -> Current calculated value: ', 0.0
  write(u,'(10(f8.4,i3,1x))') 1.0, 2, -1.0, 3
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 1
  write(u,'(2f12.3,i8)') 5.0, 95.5, 1
  close(u)

  ! ---------------- multi layout, three patterns: CW, TOF Res 5 Npr 10, energy
  open(newunit=u, file='rt_multi.pcr', status='replace')
  write(u,'(a)') 'Three patterns: constant wavelength, time of flight, energy'
  write(u,'(a,g14.4)') '! Current global Chi2 (Bragg contrib.) = ', 2.5
  write(u,'(a,a)') 'NPATT      3       1 1 0', ' <- Flags for patterns (1:refined, 0: excluded)'
  write(u,'(a,3f6.3)') 'W_PAT  ', 0.5, 0.5, 0.25
  write(u,'(a)') '!Nph Dum Ias Nre Cry Opt Aut'
  write(u,'(17i4)') 2, 0, 0, 2, 0, 0, 0
  write(u,'(a,a)') '!Job Npr Nba Nex Nsc Nor', ' Iwg Ilo Res Ste Uni Cor Anm Int'
  write(u,'(14i4,a,i2)') 0, 7, -4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
  write(u,'(14i4,a,i2)') -1, 10, -1, 1, 0, 0, 0, 0, 5, 0, 1, 0, 0, 0, '  !-> Patt#:', 2
  write(u,'(14i4,a,i2)') 0, 7, 1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, '  !-> Patt#:', 3
  write(u,'(a)') '!'
  write(u,'(a,6f9.4,a)') 'WGHT ', 0.2, 0.0, 0.0, 0.0, 0.0, 0.3333, '  fixed'
  write(u,'(a)') '!File names of data(patterns) files'
  write(u,'(a)') 'cw.dat'
  write(u,'(a)') 'tof.dat'
  write(u,'(a)') 'ed.xy'
  write(u,'(a)') '!'
  write(u,'(a,i3)') '!  Resolution file for Pattern# ', 2
  write(u,'(a)') 'tof.irf'
  write(u,'(a)') '!Mat Pcr NLI Rpa Sym Sho'
  write(u,'(6i4)') 0, 2, 0, 2, 0, 0
  write(u,'(a)') '!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana'
  write(u,'(11i4,a,i2)') -2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
  write(u,'(a)') '!  File name of the *.spr file containing profile points information'
  write(u,'(a)') spr
  write(u,'(11i4,a,i2)') 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 2
  write(u,'(11i4,a,i2)') 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 3
  write(u,'(a)') '!'
  write(u,'(a,a,i2)') '! Lambda1  Lambda2    Ratio', &
       '    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#', 1
  write(u,'(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)') 1.54056, 1.54056, 0.0, 30.0, 10.0, 0.0, 0.0, 50.0, 0.0, 0.0
  write(u,'(a)') '!'
  write(u,'(a,i3)') '!  Bkpos        Wdt    Iabscor for Pattern#', 2
  write(u,'(f12.3,f8.2,i6)') 5000.0, 7.5, 0
  write(u,'(a)') '!'
  write(u,'(a)') 'VARY Scale'
  write(u,'(a,a,i2)') '! Lambda1  Lambda2    Ratio', &
       '    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#', 3
  write(u,'(2f9.6,f9.5,f9.3,3f8.4,f8.2,1x,f9.4,f8.4)') 1.0, 1.0, 0.0, 20.0, 5.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(a)') '!'
  write(u,'(a)') '!NCY  Eps  R_at  R_an  R_pr  R_gl'
  write(u,'(i3,1x,5(f5.2,1x))') 10, 0.2, 0.8, 0.8, 0.8, 0.8
  write(u,'(a,i2)') '!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:', 1
  write(u,'(f11.4,f11.6,f11.4,2f8.3)') 5.0, 0.02, 150.0, 0.0, 0.0
  write(u,'(a,i2)') '!    TOF-min      <Step>       TOF-max  -> Patt#:', 2
  write(u,'(3f12.4)') 1000.0, 2.5, 20000.0
  write(u,'(a,i2)') '!      Emin      <Step>       Emax    -> Patt#:', 3
  write(u,'(f11.4,f11.6,f11.4)') 5.0, 0.01, 60.0
  write(u,'(a)') '!'
  write(u,'(a,i3)') '! Excluded regions (LowT  HighT) for Pattern#', 2
  write(u,'(2f12.2)') 1000.0, 1500.0
  write(u,'(a)') '! '
  write(u,'(a,i3)') '! Additional scattering factors for Pattern#', 1
  write(u,'(a,1x,f10.5,1x,f10.5,i4)') 'Fe3+', 0.1, 3.2, 1
  write(u,'(8(f12.5,1x),f12.5)') 11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369
  write(u,'(a)') '!'
  write(u,'(i8,a)') 4, '    !Number of refined parameters'
  ! pattern 1: MORE 3, Nba -4
  write(u,'(a)') '!'
  write(u,'(a,a,i2)') '!  Zero    Code    SyCos    Code   SySin', '    Code  Lambda     Code MORE ->Patt#', 1
  write(u,'(3(f9.5,f7.1),f9.6,f8.2,i4)') 0.0125, 11.0, 0.0, 0.0, 0.0, 0.0, 1.54056, 0.0, 3
  write(u,'(a)') '!'
  write(u,'(a,i3)') '! Microabsorption coefficients for Pattern#', 1
  write(u,'(a)') '!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau'
  write(u,'(3(f8.4,f8.2))') 0.25, 0.0, 0.5, 0.0, 1.0, 0.0
  write(u,'(a)') '!'
  write(u,'(a,i3)') '! Number and coefficients of profiles contributing to background of Pattern#', 1
  write(u,'(i4,10f12.4)') 2, 1.5, 0.25
  write(u,'(4x,10f12.4)') 21.0, 0.0
  write(u,'(a)') '! Codes of files containing additional background profiles'
  write(u,'(4x,10a)') '  bk1', '  bk2'
  write(u,'(a)') '!'
  write(u,'(a,i3,a)') '!   Background coefficients/codes  for Pattern#', 1, '  (Fourier cosine series, up to 18 coefficients)'
  write(u,'(6f12.3,/,6f12.2)') 120.5, -1.25, 0.5, 0.0, 0.0, 0.0, 31.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(6f12.3,/,6f12.2)') 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(6f12.3,/,6f12.2)') 0.25, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  ! pattern 2: TOF Res 5 Npr 10 Nba -1
  write(u,'(a)') '!'
  write(u,'(a)') '!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)'
  write(u,'(a,4f14.5)') '!', 0.5, 6200.125, -2.5, 145.0
  write(u,'(a,a,i2)') '!    Zero    Code      Dtt1    Code', '      Dtt2    Code   2ThetaBank  -> Patt#', 2
  write(u,'(3(f10.3,f8.2),f10.3)') 0.5, 41.0, 0.125, 0.0, -0.5, 0.0, 145.0
  write(u,'(a)') '!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code'
  write(u,'(5f14.4,/,5f14.2)') 0.5, 6000.0, -1.0, 0.35, 2.5, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(a,i3,a)') '!   Background coefficients/codes  for Pattern#', 2, '  (Debye-like + Polynomial of 6th degree)'
  write(u,'(6f12.3,/,6f12.2)') 200.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(a,i3)') '!  Additional background coefficients/codes for Pattern#', 2
  write(u,'(6f12.3,/,6f12.2)') 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  write(u,'(6f12.3,/,6f12.2)') 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0
  ! pattern 3: energy Nba 1
  write(u,'(a)') '!'
  write(u,'(a,a,i2)') '!    Zero    Code      StE1    Code', '      StE2    Code    2ThetaBank  -> Patt#', 3
  write(u,'(3(f10.5,f8.2),f10.3)') 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 10.5
  write(u,'(a,i3)') '!   Background Tranf_coefficients/codes for Pattern#', 3
  write(u,'(4f14.5,/,4f14.5)') 1.0, 0.5, 0.25, 0.125, 0.0, 0.0, 0.0, 0.0
  call phase(u, 'Phase one', 1, 0, 0, 0)
  call phase(u, 'Phase two', 0, 2, 2, 0)
  n1 = 'Scale1'
  n2 = 'Zero1'
  write(u,'(a)') '! Limits for selected parameters :'
  write(u,'(i4,3f12.4,i4,2x,a)') 1, 0.0, 10.0, 0.0, 0, n1
  write(u,'(i4,3f12.4,i4,2x,a)') 2, -0.5, 0.5, 0.0, 0, n2
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 1
  write(u,'(2f12.3,i8)') 5.0, 150.0, 2
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 2
  write(u,'(2f12.3,i8)') 1000.0, 20000.0, 2
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 3
  write(u,'(2f12.3,i8)') 5.0, 60.0, 2
  write(u,'(a,i3)') '! Iscale    Idif   --> Pattern#', 1
  write(u,'(2i8)') 5, 1
  close(u)

  ! ---------------- simulated annealing
  open(newunit=u, file='rt_anneal.pcr', status='replace')
  write(u,'(a)') 'Simulated annealing'
  write(u,'(a,g14.4)') '! Current global Chi2 (Bragg contrib.) = ', 150.0
  write(u,'(a,a)') 'NPATT      1       1', ' <- Flags for patterns (1:refined, 0: excluded)'
  write(u,'(a,1f6.3)') 'W_PAT  ', 1.0
  write(u,'(a)') '!Nph Dum Ias Nre Cry Opt Aut'
  write(u,'(17i4)') 1, 0, 0, 2, 3, 0, 0
  write(u,'(a,a)') '!Job Npr Nba Nex Nsc Nor', ' Iwg Ilo Res Ste Uni Cor Anm Int'
  write(u,'(14i4,a,i2)') 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
  write(u,'(a)') '!'
  write(u,'(a)') '!File names of data(patterns) files'
  write(u,'(a)') 'an.dat'
  write(u,'(a)') '!'
  write(u,'(a)') '!Mat Pcr NLI Rpa Sym Sho'
  write(u,'(6i4)') 0, 1, 0, 0, 0, 0
  write(u,'(a)') '!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana'
  write(u,'(11i4,a,i2)') 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
  write(u,'(a)') '!'
  write(u,'(a)') '!NCY  Eps  R_at  R_an  R_pr  R_gl'
  write(u,'(i3,1x,5(f5.2,1x))') 5, 0.1, 1.0, 1.0, 1.0, 1.0
  write(u,'(a,i2)') '!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:', 1
  write(u,'(f11.4,f11.6,f11.4,2f8.3)') 10.0, 0.05, 100.0, 0.0, 0.0
  write(u,'(a)') '!'
  write(u,'(a)') '!'
  write(u,'(i8,a)') 6, '    !Number of refined parameters'
  call phase(u, 'Magnetic phase', 1, 0, 0, -2)
  n1 = 'X_Fe'
  n2 = 'Y_Fe'
  write(u,'(a)') '! Limits for selected parameters (+ steps & BoundCond for SA):'
  write(u,'(i4,3f12.4,i4,2x,a)') 5, -0.5, 0.5, -0.001, 1, n1
  write(u,'(i4,3f12.4,i4,2x,a)') 6, -0.5, 0.5, 0.02, 0, n2
  write(u,'(a)') '! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random'
  write(u,'(3f8.3,3i9,i13)') 1.5, 0.9, -0.5, 100, 20, 1, 12345
  write(u,'(a)') '! NCyclM   Nsolu Num_Ref Nscalef  NAlgor'
  write(u,'(5i8)') 30, 2, 100, 1, 0
  write(u,'(a)') '! ISwap     Var-Real/Imag'
  write(u,'(2i8)') 1, 3
  write(u,'(a)') '! Coefficients for Real/Imag switch'
  write(u,'(12i8)') 4, 7, 9
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 1
  write(u,'(2f12.3,i8)') 10.0, 100.0, 1
  close(u)

  ! ---------------- single-crystal calculation (Uni 10, integrated)
  open(newunit=u, file='rt_sxtal.pcr', status='replace')
  write(u,'(a)') 'Single-crystal calculation'
  write(u,'(a,g14.4)') '! Current global Chi2 (Bragg contrib.) = ', 0.75
  write(u,'(a,a)') 'NPATT      1       1', ' <- Flags for patterns (1:refined, 0: excluded)'
  write(u,'(a,1f6.3)') 'W_PAT  ', 1.0
  write(u,'(a)') '!Nph Dum Ias Nre Cry Opt Aut'
  write(u,'(17i4)') 1, 0, 0, 0, 4, 0, 0
  write(u,'(a,a)') '!Job Npr Nba Nex Nsc Nor', ' Iwg Ilo Res Ste Uni Cor Anm Int'
  write(u,'(14i4,a,i2)') 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 1, '  !-> Patt#:', 1
  write(u,'(a)') '!'
  write(u,'(a)') '!File names of data(patterns) files'
  write(u,'(a)') 'sx.int'
  write(u,'(a)') '!'
  write(u,'(a)') '!Mat Pcr NLI Rpa Sym Sho'
  write(u,'(6i4)') 0, 2, 0, 0, 0, 0
  write(u,'(a)') '!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana'
  write(u,'(11i4,a,i2)') 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, '  !-> Patt#:', 1
  write(u,'(a)') '!'
  write(u,'(a)') '!   Information about Monochromatic multiphasic single crystals'
  write(u,'(a)') '! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)'
  write(u,'(4i10,3f17.5)') 1, 0, 0, 0, 0.05, 0.75, 0.01
  write(u,'(a)') '!   List of Intensity files:'
  write(u,'(a)') '     sx1.int'
  write(u,'(a)') '!NCY  Eps  R_at  R_an  R_pr  R_gl'
  write(u,'(i3,1x,5(f5.2,1x))') 5, 0.1, 1.0, 1.0, 1.0, 1.0
  write(u,'(a)') '!'
  write(u,'(a)') '!'
  write(u,'(i8,a)') 0, '    !Number of refined parameters'
  call phase(u, 'Crystal', 1, 0, 4, 0)
  write(u,'(a)') '! Parameters for Single X-tal calculations'
  write(u,'(a)') '! Lambda   itypd    ipow    Polarp    Polarm  UB_mat'
  write(u,'(f8.4,2i8,2f10.5,i5)') 0.832, 1, 0, 0.95, -0.95, 1
  write(u,'(a)') '! UB_matrix'
  write(u,'(3f12.6)') 0.123456, -0.5, 0.0
  write(u,'(3f12.6)') 0.0, 0.25, 0.0
  write(u,'(3f12.6)') 0.0, 0.0, 0.125
  write(u,'(a,i2)') '!  2Th1/TOF1    2Th2/TOF2  Pattern #', 1
  write(u,'(2f12.3,i8)') 0.0, 0.0, 1
  close(u)
contains
  ! What the tests' phase stand-ins read and write: name, "Nat Jbt Irf Isy", atoms, scale.
  subroutine phase(u, name, nat, jbt, irf, isy)
    integer, intent(in) :: u, nat, jbt, irf, isy
    character(len=*), intent(in) :: name
    integer :: i
    write(u,'(a,79a1)') '!', ('-', i = 1, 79)
    write(u,'(a)') name
    write(u,'(4i4)') nat, jbt, irf, isy
    do i = 1, nat
      write(u,'(a,3f10.5)') 'Fe  ', 0.125, 0.25, 0.5
    end do
    write(u,'(2f10.4)') 1.25, 0.0
  end subroutine
end program
"""


def main():
    with built_program(PROGRAM, "gen") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
