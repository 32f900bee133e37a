#!/usr/bin/python3
"""Writes the golden calculated-profile files of the .prf writer tests.

Each case is a small pattern (points, reflections of one to nine phases, excluded regions,
propagation vectors, shifts) that this script writes twice: as a fixture text the C++ test
loads into the refinement state (NAME.fix), and as the file itself (NAME.prf), written by a
gfortran program that transcribes the three layouts independently in single precision with
Fortran formatted output. Every base pattern is written in the layouts 1, 3 and -3; five
one-phase cases cover the choice of scale and field format.

Run with Debian's /usr/bin/python3 from any directory (needs gfortran):

    /usr/bin/python3 tools/gen_prf_goldens.py

Output: refinement/tests/data/prf/*.fix and *.prf.
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "prf")


def code(phase, wave, h, k, l):
    g = phase if phase <= 8 else phase - 8
    w = g * 2**27 + wave * 2**24 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)
    return w if phase <= 8 else -w


def base(**kw):
    c = dict(uni=0, npr=5, nph=1, title="Fixture pattern", cell=[5.0, 6.0, 7.0, 90.0, 95.5, 90.0],
             spgr="P 1 21/c 1", lam=[1.5406, 1.5444], zero=0.0, sycos=0.0, sysin=0.0, zeroi=0.0,
             dtt1=0.0, dtt2=0.0, cos2t=0, ph=[], excl=[], nvk={}, pts=[], refl=[], bmin=0.0, ymax=None)
    c.update(kw)
    if c["ymax"] is None:
        c["ymax"] = max(max(p[1], p[2] + p[3]) for p in c["pts"])
    return c


def cw_two_phases():
    pts = []
    for i in range(12):
        x = 10.0 + 0.5 * i
        y = 120.0 + 37.25 * ((i * 7) % 5) + (1480.0 if i == 5 else 0.0)
        bk = 100.0 + 1.5 * i
        yc = y - bk - 3.125 * ((i % 3) - 1)
        pts.append((x, y, yc, bk))
    refl = [(code(1, 1, 1, 0, 0), 11.2, 7.9, 0), (code(1, 2, 1, 1, 0), 11.23, 7.9, 0),
            (code(2, 1, 0, 0, 2), 12.7, 6.97, 0), (code(1, 1, -1, 1, 1), 13.9, 6.37, 0),
            (code(2, 1, 1, -2, 3), 14.05, 6.3, 1), (code(1, 1, 2, 0, 0), 15.4, 5.75, 0)]
    return base(title="Two phases, shifted", nph=2, zero=0.0125, sycos=-0.031, sysin=0.0207, cos2t=1,
                ph=[(1, 0.002, 0.01, -0.005), (2, -0.004, 0.0, 0.003)],
                excl=[(10.0, 10.5), (14.5, 15.0)], nvk={2: [(0.5, 0.0, 0.25)]}, pts=pts, refl=refl,
                bmin=100.0)


def tof(npr):
    pts = []
    for i in range(10):
        x = 3000.0 + 120.0 * i
        bk = 40.0 - 0.5 * i
        y = bk + 900.0 * (1.0 if i == 4 else 0.0) + 12.5 * (i % 4)
        yc = y - bk - 0.75 * (i % 3)
        pts.append((x, y, yc, bk))
    refl = [(code(1, 1, 2, 2, 0), 3400.0, 1.5, 0), (code(1, 1, 3, 1, 1), 3610.5, 1.61, 0),
            (code(1, 1, 2, 2, 2), 3905.0, 1.74, 0), (code(1, 1, 4, 0, 0), 4150.25, 1.85, 0)]
    return base(uni=1, npr=npr, title="Time of flight bank", zero=-2.5, zeroi=1.25, dtt1=7450.5, dtt2=-3.1,
                excl=[(3000.0, 3240.0)], pts=pts, refl=refl, bmin=35.5, lam=[0.0, 0.0])


def energy():
    pts = []
    for i in range(8):
        x = 20.0 + 0.75 * i
        bk = 2000.0 + 10.0 * i
        y = bk + 51000.0 * (1.0 if i == 3 else 0.0) + 150.0 * (i % 2)
        yc = y - bk - 20.0 * (i % 3)
        pts.append((x, y, yc, bk))
    refl = [(code(1, 1, 1, 1, 1), 21.5, 3.13, 0), (code(1, 1, 2, 0, 0), 23.9, 2.71, 0)]
    return base(uni=2, npr=0, title="Energy dispersive", zero=0.05, dtt1=6.199, dtt2=0.7,
                pts=pts, refl=refl, bmin=2000.0, lam=[0.0, 0.0])


def nine_phases():
    pts = []
    for i in range(12):
        x = 20.0 + 0.25 * i
        pts.append((x, 50.0 + 3.5 * i, 1.25 * i, 48.0 + 0.25 * i))
    refl = []
    for p in range(1, 10):
        refl.append((code(p, 1, p - 5, 1, -2), 20.1 + 0.3 * p, 4.4 - 0.1 * p, p % 2))
    return base(title="COMMA nine-phase sample" + " " * 10, nph=9, ph=[(9, 0.01, 0.0, 0.0)],
                nvk={1: [(0.0, 0.0, 0.5)], 9: [(0.25, 0.25, 0.0), (0.1, 0.2, 0.3)]},
                pts=pts, refl=refl, bmin=48.0)


def other_uni():
    pts = [(1.0 + 0.1 * i, 10.0 + i, 9.0 + i, 0.5) for i in range(4)]
    return base(uni=3, title="Other variable", pts=pts, refl=[(code(1, 1, 0, 0, 1), 1.15, 2.0, 0)], bmin=0.5)


def scale(ymax):
    pts = [(5.0, ymax * 0.5, ymax * 0.25, ymax * 0.125), (5.1, ymax, ymax * 0.75, ymax * 0.1)]
    return base(title="Scale %g" % ymax, pts=pts, refl=[(code(1, 1, 1, 0, 0), 5.05, 9.0, 0)],
                bmin=ymax * 0.1, ymax=ymax)


def fix_text(c, prf):
    L = ["prf %d" % prf, "uni %d" % c["uni"], "npr %d" % c["npr"], "nph %d" % c["nph"],
         "title %s" % c["title"], "cell " + " ".join(repr(v) for v in c["cell"]), "spgr %s" % c["spgr"],
         "lambda %r %r" % tuple(c["lam"]), "shifts %r %r %r" % (c["zero"], c["sycos"], c["sysin"]),
         "zeroi %r" % c["zeroi"], "dtt %r %r" % (c["dtt1"], c["dtt2"]), "cos2t %d" % c["cos2t"]]
    xs = [p[0] for p in c["pts"]]
    L.append("range %r %r %r" % (xs[0], xs[1] - xs[0], xs[-1]))
    for p in c["ph"]:
        L.append("phshift %d %r %r %r" % p)
    for e in c["excl"]:
        L.append("excl %r %r" % e)
    for p, vs in sorted(c["nvk"].items()):
        for v in vs:
            L.append("kvec %d %r %r %r" % ((p,) + v))
    for p in c["pts"]:
        L.append("point %r %r %r %r" % p)
    for r in c["refl"]:
        L.append("refl %d %r %r %d" % r)
    L.append("call %r %r" % (c["bmin"], c["ymax"]))
    return "\n".join(L) + "\n"


FORTRAN_BODY = r"""
module prfw
  implicit none
