#!/usr/bin/python3
"""Writes the golden profile blocks of the main listing: the table of four points a line
(pages of 240 points, read column by column, and the remainder) and the character plot.

Each case is a pattern written as a fixture text (NAME.fix: Uni, the scales, one line per
point with x, Yobs, Ycalc and the variance) and as the listing block (NAME.lst) written by a
gfortran program with the same formats, in single precision.

Run with Debian's /usr/bin/python3 from any directory (needs gfortran):

    /usr/bin/python3 tools/gen_prf_listing_goldens.py

Output: refinement/tests/data/prf/listing_*.fix and listing_*.lst.
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "prf")

FORTRAN = r"""
module lst
  implicit none
contains
  subroutine columns(u, uni, n, x, y, yc, v)
    integer, intent(in) :: u, uni, n
    real, intent(in) :: x(n), y(n), yc(n), v(n)
    integer :: pages, rem, g, r, k, m, q, p0, ng
    character(len=32) :: h
    character(len=4) :: xf
    h = '2THETA   YOBS    YCALC VARIANCE '
    xf = 'f7.3'
    if (uni == 1) then
      h = 'T.O.F.   YOBS    YCALC VARIANCE '
      xf = 'f7.0'
    else if (uni == 2) then
      h = 'Energy   YOBS    YCALC VARIANCE '
      xf = 'f7.0'
    end if
    pages = n / 240
    rem = mod(n, 240)
    write(u, "(1('1 ',4('"//h//"'),/,60(4(' ',"//xf//",3F8.0),/)))") &
      (((x(g*240+r+60*k), y(g*240+r+60*k), yc(g*240+r+60*k), v(g*240+r+60*k), k = 0, 3), r = 1, 60), g = 0, pages - 1)
    if (rem == 0) return
    write(u, "(/,'1 ',4('"//h//"'))")
    m = rem / 60
    q = mod(rem, 60)
    p0 = 240 * pages
    do r = 1, 60
      ng = m
      if (r <= q) ng = m + 1
      write(u, "(4(1X,"//xf//",3F8.0))") (x(p0+r+60*k), y(p0+r+60*k), yc(p0+r+60*k), v(p0+r+60*k), k = 0, ng - 1)
    end do
  end subroutine

  subroutine plot(u, title, n, x, y, yc, a0, b0)
    integer, intent(in) :: u, n, a0, b0
    character(len=150), intent(in) :: title
    real, intent(in) :: x(n), y(n), yc(n)
    character(len=1) :: line(120)
    integer :: a, b, i, k, p, c, d
    a = a0
    b = b0
    if (a == 0) a = 50
    if (b == 0) b = 50
    write(u, "('1',30X,A,/,/,1X,12I10)") title, (10 * k * a, k = 1, 12)
    write(u, "(' ',12I10)") (10 * k * b, k = -5, 6)
    do i = 1, n
      line = ' '
      line(1) = '.'
      line(61) = '.'
      line(120) = '.'
      p = min(max(int(y(i)) / a + 2, 2), 120)
      line(p - 1) = '0'
      line(p) = '+'
      if (p <= 119) line(p + 1) = '0'
      c = min(max(int(yc(i)) / a + 2, 2), 120)
      line(c) = '-'
      d = min(max(int(y(i) - yc(i)) / b + 61, 2), 120)
      line(d) = '*'
      if (mod(i - 1, 10) == 0) then
        write(u, "(1X,113A1,F6.2,A1)") line(1:113), x(i), line(120)
      else
        write(u, "(1X,120A1)") line
      end if
    end do
  end subroutine
end module
"""


def table_case(n, uni, x0, dx):
    pts = []
    for i in range(1, n + 1):
        y = 100.0 + (i * 37) % 211 + 0.375 * i
        yc = y - 4.0 + (i % 9) * 0.875
        pts.append((x0 + dx * (i - 1), y, yc, y * 1.25))
    return dict(uni=uni, pts=pts, sy=100, sd=100)


def plot_case():
    ys = [0.0, 6000.0, 55.5, -20.0, 300.0, 2999.0, 125.0, 1.0e9, -4.0e9, 74.9, 3050.0, 16.0, 480.0, 49.0,
          0.0, 5950.0, 250.0, 100.0, 60.0, 333.3, 1000.0, 7.0, 2450.0]
    ycs = [0.0, 5000.0, 55.5, 10.0, 280.0, 3100.0, 25.0, 0.0, 0.0, 75.1, 3049.0, 40.0, 700.0, 49.0,
           -300.0, 5950.0, 2500.0, 99.0, 61.0, 333.3, 400.0, 7.5, 2449.0]
    pts = [(5.0 + 0.05 * i, y, yc, 1.0) for i, (y, yc) in enumerate(zip(ys, ycs))]
    return dict(uni=0, pts=pts, sy=0, sd=0)


def main():
    cases = [("listing_500", table_case(500, 0, 10.0, 0.02), "columns"),
             ("listing_360", table_case(360, 1, 2000.0, 3.5), "columns"),
             ("listing_100", table_case(100, 2, 15.0, 0.125), "columns"),
             ("listing_plot", plot_case(), "plot"),
             ("listing_plot_scaled", dict(table_case(31, 0, 20.0, 0.1), sy=25, sd=3), "plot")]
    title = "Listing blocks test"
    body = ["program gen", "  use lst", "  implicit none", "  character(len=150) :: title",
            "  title = '%s'" % title]
    for name, c, kind in cases:
        with open(os.path.join(OUT, name + ".fix"), "w") as fh:
            fh.write("uni %d\nscales %d %d\ntitle %s\n" % (c["uni"], c["sy"], c["sd"], title))
            for p in c["pts"]:
                fh.write("point %r %r %r %r\n" % p)
        n = len(c["pts"])
        body.append("  block")
        body.append("    real :: x(%d), y(%d), yc(%d), v(%d)" % (n, n, n, n))
        for i, p in enumerate(c["pts"], 1):
            body.append("    x(%d) = %.9e; y(%d) = %.9e; yc(%d) = %.9e; v(%d) = %.9e" % (i, p[0], i, p[1], i, p[2], i, p[3]))
        body.append("    open(unit=7, file='%s', status='replace', action='write')" % os.path.join(OUT, name + ".lst"))
        if kind == "columns":
            body.append("    call columns(7, %d, %d, x, y, yc, v)" % (c["uni"], n))
        else:
            body.append("    call plot(7, title, %d, x, y, yc, %d, %d)" % (n, c["sy"], c["sd"]))
        body.append("    close(7)")
        body.append("  end block")
    body.append("end program")
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "gen.f90")
        with open(src, "w") as fh:
            fh.write(FORTRAN + "\n".join(body) + "\n")
        exe = os.path.join(tmp, "gen")
        subprocess.run(["gfortran", "-O0", "-ffree-line-length-none", "-o", exe, src], check=True)
        subprocess.run([exe], check=True, cwd=tmp)


if __name__ == "__main__":
    main()
