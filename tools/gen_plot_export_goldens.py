#!/usr/bin/python3
"""Writes the golden files of the plot-program export tests (.agr, .calc, IGOR text, .pl1/.pl2).

Each case is a small pattern (points, reflections of up to three phases, excluded regions,
shifts, output range) that this script writes twice: as a fixture text the C++ test loads
into the refinement state (NAME.fix), and as the files themselves, written by a gfortran
program that transcribes the layouts independently in single precision with Fortran
formatted and list-directed output:

    NAME.agr    the computed lines of the Grace project (world, title, axis labels, major
                tick spacings) and its four data sets; the fixed template lines are left out
    NAME.calc   the calculated-pattern file
    NAME.igor   the IGOR text (date 28/12/2026, time 14:58:53.1)
    NAME_a.pl1, NAME_a.pl2, NAME_b.*, NAME_c.*   the three .pl1/.pl2 variants

Run with Debian's /usr/bin/python3 from any directory (needs gfortran):

    /usr/bin/python3 tools/gen_plot_export_goldens.py

Output: refinement/tests/data/plots/.
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "plots")


def code(phase, wave, h, k, l):
    g = phase if phase <= 8 else phase - 8
    w = g * 2**27 + wave * 2**24 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)
    return w if phase <= 8 else -w


def base(**kw):
    c = dict(uni=0, npr=5, job=0, cos2t=0, const=1, dum=0, zero=0.0, sycos=0.0, sysin=0.0, dtt2=0.0,
             zeroi=0.0, rlow=0.0, rhigh=0.0, tsamp=0.0, bmin=0.0, chi2=1.0, title="Fixture",
             code="job", dcode="data", phases=["Phase"], excl=[], pts=[], refl=[], ymax=None)
    c.update(kw)
    if c["ymax"] is None:
        c["ymax"] = max(max(p[1], p[2]) for p in c["pts"])
    return c


def cw3():
    # Three phases, two excluded regions (a reflection at 10.555 falls inside the first only once
    # shifted), max(Y, YC) near 1000 (three decimals in the
    # Grace file, tick rows 62 apart, IGOR levels -33, -41, -82 and -115).
    pts = []
    for i in range(24):
        x = 10.0 + 0.05 * i
        bk = 200.0 + 2.5 * i
        yc = bk + 700.0 * (1.0 if i == 7 else 0.0) + 31.25 * (i % 4)
        y = 1000.0 if i == 7 else yc + 13.5 * ((i * 5) % 3 - 1)
        pts.append((x, y, yc, bk))
    refl = [(code(1, 1, 1, 0, 0), 10.12, 4.1, 0), (code(1, 2, 1, 0, 0), 10.13, 4.1, 0),
            (code(2, 1, 0, 1, -1), 10.33, 4.0, 0), (code(3, 1, 2, -1, 0), 10.38, 3.9, 1),
            (code(1, 1, 1, 1, 0), 10.555, 3.8, 0), (code(2, 1, 0, 0, 2), 10.97, 3.7, 0),
            (code(3, 1, -1, 2, 3), 11.08, 3.6, 2)]
    step = 0.05
    return base(nph=3, zero=0.02, sycos=-0.03, sysin=0.01, title="COMM Sample one", code="cw3job",
                dcode="cw3data", phases=["Corundum", "A phase name longer than thirty characters", "Third"],
                excl=[(10.4, 10.55), (10.98, 11.02)], pts=pts, refl=refl, ymax=1000.0, bmin=200.0,
                rlow=10.0 + 0.96 * step, rhigh=11.0, tsamp=295.5, chi2=2.345, thmin=10.0, step=step,
                thmax=10.0 + 23 * step)


def tof():
    xs = [1000.0, 1900.0, 2800.0, 4500.0, 6000.0, 8000.0, 10500.0, 13000.0, 16500.0, 20000.0]
    pts = []
    for i, x in enumerate(xs):
        bk = 500.0 - 10.0 * i
        yc = bk + 24000.0 * (1.0 if i == 5 else 0.0) + 125.5 * (i % 3)
        y = yc + 40.25 * ((i * 7) % 5 - 2)
        pts.append((x, y, yc, bk))
    refl = [(code(1, 1, 2, 2, 0), 2000.0, 1.5, 0), (code(1, 1, 3, 1, 1), 7990.5, 1.61, 0),
            (code(1, 1, 4, 0, 0), 15000.25, 1.85, 0)]
    return base(uni=1, npr=9, job=-1, const=0, zero=-2.5, zeroi=1.25, dtt2=-3.1, title="Time of flight bank",
                code="tofjob", dcode="tofdata", excl=[(1000.0, 2500.0)], pts=pts, refl=refl, bmin=410.0,
                rlow=2600.0, rhigh=30000.0, tsamp=10.0, chi2=1.5, thmin=1000.0, step=0.0, thmax=20000.0)


def calc_only():
    # A calculated pattern (Job 2) with sin/cos 2theta shifts, 17 points written eight a line
    # with f9.0, the Poisson-noise text of the IGOR box.
    pts = []
    for i in range(17):
        x = 20.0 + 0.1 * i
        bk = 1000.0 + 5.0 * i
        yc = bk + 148000.0 * (1.0 if i == 9 else 0.0) + 777.7 * (i % 5)
        pts.append((x, yc, yc, bk))
    refl = [(code(1, 1, 1, 1, 1), 20.42, 2.2, 0), (code(2, 1, 2, 0, 0), 21.05, 2.1, 0)]
    step = 0.1
    return base(job=2, cos2t=1, dum=1, sycos=0.04, sysin=-0.02, zero=-0.01, title="Plain title",
                code="calcjob", dcode="calcdata", phases=["Alpha", "Beta"], pts=pts, refl=refl, ymax=None,
                bmin=1000.0, rlow=20.0 + 0.94 * step, rhigh=21.6, tsamp=0.0, thmin=20.0, step=step,
                thmax=21.6)


def energy():
    pts = []
    for i in range(8):
        x = 20.0 + 0.75 * i
        bk = 10.0 + 0.5 * i
        yc = bk + 80.0 * (1.0 if i == 3 else 0.0) + 1.5 * (i % 2)
        y = yc + 0.75 * (i % 3 - 1)
        pts.append((x, y, yc, bk))
    refl = [(code(1, 1, 1, 1, 1), 21.5, 3.13, 0), (code(1, 1, 2, 0, 0), 23.9, 2.71, 0)]
    return base(uni=2, job=1, dtt2=0.5, zero=0.3, title="Energy scan", code="enjob", dcode="endata",
                pts=pts, refl=refl, ymax=99.5, bmin=10.0, rlow=20.0, rhigh=25.25, tsamp=4.2, chi2=12.75,
                thmin=20.0, step=0.75, thmax=25.25)


CASES = {"cw3": cw3(), "tof": tof(), "calc": calc_only(), "energy": energy()}


def fixture(c):
    lines = ["ints %d %d %d %d %d %d" % (c["uni"], c["npr"], c["job"], c["cos2t"], c["const"], c["dum"])]
    lines.append("reals " + " ".join(repr(float(c[k])) for k in
                                      ("zero", "sycos", "sysin", "dtt2", "zeroi", "thmin", "step", "thmax",
                                       "rlow", "rhigh", "tsamp", "ymax", "bmin", "chi2")))
    lines.append("title " + c["title"])
    lines.append("code " + c["code"])
    lines.append("dcode " + c["dcode"])
    for p in c["phases"]:
        lines.append("phase " + p)
    for lo, hi in c["excl"]:
        lines.append("excl %r %r" % (lo, hi))
    for p in c["pts"]:
        lines.append("point %r %r %r %r" % p)
    for r in c["refl"]:
        lines.append("refl %d %r %r %d" % r)
    return "\n".join(lines) + "\n"


def fortran_input(c, prefix):
    v = [prefix,
         "%d %d %d %d %d %d %d %d %d %d" % (c["uni"], c["npr"], c["job"], c["cos2t"], c["const"], len(c["phases"]),
                                            c["dum"], len(c["excl"]), len(c["pts"]), len(c["refl"])),
         " ".join(repr(float(c[k])) for k in ("zero", "sycos", "sysin", "dtt2", "zeroi", "thmin", "step", "thmax",
                                              "rlow", "rhigh", "tsamp", "ymax", "bmin", "chi2")),
         c["title"], c["code"], c["dcode"]]
    v += c["phases"]
    v += ["%r %r" % e for e in c["excl"]]
    v += ["%r %r %r %r" % p for p in c["pts"]]
    v += ["%d %r %r %d" % r for r in c["refl"]]
    return "\n".join(v) + "\n"


FORTRAN = r"""
program plots
  implicit none
  integer :: uni, npr, job, cos2t, const, nph, dum, nex, n, nref, i, j, k, u, ph, i1, i2, sp, step_i, lev
  real :: zero, sycos, sysin, dtt2, zeroi, thmin, step, thmax, rlow, rhigh, tsamp, ymax, bmin, chi2
  character(len=512) :: prefix
  character(len=150) :: title
  character(len=512) :: jcode, dcode
  character(len=164) :: names(16)
  real :: lo(20), hi(20), x(100), y(100), yc(100), bk(100), diff(100), rpos(100), rd(100)
  integer :: irefs(100), ihkl(100)
  real :: ymin, d, s, pos, t, b, dmax, y2(100), yc2(100)
  integer :: ydec, xdec, ymaj, xmaj, h, q, y0, hh, kk, ll, a, tx
  character(len=40) :: fmt
  character(len=240) :: ptext
  character(len=30) :: nm
  character(len=10) :: date, time
  logical :: any, inside
  read(*,'(a)') prefix
  read(*,*) uni, npr, job, cos2t, const, nph, dum, nex, n, nref
  read(*,*) zero, sycos, sysin, dtt2, zeroi, thmin, step, thmax, rlow, rhigh, tsamp, ymax, bmin, chi2
  read(*,'(a)') title
  read(*,'(a)') jcode
  read(*,'(a)') dcode
  do k = 1, nph
    read(*,'(a)') names(k)
  end do
  do j = 1, nex
    read(*,*) lo(j), hi(j)
  end do
  do i = 1, n
    read(*,*) x(i), y(i), yc(i), bk(i)
  end do
  do j = 1, nref
    read(*,*) irefs(j), rpos(j), rd(j), ihkl(j)
  end do
  date = '28/12/2026'
  time = '14:58:53.1'

  ! ---- Grace: computed lines and data sets
  open(newunit=u, file=trim(prefix)//'.agr', status='replace')
  ymin = huge(1.0)
  do i = 1, n
    d = y(i) - yc(i)
    if (excl(x(i))) d = 0.0
    diff(i) = real(dble(d) - dble(ymax)/4d0)
    ymin = min(ymin, diff(i))
  end do
  if (ymax < 1000.0) then
    ydec = 4; ymaj = 100
  else if (ymax < 10000.0) then
    ydec = 3; ymaj = 1000
  else if (ymax < 100000.0) then
    ydec = 2; ymaj = 10000
  else if (ymax < 1000000.0) then
    ydec = 1; ymaj = 100000
  else
    ydec = 0; ymaj = 1000000
  end if
  xdec = 5
  if (uni == 1) xdec = 3
  do while (nint((ymax - ymin)/real(ymaj)) >= 10)
    ymaj = 2*ymaj
  end do
  xmaj = 10
  if (uni == 1) then
    xmaj = 500
    do while (nint((x(n) - x(1))/real(xmaj)) >= 10)
      xmaj = 2*xmaj
    end do
  end if
  write(u,'(a,f14.5)') '@    world xmin ', x(1)
  write(u,'(a,f14.5)') '@    world xmax ', x(n)
  write(u,'(a,f14.2)') '@    world ymin ', ymin
  write(u,'(a,f14.2)') '@    world ymax ', ymax
  if (title(1:4) == 'COMM') then
    write(u,'(a)') '@    title " '//trim(title(5:))//' " '
  else
    write(u,'(a)') '@    title " '//trim(title)//' " '
  end if
  if (uni == 0) then
    write(u,'(a)') '@    xaxis  label "2Theta (degrees)"'
  else if (uni == 1) then
    write(u,'(a)') '@    xaxis  label "T.O.F.(micro-seconds)"'
  else
    write(u,'(a)') '@    xaxis  label "Energy(KeV)"'
  end if
  write(u,'(a,i8)') '@    xaxis  tick major', xmaj
  write(u,'(a)') '@    yaxis  label "Intensity (a. u.)"'
  write(u,'(a,i8)') '@    yaxis  tick major', ymaj
  write(fmt,'(a,i1,a,i1,a)') '(f12.', xdec, ',f12.', ydec, ')'
  do k = 0, 2
    write(u,'(a,i1)') '@target G0.S', k
    write(u,'(a)') '@type xy'
    do i = 1, n
      if (excl(x(i))) cycle
      if (k == 0) write(u,fmt) x(i), y(i)
      if (k == 1) write(u,fmt) x(i), yc(i)
      if (k == 2) write(u,fmt) x(i), diff(i)
    end do
  end do
  write(u,'(a)') '@target G0.S3'
  write(u,'(a)') '@type xy'
  step_i = int(ymax/16.0)
  write(fmt,'(a,i1,a)') '(f12.', xdec, ',i10)'
  do j = 1, nref
    if (uni == 1) then
      if (npr == 10) then
        pos = rpos(j)
      else
        pos = rpos(j) + dtt2*rd(j)**2 + (zero + zeroi)
      end if
    else if (uni == 2) then
      pos = rpos(j) + dtt2/rd(j)**2
    else
      t = rpos(j)/57.2958
      if (cos2t == 1) then
        pos = rpos(j) + (sycos*cos(t) + sysin*sin(t)) + zero
      else
        pos = rpos(j) + (sycos*cos(t/2.0) + sysin*sin(t)) + zero
      end if
    end if
    if (excl(pos)) cycle
    write(u,fmt) pos, step_i*(1 - phase_of(irefs(j)))
  end do
  close(u)

  ! ---- calculated pattern
  open(newunit=u, file=trim(prefix)//'.calc', status='replace')
  if (ymax < 100.0) then
    fmt = '(8(f7.4,1x))'
  else if (ymax < 1000.0) then
    fmt = '(8(f7.3,1x))'
  else if (ymax < 10000.0) then
    fmt = '(8(f7.2,1x))'
  else if (ymax < 100000.0) then
    fmt = '(8(f7.1,1x))'
  else
    fmt = '(8(f9.0,1x))'
  end if
  if (const == 1) then
    write(u,'(a)') '! Calculated Pattern for '//trim(dcode)
    write(u,'(a)') '! TITLE: '//trim(ttext())
    write(u,'(3f15.6,a,f10.3)') rlow, step, rhigh, '   TSAMP ', tsamp
    i1 = max(1, int((rlow - thmin)/step + 1.05))
    i2 = min(n, int((rhigh - thmin)/step + 1.05))
    write(u,fmt) (yc(i), i = i1, i2)
  else
    write(u,'(a)') 'XYDATA'
    write(u,'(a)') '! Calculated pattern for data  file: '//trim(dcode)
    write(u,'(a)') '! Calculated pattern using PCR file: '//trim(jcode)
    write(u,'(a)') '! Step size is not constant'
    write(u,'(a)') '! TITLE: '//trim(ttext())
    write(u,'(a,f10.3)') 'TEMP  ', tsamp
    i1 = locate(rlow)
    i2 = locate(rhigh)
    do i = i1, i2
      write(u,'(2f14.4)') x(i), yc(i)
    end do
  end if
  close(u)

  ! ---- IGOR text
  open(newunit=u, file=trim(prefix)//'.igor', status='replace')
  dmax = 0.0; b = -99999.0; any = .false.
  do i = 1, n
    if (x(i) < thmin .or. x(i) > thmax) then
      diff(i) = 0.0
      cycle
    end if
    if (abs(job) <= 1) then
      s = max(y(i), yc(i))
    else
      s = yc(i)
    end if
    if (any) then
      dmax = max(dmax, s)
    else
      dmax = s
    end if
    diff(i) = y(i) - yc(i)
    if (abs(job) <= 1) then
      if (any) then
        b = max(b, y(i) - yc(i))
      else
        b = y(i) - yc(i)
      end if
    end if
    any = .true.
  end do
  h = int(dmax/30.0)
  q = h/4
  y0 = -(nph*h + (nph - 1)*q)
  write(u,'(a)') 'IGOR'
  if (abs(job) <= 1) then
    if (job < 0) then
      write(u,'(a,/,a)') 'WAVES     TOF,       Iobs,   Icalc,  Diff', 'BEGIN'
    else
      write(u,'(a,/,a)') 'WAVES     TwoTheta,       Iobs,   Icalc,  Diff', 'BEGIN'
    end if
    do i = 1, n
      write(u,'(f12.3,3f12.2)') x(i), y(i), yc(i), diff(i)
    end do
  else
    if (job < 0) then
      write(u,'(a,/,a)') 'WAVES     TOF,       Icalc', 'BEGIN'
    else
      write(u,'(a,/,a)') 'WAVES     TwoTheta,       Icalc', 'BEGIN'
    end if
    do i = 1, n
      write(u,'(f12.3,f12.2)') x(i), yc(i)
    end do
  end if
  write(u,'(a)') 'END'
  do k = 1, nph
    write(nm,'(a,i1)') 'Phase', k
    write(u,'(a,a6,a,i1,/,a)') 'WAVES     ', nm(1:6), ', tik', k, 'BEGIN'
    do j = 1, nref
      if (phase_of(irefs(j)) == k) write(u,'(f12.3,1x,i10)') rpos(j) + zero, -h
    end do
    write(u,'(a)') 'END'
  end do
  do j = 1, nex
    write(u,'(a,i1,a,i1,/,a)') 'WAVES Excrg', j, ', excl', j, 'BEGIN'
    write(u,'(f12.2,1x,i10,/,f12.2,1x,i10,/,''END'')') max(thmin, lo(j)), y0, min(thmax, hi(j)), y0
  end do
  write(u,'(''X Silent 1'',/,''X DefaultFont Times'')')
  if (abs(job) <= 1) then
    if (job < 0) then
      write(u,'(a)') 'X Display Iobs, Icalc, Diff vs TOF'
    else
      write(u,'(a)') 'X Display Iobs, Icalc, Diff vs TwoTheta'
    end if
    write(u,'(''X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0),'','' rgb(Diff)=(3800,44400,4000)'',/,' // &
      '''X SetAxis bottom '',f8.2,'', '',f8.2,/,''X Modify lsize(Iobs)=2'',/,''X Modify offset(Diff)={0,'',i7,''}'')') &
      thmin, thmax, -int(b + real(nph*(h + q)))
  else
    if (job < 0) then
      write(u,'(a)') 'X Display Icalc vs TOF'
    else
      write(u,'(a)') 'X Display Icalc vs TwoTheta'
    end if
  end if
  write(u,'(''X Modify wbRGB=(48483,64909,65535),'','' gbRGB=(64612,65535,49415)'',/,' // &
    '''X Modify mirror(left)=2, mirror(bottom)=2'',/,''X Modify gfSize=12'')')
  do j = 1, nex
    write(u,'(''X Append excl'',i1,'' vs Excrg'',i1,/,''X Modify mode(excl'',i1,'')=7, hbFill(excl'',i1,'')=4'',/,' // &
      '''X Modify rgb(excl'',i1,'')=(6421,62320,64794)'')') j, j, j, j, j
  end do
  do k = 1, nph
    write(nm,'(a,i1)') 'Phase', k
    write(u,'(''X Append tik'',i1,'' vs '',a6,/,''X Modify mode(tik'',i1,'')=1'')') k, nm(1:6), k
  end do
  do k = 2, nph
    write(u,'(''X Modify offset(tik'',i1,'')={0,'',i6,''}'')') k, -(k - 1)*(h + q)
  end do
  ptext = ' '
  do k = 1, nph
    nm = names(k)(1:30)
    if (k == 1) then
      ptext = trim(nm)
    else
      ptext = trim(ptext)//'\r'//trim(nm)
    end if
  end do
  if (abs(job) <= 1) then
    write(u,'(9a,f7.2,a)') 'X TextBox /F=2/S=3/A=RT "Files: ', trim(jcode), '\rDate of fit: \Z09 ', date, '/ ', &
      time, '\Z12\r', trim(ptext), '\rChi2 = ', chi2, '"'
  else if (dum /= 0) then
    write(u,'(9a)') 'X TextBox /F=2/S=3/A=RT "File:', trim(jcode), '\rPattern calculation: \Z09 ', date, '/ ', &
      time, '\Z12\rRandomized with Poisson noise\r', trim(ptext), '"'
  else
    write(u,'(9a)') 'X TextBox /F=2/S=3/A=RT "File:', trim(jcode), '   \rPattern calculation: \Z09 ', date, '/ ', &
      time, '\Z12\r', trim(ptext), '"'
  end if
  if (job < 0) then
    write(u,'(a,/,a,/,a,/,a)') 'X Label left "\Z14Intensity"', 'X Label bottom "\Z14 TOF(in micro-seconds)"', &
      'X TileWindows/O=1/C', 'X ShowInfo'
  else
    write(u,'(a,/,a,/,a,/,a)') 'X Label left "\Z14Intensity"', 'X Label bottom "\Z142-Theta (in degrees)"', &
      'X TileWindows/O=1/C', 'X ShowInfo'
  end if
  write(u,'(a,a)') 'X | Title of data set: ', trim(ttext())
  write(u,'(''X | Date of run: '',a,'' / '',a,/,''X Beep'',/,''X Beep'')') date, time
  close(u)

  ! ---- .pl1 / .pl2, variant A (free format, excluded points zeroed in a copy)
  y2(1:n) = y(1:n); yc2(1:n) = yc(1:n)
  do j = 1, nex
    i1 = limit_point(lo(j)); i2 = limit_point(hi(j))
    do i = i1, i2
      y2(i) = 0.0; yc2(i) = 0.0
    end do
  end do
  open(newunit=u, file=trim(prefix)//'_a.pl1', status='replace')
  do i = 1, n
    write(u,*) x(i), y2(i), yc2(i), y2(i) - yc2(i)
    tx = int(10.0*x(i))
    do j = 1, nex
      if (int(10.0*(lo(j) - step)) == tx) then
        write(u,*) lo(j) - step, 0.0, 0.0, 0.0
      else if (int(10.0*hi(j)) == tx) then
        write(u,*) hi(j) + step, 0.0, 0.0, 0.0
      end if
    end do
  end do
  close(u)
  open(newunit=u, file=trim(prefix)//'_a.pl2', status='replace')
  do j = 1, nref
    tx = int(10.0*rpos(j))
    inside = .false.
    do k = 1, nex
      if (tx > int(10.0*lo(k)) .and. tx < int(10.0*hi(k))) inside = .true.
    end do
    if (inside) cycle
    write(u,*) plot_pos(j), real(10 - irefs(j)/140000000), 0.8
  end do
  close(u)

  ! ---- variants B and C
  open(newunit=u, file=trim(prefix)//'_b.pl1', status='replace')
  do i = 1, n
    d = y(i) - yc(i)
    if (excl(x(i))) d = 0.0
    write(u,'(f14.4,4(1x,i8))') x(i), int(y(i)), int(yc(i)), int(d) - int(ymax/4.0), int(bk(i)) - int(bmin/4.0)
  end do
  close(u)
  open(newunit=u, file=trim(prefix)//'_b.pl2', status='replace')
  do j = 1, nref
    call hkl(irefs(j), hh, kk, ll)
    write(u,'(f14.4,i8,a,3i3,a,i3)') plot_pos(j), int(ymax/16.0)*(1 - phase_of(irefs(j))), ' (', hh, kk, ll, ') ', ihkl(j)
  end do
  close(u)
  open(newunit=u, file=trim(prefix)//'_c.pl1', status='replace')
  do i = 1, n
    d = y(i) - yc(i)
    if (excl(x(i))) d = 0.0
    write(u,'(5f14.4)') x(i), y(i), yc(i), d - ymax/4.0, bk(i) - bmin/4.0
  end do
  close(u)
  open(newunit=u, file=trim(prefix)//'_c.pl2', status='replace')
  do j = 1, nref
    call hkl(irefs(j), hh, kk, ll)
    write(u,'(f14.4,i8,a,3i3,a,i3)') plot_pos(j), int(-(ymax/16.0)*real(phase_of(irefs(j)) - 1)), ' (', hh, kk, ll, &
      ') ', ihkl(j)
  end do
  close(u)

contains

  logical function excl(v)
    real, intent(in) :: v
    integer :: e
    excl = .false.
    do e = 1, nex
      if (v >= lo(e) .and. v <= hi(e)) excl = .true.
    end do
  end function

  integer function phase_of(c)
    integer, intent(in) :: c
    phase_of = c/2**27
    if (phase_of < 0) phase_of = 8 - phase_of
  end function

  subroutine hkl(c, h1, k1, l1)
    integer, intent(in) :: c
    integer, intent(out) :: h1, k1, l1
    integer :: m
    m = abs(c)
    h1 = mod(m/65536, 256) - 128
    k1 = mod(m/256, 256) - 128
    l1 = mod(m, 256) - 128
  end subroutine

  real function plot_pos(r)
    integer, intent(in) :: r
    real :: tt, cc
    tt = rpos(r)/57.2958
    if (cos2t == 1) then
      cc = cos(tt)
    else
      cc = cos(tt/2.0)
    end if
    plot_pos = rpos(r) + sycos*cc + sysin*sin(tt) + zero
  end function

  integer function locate(v)
    real, intent(in) :: v
    integer :: lo_i, hi_i, mid
    if (v <= x(1)) then
      locate = 1
    else if (v >= x(n)) then
      locate = n
    else
      lo_i = 1; hi_i = n
      do while (hi_i - lo_i > 1)
        mid = (lo_i + hi_i)/2
        if (v >= x(mid)) then
          lo_i = mid
        else
          hi_i = mid
        end if
      end do
      locate = lo_i
    end if
  end function

  integer function limit_point(v)
    real, intent(in) :: v
    if (const == 1) then
      limit_point = int((v - thmin)/step + 1.5)
    else
      limit_point = locate(v)
    end if
    limit_point = max(1, min(n, limit_point))
  end function

  character(len=150) function ttext()
    if (title(1:4) == 'COMM') then
      ttext = title(5:)
    else
      ttext = title
    end if
  end function

end program
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "plots.f90")
        exe = os.path.join(tmp, "plots")
        with open(src, "w") as f:
            f.write(FORTRAN)
        subprocess.run(["gfortran", "-O0", "-ffree-line-length-none", "-o", exe, src], check=True)
        for name, c in CASES.items():
            with open(os.path.join(OUT, name + ".fix"), "w") as f:
                f.write(fixture(c))
            prefix = os.path.join(OUT, name)
            subprocess.run([exe], input=fortran_input(c, prefix), text=True, check=True)
    print("wrote", len(CASES), "cases to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