contains
  integer function phase_of(c)
    integer, intent(in) :: c
    integer :: q
    q = c / 2**27
    if (q >= 0) then
      phase_of = q
    else
      phase_of = 8 - q
    end if
  end function

  ! v in an F field of w columns with d decimals, or with fewer where it needs the columns;
  ! asterisks only when not even no decimals fit.
  function fitted(v, w, d) result(t)
    real, intent(in) :: v
    integer, intent(in) :: w, d
    character(len=w) :: t
    character(len=20) :: f
    integer :: k
    do k = d, 0, -1
      write(f, '(a,i0,a,i0,a)') '(f', w, '.', k, ')'
      write(t, f) v
      if (t(1:1) /= '*') return
    end do
    write(f, '(a,i0,a,i0,a)') '(f', w, '.', d, ')'
    write(t, f) v
  end function

  subroutine hkl_of(c, h, k, l, kw)
    integer, intent(in) :: c
    integer, intent(out) :: h, k, l, kw
    integer :: m
    m = abs(c)
    h = ibits(m, 16, 8) - 128
    k = ibits(m, 8, 8) - 128
    l = ibits(m, 0, 8) - 128
    kw = ibits(m, 24, 3)
  end subroutine

  subroutine write_prf(fname, prf, uni, npr, nph, title, cell, spgr, lam, zero, sycos, sysin, zeroi, dtt1, dtt2, &
                       cos2t, phz, phc, phs, thmin, step, thmax, nex, exlo, exhi, nref, nvk, vk, npts, x, y, yc, bk, &
                       nrt, irefs, pos, dsp, ihkl, bmin, ymax)
    character(len=*), intent(in) :: fname
    integer, intent(in) :: prf, uni, npr, nph, cos2t, nex, npts, nrt
    character(len=150), intent(in) :: title
    character(len=20), intent(in) :: spgr
    real, intent(in) :: cell(6), lam(2), zero, sycos, sysin, zeroi, dtt1, dtt2, thmin, step, thmax, bmin, ymax
    real, intent(in) :: phz(16), phc(16), phs(16), exlo(30), exhi(30), vk(3, 8, 16)
    integer, intent(in) :: nref(16), nvk(16), irefs(nrt), ihkl(nrt)
    real, intent(in) :: x(npts), y(npts), yc(npts), bk(npts), pos(nrt), dsp(nrt)
    character(len=1) :: tab
    character(len=200) :: cellstr
    character(len=146) :: t
    character(len=60) :: pfmt, cfmt, afmt
    character(len=8) :: cnt
    character(len=7) :: xname
    real :: s, m, diff, sh(3), p
    integer :: i, j, q, h, k, l, kw, tk, ph, e, nk, lay
    logical :: ex

    tab = char(9)
    open(unit=17, file=fname, status='replace', action='write')
    write(cellstr, '(a,3f10.5,3f10.4,a)') '  CELL: ', cell(1:3), cell(4:6), '   SPGR: '//spgr
    if (title(1:4) == 'COMM') then
      t = title(5:150)
    else
      t = title(1:146)
      if (len_trim(title) > 146) stop 'title too long for the fixture'
    end if
    write(17, '(a)') trim(t)//'  '//trim(cellstr)
    if (uni == 0) then
      sh = (/ zero, sycos, sysin /)
    else
      sh = (/ zero + zeroi, dtt1, dtt2 /)
    end if
    nk = sum(nvk(1:nph))

    if (prf == 1) then
      if (ymax < 100.0) then
        afmt = '(8(f7.4,1x))'
      else if (ymax < 1000.0) then
        afmt = '(8(f7.3,1x))'
      else if (ymax < 1.0e4) then
        afmt = '(8(f7.2,1x))'
      else if (ymax < 1.0e5) then
        afmt = '(8(f7.1,1x))'
      else
        afmt = '(8(f7.0,1x))'
      end if
      write(17, '(a,f9.4)') '3111   1.0000', zero
      write(17, '(3a,2i8)') fitted(thmax, 8, 3), fitted(thmin, 8, 3), fitted(step, 8, 5), 8, uni
      ! Time of flight and energy: the zero alone in the places of the 2theta shift terms.
      if (uni /= 0) sh = (/ zero + zeroi, 0.0, 0.0 /)
      write(17, '(i3,i7,5f10.5)') nph, npts, lam, sh
      if (nph <= 8) then
        write(17, '(16i5)') nref(1:nph), nvk(1:nph)
      else
        write(17, '(16i5)') nref(1:8), nvk(1:8)
        write(17, '(16i5)') nref(9:nph), nvk(9:nph)
      end if
      write(17, afmt) y
      write(17, afmt) yc
      write(17, '(8i10)') irefs
      do j = 1, nrt
        write(17, '(a)', advance='no') fitted(pos(j), 8, 3)
        if (mod(j, 10) == 0 .or. j == nrt) write(17, '(a)') ''
      end do
      if (nrt == 0) write(17, '(a)') ''
      write(17, '(i8)') nex
      do e = 1, nex
        write(17, '(2a)') fitted(exlo(e), 8, 2), fitted(exhi(e), 8, 2)
      end do
      if (nk /= 0) then
        do ph = 1, nph
          do j = 1, nvk(ph)
            write(17, '(3f10.5)') vk(:, j, ph)
          end do
        end do
        write(17, '(24i3)') ihkl
      end if
      close(17)
      return
    end if

    s = 1.0
    do while (ymax * s >= 1.0e6)
      s = s / 10.0
    end do
    m = ymax * s
    if (m < 100.0) then
      pfmt = '(f12.4,4(a,f8.4))'
      cfmt = '(f12.4,4(a,f8.4),a,f12.4,a,i8,a,3i3,a,2i3)'
    else if (m < 1000.0) then
      pfmt = '(f12.4,4(a,f8.3))'
      cfmt = '(f12.4,4(a,f8.3),a,f12.4,a,i8,a,3i3,a,2i3)'
    else if (m < 1.0e4) then
      pfmt = '(f12.4,4(a,f8.2))'
      cfmt = '(f12.4,4(a,f8.2),a,f12.4,a,i8,a,3i3,a,2i3)'
    else if (m < 1.0e5) then
      pfmt = '(f12.4,4(a,f8.1))'
      cfmt = '(f12.4,4(a,f8.1),a,f12.4,a,i8,a,3i3,a,2i3)'
    else
      pfmt = '(f12.4,4(a,f8.0))'
      cfmt = '(f12.4,4(a,f8.0),a,f12.4,a,i8,a,3i3,a,2i3)'
    end if
    tk = int(m / 16.0)
    lay = prf
    if (lay == -3 .and. sum(nref) > npts) lay = 3
    cnt = 'i6)'
    if (lay == -3) cnt = 'i5)'

    write(17, '(i3,i7,5f12.5,i5)') nph, npts, lam, sh, uni
    if (nph <= 8) then
      write(17, '(17'//trim(cnt)) nref(1:nph), nvk(1:nph), nex
    else
      write(17, '(16'//trim(cnt)) nref(1:8), nvk(1:8)
      write(17, '(17'//trim(cnt)) nref(9:nph), nvk(9:nph), nex
    end if
    if (nk /= 0) then
      do ph = 1, nph
        do j = 1, nvk(ph)
          write(17, '(3f10.5)') vk(:, j, ph)
        end do
      end do
    end if
    do e = 1, nex
      write(17, '(2f14.5)') exlo(e), exhi(e)
    end do
    if (uni >= 0 .and. uni <= 2) then
      if (uni == 0) xname = ' 2Theta'
      if (uni == 1) xname = ' T.O.F.'
      if (uni == 2) xname = ' Energy'
      if (lay == 3) then
        write(17, '(15a)') xname, tab, 'Yobs', tab, 'Ycal', tab, 'Yobs-Ycal', tab, 'Backg', tab, 'Posr', tab, &
                           '(hkl)', tab, 'K'
      else
        write(17, '(17a)') xname, tab, 'Yobs', tab, 'Ycal', tab, 'Yobs-Ycal', tab, 'Backg', tab, 'Bragg', tab, &
                           'Posr', tab, '(hkl)', tab, 'K'
      end if
    end if
    do i = 1, npts
      ex = .false.
      do e = 1, nex
        if (x(i) >= exlo(e) .and. x(i) <= exhi(e)) ex = .true.
      end do
      diff = s * (y(i) - yc(i))
      if (ex) diff = 0.0
      diff = diff - m / 4.0
      if (lay == -3 .and. i <= min(npts, nrt)) then
        call hkl_of(irefs(i), h, k, l, kw)
        q = phase_of(irefs(i))
        p = refl_pos(i)
        write(17, cfmt) x(i), tab, s * y(i), tab, s * yc(i), tab, diff, tab, s * bk(i) - s * bmin / 4.0, &
                        tab, p, tab, -(q - 1) * tk, tab//'(', h, k, l, ')'//tab, ihkl(i), kw
      else
        write(17, pfmt) x(i), tab, s * y(i), tab, s * yc(i), tab, diff, tab, s * bk(i) - s * bmin / 4.0
      end if
    end do
    if (lay == 3) then
      do j = 1, nrt
        call hkl_of(irefs(j), h, k, l, kw)
        q = phase_of(irefs(j))
        p = refl_pos(j)
        write(17, '(f12.4,9a,i8,a,3i3,a,2i3)') p, tab, '        ', tab, '        ', tab, '        ', tab, &
                                               '        ', tab, -(q - 1) * tk, tab//'(', h, k, l, ')'//tab, ihkl(j), kw
      end do
    end if
    close(17)
  contains
    real function refl_pos(j)
      integer, intent(in) :: j
      real :: r, d, tth, c
      integer :: q
      r = pos(j)
      d = dsp(j)
      q = phase_of(irefs(j))
      if (uni == 1) then
        if (npr == 10) then
          refl_pos = r
        else
          refl_pos = r + zero + zeroi + dtt2 * d * d
        end if
      else if (uni == 2) then
        refl_pos = r + zero + dtt2 / (d * d)
      else
        tth = r / 57.29578
        if (cos2t /= 0) then
          c = cos(tth)
        else
          c = cos(tth / 2.0)
        end if
        refl_pos = r + zero + phz(q) + (sycos + phc(q)) * c + (sysin + phs(q)) * sin(tth)
      end if
    end function
  end subroutine
end module
"""


def f(v):
    return "%.9e" % v


def farr(vals):
    return "(/ " + ", ".join(vals) + " /)"


def case_call(name, c, prf):
    n, nr = len(c["pts"]), len(c["refl"])
    L = ["  block", "    real :: x(%d), y(%d), yc(%d), bk(%d), pos(%d), dsp(%d)" % (n, n, n, n, nr, nr),
         "    integer :: irefs(%d), ihkl(%d)" % (nr, nr),
         "    real :: phz(16), phc(16), phs(16), exlo(30), exhi(30), vk(3, 8, 16)",
         "    integer :: nref(16), nvk(16)", "    character(len=150) :: title",
         "    character(len=20) :: spgr",
         "    phz = 0; phc = 0; phs = 0; exlo = 0; exhi = 0; vk = 0; nref = 0; nvk = 0",
         "    title = '%s'" % c["title"], "    spgr = '%s'" % c["spgr"]]
    for p, z, cc, s in c["ph"]:
        L.append("    phz(%d) = %s; phc(%d) = %s; phs(%d) = %s" % (p, f(z), p, f(cc), p, f(s)))
    for i, (lo, hi) in enumerate(c["excl"], 1):
        L.append("    exlo(%d) = %s; exhi(%d) = %s" % (i, f(lo), i, f(hi)))
    for p, vs in c["nvk"].items():
        L.append("    nvk(%d) = %d" % (p, len(vs)))
        for j, v in enumerate(vs, 1):
            L.append("    vk(:, %d, %d) = %s" % (j, p, farr([f(t) for t in v])))
    for r in c["refl"]:
        q = r[0] // 2**27 if r[0] >= 0 else 8 + (-r[0]) // 2**27
        L.append("    nref(%d) = nref(%d) + 1" % (q, q))
    for i, p in enumerate(c["pts"], 1):
        L.append("    x(%d) = %s; y(%d) = %s; yc(%d) = %s; bk(%d) = %s" % (i, f(p[0]), i, f(p[1]), i, f(p[2]), i, f(p[3])))
    for j, r in enumerate(c["refl"], 1):
        L.append("    irefs(%d) = %d; pos(%d) = %s; dsp(%d) = %s; ihkl(%d) = %d" % (j, r[0], j, f(r[1]), j, f(r[2]), j, r[3]))
    xs = [p[0] for p in c["pts"]]
    args = ["'%s'" % os.path.join(OUT, name + ".prf"), str(prf), str(c["uni"]), str(c["npr"]), str(c["nph"]), "title",
            farr([f(v) for v in c["cell"]]), "spgr", farr([f(v) for v in c["lam"]]), f(c["zero"]), f(c["sycos"]),
            f(c["sysin"]), f(c["zeroi"]), f(c["dtt1"]), f(c["dtt2"]), str(c["cos2t"]), "phz", "phc", "phs",
            f(xs[0]), f(xs[1] - xs[0]), f(xs[-1]), str(len(c["excl"])), "exlo", "exhi", "nref", "nvk", "vk",
            str(n), "x", "y", "yc", "bk", str(nr), "irefs", "pos", "dsp", "ihkl", f(c["bmin"]), f(c["ymax"])]
    L.append("    call write_prf(" + ", &\n      ".join(args) + ")")
    L.append("  end block")
    return "\n".join(L)


def main():
    os.makedirs(OUT, exist_ok=True)
    cases = []
    for name, c in [("cw2", cw_two_phases()), ("tof10", tof(10)), ("tof9", tof(9)), ("energy", energy()),
                    ("nine", nine_phases()), ("uni3", other_uni())]:
        for prf, tag in [(1, "b"), (3, "c"), (-3, "m")]:
            cases.append(("%s_%s" % (name, tag), c, prf))
    for tag, ymax in [("a", 99.99), ("b", 100.0), ("c", 5.0e4), ("d", 2.5e6), ("e", 5.0e7)]:
        cases.append(("scale_" + tag, scale(ymax), 3))
    # The block layout is not scaled: values of 10^6 and more print as asterisks.
    cases.append(("scale_d_b", scale(2.5e6), 1))
    # More reflections than points: the -3 layout falls back to 3.
    many = cw_two_phases()
    many["pts"] = many["pts"][:5]
    many["ymax"] = max(max(p[1], p[2] + p[3]) for p in many["pts"])
    cases.append(("switch_m", many, -3))
    # One reflection fewer than points: one plain point line after the combined ones.
    one = cw_two_phases()
    one["pts"] = one["pts"][:7]
    one["ymax"] = max(max(p[1], p[2] + p[3]) for p in one["pts"])
    cases.append(("minus1_m", one, -3))
    for name, c, prf in cases:
        with open(os.path.join(OUT, name + ".fix"), "w") as fh:
            fh.write(fix_text(c, prf))
    src = FORTRAN_BODY + "\nprogram gen\n  use prfw\n  implicit none\n" + "\n".join(
        case_call(n, c, p) for n, c, p in cases) + "\nend program\n"
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "gen.f90"), "w") as fh:
            fh.write(src)
        exe = os.path.join(tmp, "gen")
        subprocess.run(["gfortran", "-O0", "-ffree-line-length-none", "-o", exe, os.path.join(tmp, "gen.f90")],
                       check=True)
        subprocess.run([exe], check=True, cwd=tmp)


if __name__ == "__main__":
    main()
