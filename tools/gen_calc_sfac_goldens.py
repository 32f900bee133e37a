#!/usr/bin/python3
"""Goldens of the calculator's structure-factor listing and scattering-factor reports
(pattern_calculator/tests/data/), written by gfortran from a transcription of their layouts:

  calc_sfac_list_refl.tsv       the reflections the listings show (h k l mult s |F| phase A B);
                                one has sin(theta)/lambda 0, whose d-spacing gfortran writes
                                as Infinity, and one the phase 0 of a centric neutron sum
  calc_sfac_list_<word>.txt     the listing of those reflections for the words NUC, Nuc
                                (the X-ray title), ELE and none (no empty lines before the
                                title), and with XRA for an empty list (calc_sfac_list_empty.txt)
  calc_sfac_report_<kind>.txt   the reports of the atoms Sr1 Sr, Ti1 Ti, O1 O, O2 O: X-rays at
                                1.54 A (the copper column of f' and f'') and without a
                                wavelength, electrons, neutrons

The species, their coefficient rows, the anode column and the Fermi lengths are taken here
from the suite's tables (murvlib/tables/murv_scattering_tables_*.cpp): the first atom of each
scattering symbol in atom order, the row of its lower-case symbol, the anode line nearest the
wavelength (the earlier one on a tie). Every real is passed to gfortran as the decimal that
gives its single-precision value.

Run: /usr/bin/python3 tools/gen_calc_sfac_goldens.py   (gfortran, numpy)
"""
import os
import re
import subprocess

import numpy as np

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "murvlib", "tables")
OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data")
ANODES = (2.28988, 1.93631, 1.54059, 0.70932, 0.55942)
ATOMS = [("Sr1", "Sr"), ("Ti1", "Ti"), ("O1", "O"), ("O2", "O")]

# h k l mult s |F| phase A B
REFLECTIONS = [
    (0, 0, 0, 1, 0.0, 152.25, 0.0, 152.25, 0.0),
    (1, 0, 0, 6, 0.128205, 12.3456, 180.0, -12.3456, 0.0),
    (1, 1, 0, 12, 0.181309, 98.7654321, 0.0, 98.7654321, 0.0),
    (1, 1, 1, 8, 0.222058, 45.6789, 33.3333, 38.1623, 25.0999),
    (-2, 3, 1, 48, 0.479560, 0.00123, 359.99, 0.00123, -0.0000002),
    (12, -11, 10, 24, 1.987654, 1234.56789, 271.5, 32.3282, -1234.1446),
]


def f32(x):
    """The decimal of the single-precision value of x, as a Fortran real literal."""
    return "%.9g" % float(np.float32(x))


def table_text(name):
    return open(os.path.join(TABLES, "murv_scattering_tables_%s.cpp" % name)).read()


def xray_rows():
    f = r"(-?[0-9.eE+-]+)f"
    pat = re.compile(r'\{"(.{4})", (\d+), \{%s, %s, %s, %s\}, \{%s, %s, %s, %s\}, %s\}' % ((f,) * 9))
    return {m.group(1): (int(m.group(2)), [m.group(i) for i in range(3, 12)]) for m in pat.finditer(table_text("xray"))}


def anomalous_rows():
    f = r"(-?[0-9.]+)f"
    pat = re.compile(r'\{"(..)", \{%s, %s, %s, %s, %s\}, \{%s, %s, %s, %s, %s\}\}' % ((f,) * 10))
    return {m.group(1): ([m.group(i) for i in range(2, 7)], [m.group(i) for i in range(7, 12)])
            for m in pat.finditer(table_text("anomalous"))}


def element_lengths():
    out = {}
    for line in table_text("elements").splitlines():
        m = re.match(r'\s*\{"(..)", "[^"]*", (\d+), .*\}, (-?[0-9.eE+-]+)f, (-?[0-9.eE+-]+)f, (-?[0-9.eE+-]+)f\},', line)
        if m:
            out[m.group(1)] = m.group(3)
    return out


def anode_column(lam):
    best, col = 1000.0, 0
    for k, w in enumerate(ANODES, start=1):
        if abs(np.float32(lam) - np.float32(w)) < best:
            best, col = abs(np.float32(lam) - np.float32(w)), k
    return col


def species():
    """(chemical symbol, scattering key) of the first atom of each scattering symbol."""
    seen, out = set(), []
    for _, el in ATOMS:
        key = el.lower().ljust(4)
        if key not in seen:
            seen.add(key)
            out.append((el, key))
    return out


def list_program():
    lines = ["  n = %d" % len(REFLECTIONS)]
    for i, (h, k, l, m, s, f, ph, a, b) in enumerate(REFLECTIONS, start=1):
        lines.append("  ih(:,%d) = [%d, %d, %d]; mult(%d) = %d" % (i, h, k, l, i, m))
        lines.append("  s(%d) = %s; f(%d) = %s; ph(%d) = %s; a(%d) = %s; b(%d) = %s" % (
            i, f32(s), i, f32(f), i, f32(ph), i, f32(a), i, f32(b)))
    body = "\n".join(lines)
    return r"""
program sfac_list
  implicit none
  integer :: n, ih(3, 10), mult(10)
  real :: s(10), f(10), ph(10), a(10), b(10)
%s
  call listing("calc_sfac_list_nuc.txt", "NUC", n, .true.)
  call listing("calc_sfac_list_nuc_mixed.txt", "Nuc", n, .true.)
  call listing("calc_sfac_list_ele.txt", "ELE", n, .true.)
  call listing("calc_sfac_list_noword.txt", "   ", n, .false.)
  call listing("calc_sfac_list_empty.txt", "XRA", 0, .true.)
contains
  subroutine listing(name, word, nref, with_word)
    character(len=*), intent(in) :: name, word
    integer, intent(in) :: nref
    logical, intent(in) :: with_word
    character(len=60) :: title
    integer :: i
    real :: dspc
    if (word == "NUC" .or. word == "nuc") then
      title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
    else if (word == "ELE" .or. word == "ele") then
      title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)"
    else
      title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)"
    end if
    open(10, file=name, status="replace")
    if (with_word) then
      write(10, "(/,/,a)") trim(title)
    else
      write(10, "(a)") trim(title)
    end if
    write(10, "(a)") "    " // repeat("=", len_trim(title) - 4)
    write(10, "(/,a,/)") "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          " // &
      "F-Real        F-Imag       |Fc|^2      Num"
    do i = 1, nref
      dspc = 0.5 / s(i)
      write(10, "(3i4,i5,6f14.5,f14.3,i8)") ih(:, i), mult(i), s(i), dspc, f(i), ph(i), a(i), b(i), f(i)**2, i
    end do
    close(10)
  end subroutine listing
end program sfac_list
""" % body


