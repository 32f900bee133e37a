#!/usr/bin/python3
"""Writes the reference records of the reliability-factor listing: a gfortran program writes,
with the edit descriptors of the listing (main listing, summary and R-factor file), the records
of two point sets (all non-excluded points, points with Bragg contributions) for fixed values
chosen to take the G descriptors through both their fixed and their exponent forms.

Run with Debian's /usr/bin/python3 from any directory (gfortran installed):

    /usr/bin/python3 tools/gen_reliability_listing.py

Output: refinement/tests/data/cycle_reliability_listing.txt: the listing's records, a line
"==== summary", the summary's records, a line "==== rpa" and the R-factor file's records. The
test sets the same values (the VALUES table below) and compares the three files byte for byte.
"""
import os
import subprocess

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "cycle_reliability_listing.txt")

# n, ydif, yobs, ycal, ynet, res, wyobs2, wynet2, dev, dev_star, dw, rp, rwp, rp_b, rwp_b, dof,
# rexp, chi2, rexp_b, chi2_b, q_d, n_sigma: the two sets, in the test's order.
VALUES = [
    [2830, 41234.5, 912345.0, 905000.25, 700123.0, 5432.1, 1.25e7, 3.5e5, 1.5e5, 3.21, 1.2345, 4.52, 0.0456,
     12.345, 9.87, 2795, 8.9, 1234.5, 0.0891, 0.75, 1.9876, 12.5],
    [1900, 30000.0, 800000.0, 790000.0, 600000.0, 4000.0, 9.0e6, 2.0e5, 99.5, 0.052, 1.5, 3.75, 5.5, 15.0,
     10.25, 1865, 7.125, 0.5959, 9.5, 1.1, 1.95, -3.25],
]
CONDITION = 2.5e8
PATTERN, CYCLE, NCY = 2, 3, 10

FORTRAN = r"""
program reliability_listing
  implicit none
  real :: v(22,2), gof
  integer :: k, n, dof
  character(len=80) :: heading(2)
  character(len=5) :: rec(3,2)
  real, parameter :: cond = %(cond)s
  integer, parameter :: p = %(p)d, icyc = %(cyc)d, ncy = %(ncy)d
  v(:,1) = [%(v1)s]
  v(:,2) = [%(v2)s]
  heading(1) = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:"
  heading(2) = " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:"
  rec(:,1) = ["RFAR ", "RFAC ", "DEVA "]
  rec(:,2) = ["RFBR ", "RFBC ", "DEVB "]
  open(7, file="listing.txt", status="replace")
  open(8, file="summary.txt", status="replace")
  open(2, file="rpa.txt", status="replace")
  do k = 1, 2
    n = nint(v(1,k)); dof = nint(v(16,k))
    gof = sqrt(v(6,k) / real(n))
    write(7, "(/,a,i3,/)") trim(heading(k)), p
    write(7, "(a,2g10.3,a,g10.3,a,f8.4,a,i3)") " => R-Factors: ", v(12,k), v(13,k), " Chi2:", v(18,k), &
        " DW-Stat.:", v(11,k), "   Patt#:", p
    write(7, "(a,g10.3,26x,f8.4)") " => Expected :          ", v(17,k), v(21,k)
    write(7, "(a,g10.3,a,g11.4)") " => Deviance :", v(9,k), "     Dev*: ", v(10,k)
    write(7, "(a,g9.2,a)") " => GoF-index:", gof, "     Sqrt(Residual/N)"
    if (k == 1) then
      write(8, "(/,a,i3,/,/,2(a,i3))") trim(heading(k)), p, "  => Cycle:", icyc, " => MaxCycle:", ncy
    else
      write(8, "(/,a,i3,/)") trim(heading(k)), p
    end if
    write(7, "(a,i5)") " => N-P+C: ", dof
    write(8, "(a,i5)") " => N-P+C: ", dof
    write(7, "(/,a,/,1x,6g14.4,/)") &
        " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition", &
        v(2,k), v(3,k), v(4,k), v(7,k), v(6,k), cond
    write(7, "(a,3g10.3,g11.4)") " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", v(14,k), v(15,k), v(19,k), v(20,k)
    write(7, "(a)") " => (Values obtained using Ynet, but true sigma(y))"
    write(7, "(a,2g14.4)") " =>  SumYnet, Sum(w Ynet**2): ", v(5,k), v(8,k)
    write(8, "(a,i3)") " =>  R-factors (not corrected for background) for Pattern:", p
    write(8, "(a,g10.3,a,g10.3,a,f8.2,a,g10.3,2x,a,a)") " => Rp:", v(12,k), " Rwp:", v(13,k), " Rexp:", v(17,k), &
        " Chi2:", v(18,k), "L.S.", " refinement"
    write(8, "(a,i3)") " => Conventional Rietveld R-factors for Pattern:", p
    write(8, "(a,g10.3,a,g10.3,a,f8.2,a,g10.3)") " => Rp:", v(14,k), " Rwp:", v(15,k), " Rexp:", v(19,k), &
        " Chi2:", v(20,k)
    write(8, "(a,g10.3,a,g11.4)") " => Deviance: ", v(9,k), "     Dev*  : ", v(10,k)
    write(8, "(a,f9.4,a,f10.4)") " => DW-Stat.: ", v(11,k), "     DW-exp: ", v(21,k)
    write(2, "(a,4g11.4)") rec(1,k), v(12,k), v(13,k), v(17,k), v(18,k)
    write(2, "(a,4g11.4,i8)") rec(2,k), v(14,k), v(15,k), v(19,k), v(20,k), dof
    write(2, "(a,4g11.4)") rec(3,k), v(9,k), v(10,k), v(11,k), v(21,k)
    if (k == 1) then
      write(7, "(a,f8.3)") " => N-sigma of the GoF: ", v(22,k)
      write(8, "(a,f8.3)") " => N-sigma of the GoF: ", v(22,k)
    else
      write(7, "(a,f12.3)") " => N-sigma of the GoF: ", v(22,k)
      write(8, "(a,f12.3)") " => N-sigma of the GoF: ", v(22,k)
    end if
  end do
end program reliability_listing
"""


def real_list(vals):
    # Four values to a line, continued with "&" (free-form lines end at 132 columns).
    items = ["%.9e" % float(x) for x in vals]
    rows = [", ".join(items[i : i + 4]) for i in range(0, len(items), 4)]
    return (", &\n      ").join(rows)


def main():
    src = FORTRAN % {
        "cond": "%.9e" % CONDITION,
        "p": PATTERN,
        "cyc": CYCLE,
        "ncy": NCY,
        "v1": real_list(VALUES[0]),
        "v2": real_list(VALUES[1]),
    }
    with built_program(src, "reliability_listing", ["-O0"]) as exe:
        work = os.path.dirname(exe)
        subprocess.run([exe], check=True, cwd=work)
        parts = []
        for name in ("listing.txt", "summary.txt", "rpa.txt"):
            with open(os.path.join(work, name)) as f:
                parts.append(f.read())
    with open(OUT, "w") as f:
        f.write(parts[0] + "==== summary\n" + parts[1] + "==== rpa\n" + parts[2])


if __name__ == "__main__":
    main()