def report_program():
    xray, anom, lengths = xray_rows(), anomalous_rows(), element_lengths()
    sp = species()
    col = anode_column(1.54)
    decl, fill = [], []
    for i, (el, key) in enumerate(sp, start=1):
        z, co = xray[key]
        fp, fpp = anom[el.lower().ljust(2)]
        a1, a2, a3, a4, b1, b2, b3, b4, c = co
        fill.append("  sym(%d) = '%s'; co(:,%d) = [%s]; z(%d) = %d" % (
            i, el.ljust(2), i, ", ".join(f32(v) for v in (a1, b1, a2, b2, a3, b3, a4, b4, c)), i, z))
        fill.append("  fp(%d) = %s; fpp(%d) = %s" % (i, f32(fp[col - 1]), i, f32(fpp[col - 1])))
    neutrons = []
    for _, el in ATOMS:
        if el.upper().ljust(4) not in [n for n, _ in neutrons]:
            neutrons.append((el.upper().ljust(4), lengths[el.upper().ljust(2)]))
    for i, (key, b) in enumerate(neutrons, start=1):
        fill.append("  nkey(%d) = '%s'; nb(%d) = %s" % (i, key, i, f32(b)))
    return r"""
program sfac_reports
  implicit none
  integer, parameter :: ns = %d, nn = %d
  character(len=2) :: sym(ns)
  character(len=4) :: nkey(nn)
  real :: co(9, ns), fp(ns), fpp(ns), nb(nn), zero(ns)
  integer :: z(ns), i
%s
  zero = 0.0
  call xray("calc_sfac_report_xray_lambda.txt", .false., .true., fp, fpp)
  call xray("calc_sfac_report_xray_nolambda.txt", .false., .false., zero, zero)
  call xray("calc_sfac_report_electron.txt", .true., .true., zero, zero)
  open(10, file="calc_sfac_report_neutron.txt", status="replace")
  write(10, "(/,a)") "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS"
  write(10, "(a,/)") "  " // repeat("=", 51)
  write(10, "(a)") "  FERMI LENGTHS "
  write(10, "(a,i3)") "   Number of chemically different species: ", nn
  write(10, "(/,a)") "   Atom     Fermi Length [10^(-12) cm]"
  do i = 1, nn
    write(10, "(5x,a4,f15.6)") nkey(i), nb(i)
  end do
  write(10, "(/,/)")
  close(10)
contains
  subroutine xray(name, electrons, with_lambda, dfp, dfpp)
    character(len=*), intent(in) :: name
    logical, intent(in) :: electrons, with_lambda
    real, intent(in) :: dfp(ns), dfpp(ns)
    open(10, file=name, status="replace")
    if (electrons) then
      write(10, "(/,a)") "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)"
      write(10, "(a,/)") "  " // repeat("=", 78)
      write(10, "(/,a,/)") "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number "
    else
      write(10, "(/,a)") "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS"
      write(10, "(a,/)") "  " // repeat("=", 51)
      if (.not. with_lambda) then
        write(10, "(a)") "  Missed lambda, anomalous dipersion corrections not applied   "
        write(10, "(a)") "  The default wavelength is that of Cu-Kalpha1 spectral line  "
      end if
      write(10, "(/,a,/)") "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp "
    end if
    write(10, "(a,i3)") "   Number of chemically different species: ", ns
    if (electrons) then
      write(10, "(/,a)") "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z"
    else
      write(10, "(/,a)") "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      Dfp     Dfpp"
    end if
    do i = 1, ns
      if (electrons) then
        write(10, "(a,9f9.5,i7)") "     " // sym(i), co(:, i), z(i)
      else
        write(10, "(a,11f9.5)") "     " // sym(i), co(:, i), dfp(i), dfpp(i)
      end if
    end do
    write(10, "(/,/)")
    close(10)
  end subroutine xray
end program sfac_reports
""" % (len(sp), len(neutrons), "\n".join(fill))


def main():
    with open(os.path.join(OUT, "calc_sfac_list_refl.tsv"), "w") as out:
        out.write("# h k l mult s |F| phase A B (single-precision values), written by tools/gen_calc_sfac_goldens.py\n")
        for h, k, l, m, s, f, ph, a, b in REFLECTIONS:
            out.write("%d\t%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\n" % (h, k, l, m, f32(s), f32(f), f32(ph), f32(a), f32(b)))
    for name, source in (("sfac_list", list_program()), ("sfac_reports", report_program())):
        with built_program(source, name, flags=("-ffree-line-length-none",)) as exe:
            subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
