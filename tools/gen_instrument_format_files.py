#!/usr/bin/python3
"""One data file per instrument format of the observed-pattern reader, and what each pattern
read from it must hold.

The files are small, real-shaped patterns (a peak or two on a background). Every fixed-column
(card-image) record is written by gfortran with the edit descriptors of its format, so the
files look as the instruments' own Fortran programs wrote them; free-format and keyword
records are written as text. Beside the files:

    format_files.tsv     file, pattern, Ins, Job, Tof_Min, Tof_Max and the stop message
                         ("-" when the pattern reads), one row per pattern read
    format_values.tsv    file, pattern, quantity, value: NPTS, THMIN, STEP, THMAX, VAR_RATIO,
                         CONST_STEP, Numor, Tsample of each pattern
    format_points.tsv    file, pattern, point, TXV, Y, VAR, IWW of every point

The values are computed here in single precision (numpy.float32) from the numbers written
and the rules of each format, independently of the engine. The formats whose layout a Debian
reader knows are read by it too: xyconv (libxy-bin) reads the DMC layout of format 8 as
"riet7" and the UXD blocks as "uxd" (it takes CPS values as they stand and reads no data
line separated by ";"); its x, y go to xyconv_format_points.tsv.

Run with Debian's python3, gfortran and libxy-bin installed:
    /usr/bin/python3 tools/gen_instrument_format_files.py  (writes refinement/tests/data/formats/)
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "formats", "files")
f32 = np.float32


# ---- writing: card-image records through gfortran, text records as they are ----------------

class Real:
    def __init__(self, v):
        self.v = f32(v)


class File:
    """The records of one file, in order: ("fmt", fortran format, items) or ("text", line)."""

    def __init__(self, name, width=None):
        # width: every record padded to that many columns (GSAS records are 80 wide);
        # otherwise trailing blanks are cut.
        self.name, self.width, self.records = name, width, []

    def text(self, *lines):
        for line in lines:
            self.records.append(("text", line))

    def card(self, fmt, *items):
        self.records.append(("fmt", fmt, items))


def fortran_item(i):
    if isinstance(i, Real):
        return "transfer(%d, 1.0)" % struct.unpack("<i", struct.pack("<f", float(i.v)))[0]
    if isinstance(i, int):
        return str(i)
    return "'" + i.replace("'", "''") + "'"


def fortran_program(files):
    """One program that writes every file, record by record, with the records' own formats."""
    body = []
    for k, f in enumerate(files):
        body.append("  open(10, file='f%d.txt', status='replace')" % k)
        for r in f.records:
            if r[0] == "text":
                body.append("  write(10, '(a)') %s" % fortran_item(r[1]))
            else:
                body.append("  write(10, '%s') %s" % (r[1], ", ".join(fortran_item(i) for i in r[2])))
        body.append("  close(10)")
    return "program files\n  implicit none\n%s\nend program files\n" % "\n".join(body)


def write_files(files):
    """Files with card-image records are written by one gfortran program; text-only files here."""
    cards = [f for f in files if any(r[0] == "fmt" for r in f.records)]
    written = {}
    with built_program(fortran_program(cards), "files", ("-ffree-line-length-none",)) as exe:
        work = os.path.dirname(exe)
        subprocess.run([exe], check=True, cwd=work)
        for k, f in enumerate(cards):
            with open(os.path.join(work, "f%d.txt" % k)) as g:
                written[f.name] = g.read().split("\n")[:-1]
    for f in files:
        lines = written.get(f.name) or [r[1] for r in f.records]
        with open(os.path.join(OUT, f.name), "w", newline="") as g:
            g.write("".join((l.ljust(f.width) if f.width else l.rstrip()) + "\n" for l in lines))


# ---- shapes and single-precision helpers ------------------------------------------------------

def peaks(n, lo, step, back, centres, height=900.0, width=0.08):
    """Integer counts of Gaussian peaks on a sloping background."""
    out = []
    for i in range(n):
        x = lo + i * step
        y = back + 20.0 * i / n + sum(height / (1 + k) * math.exp(-((x - c) / width) ** 2) for k, c in enumerate(centres))
        out.append(int(round(y)))
    return out


def npts_of(thmin, step, thmax, add=1.5):
    return int(f32(f32(f32(thmax) - f32(thmin)) / f32(step)) + f32(add))


def grid(thmin, step, n):
    return [f32(f32(thmin) + f32(i) * f32(step)) for i in range(n)]


def mean(values):
    s = f32(0.0)
    for v in values:
        s = f32(s + f32(v))
    return f32(s / f32(len(values)))


class Pattern:
    """What one pattern read from a file holds."""

    def __init__(self, file, n=1, ins=0, job=0, tof=(0.0, 0.0), stop="-"):
        self.file, self.n, self.ins, self.job, self.tof, self.stop = file, n, ins, job, tof, stop
        self.values, self.points = {}, []

    def set(self, **kv):
        self.values.update(kv)

    def add(self, txv, y, var, iww=None):
        for k in range(len(y)):
            self.points.append((f32(txv[k]), f32(y[k]), f32(var[k]), 1 if iww is None else iww[k]))


# ---- the formats --------------------------------------------------------------------------------

def format1():
    f = File("fmt1.dat")
    thmin, step, thmax = 20.0, 0.05, 21.95
    n = npts_of(thmin, step, thmax)
    y = peaks(n, thmin, step, 150, [20.6, 21.3])
    c = [3 + (i % 3) for i in range(n)]
    y[6], c[6] = 0, 0       # no counter and no count: one counter, count 1
    y[11], c[11] = 100, 4   # variance 25
    c[19] = -2              # a negative counter number counts as one
    f.text("  20.000   0.050  21.950")
    items = []
    for k in range(n):
        items += [c[k], Real(y[k])]
    f.card("(10(i2,f6.0))", *items)
    p = Pattern(f.name, ins=1)
    yy = [f32(1.0) if v <= 1e-5 else f32(v) for v in y]
    cc = [1 if v <= 0 else v for v in c]
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=thmax, VAR_RATIO=1.0, CONST_STEP=1)
    p.add(grid(thmin, step, n), yy, [f32(yy[k] / f32(cc[k])) for k in range(n)], cc)
    return [f], [p]


def format2():
    f = File("fmt2.dat")
    a, n = 2.5, 400
    y = peaks(n, 2 * a, 0.2, 120, [30.0, 52.4, 61.0], height=700.0, width=0.5)
    f.text("12-MAR-88 14:02:51", "Nickel powder, 400-cell detector, room temperature")
    f.card("(2i8)", 12500, 4711)
    f.text("Wavelength 2.52 A, monochromator Ge(311)", "Collimation 20' / open")
    f.card("(f7.3,10f6.0)", Real(a), *[Real(v) for v in y[0:10]])
    for k in range(1, 40):
        f.card("(f7.3,9f6.0)", *[Real(v) for v in y[10 * k:10 * k + 10]])
    p = Pattern(f.name, ins=2)
    yy = [f32(v) for v in y]
    yy[0], yy[399] = yy[1], yy[398]
    thmin = f32(2 * a)
    p.set(NPTS=n, THMIN=thmin, STEP=0.2, THMAX=f32(thmin + f32(79.8)), VAR_RATIO=1.0, CONST_STEP=1, Numor=4711,
          Tsample=4711.0)
    p.add(grid(thmin, 0.2, n), yy, yy)
    return [f], [p]


def format3():
    f = File("fmt3.dat")
    n, thmin, step, tsample = 25, 5.0, 0.1, 295.125
    y = peaks(n, thmin, step, 300, [6.2], height=2500.0, width=0.15)
    c = [2 if i % 5 else 1 for i in range(n)]
    c[3] = -2               # a negative counter number counts as one
    y[8] = 0                # no count: count 1
    f.card("(i5)", 1)
    f.card("(1x,a18,a10,a)", "12-Mar-1996", "14:05:22", "Y2O3 at room temperature")
    f.card("(2i8)", 1, 31415)
    f.card("(f13.0,f9.0,1x,10(f8.3,1x))", Real(250000.0), Real(60.0), *[Real(v) for v in
           (thmin, 0.0, 0.0, 90.0, 0.0, 0.0, step, 1.5, 300.0, tsample)])
    f.card("(i4,a)", n, " points, one set")
    items = []
    for k in range(n):
        items += [c[k], Real(y[k])]
    f.card("(10(i2,f8.0))", *items)
    f.card("(i10)", 1)
    p = Pattern(f.name, ins=3)
    yy = [f32(1.0) if v <= 1e-5 else f32(v) for v in y]
    cc = [1 if v <= 0 else v for v in c]
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=f32(f32(thmin) + f32(n - 1) * f32(step)), VAR_RATIO=1.0,
          CONST_STEP=1, Numor=31415, Tsample=tsample)
    p.add(grid(thmin, step, n), yy, [f32(yy[k] / f32(cc[k])) for k in range(n)], cc)
    return [f], [p]


def format4():
    f = File("fmt4.dat")
    thmin, step, thmax = 8.0, 0.01, 8.22
    n = npts_of(thmin, step, thmax)
    y = [float(v) for v in peaks(n, thmin, step, 500, [8.1], height=3000.0, width=0.03)]
    s = [round(math.sqrt(v), 1) for v in y]
    y[4] = 0.0              # takes the intensity of point 4
    s[7] = 0.0              # a standard deviation of 0 becomes 1
    f.text("! Synchrotron scan, normalised to the ring current", "! 23 points")
    f.text("   8.000   0.010   8.220")
    for k in range(0, n, 10):
        f.card("(10f8.0)", *[Real(v) for v in y[k:k + 10]])
        f.card("(10f8.1)", *[Real(v) for v in s[k:k + 10]])
    p = Pattern(f.name, ins=4)
    yy, vv = [f32(v) for v in y], []
    for i in range(n):
        si = f32(s[i])
        if i > 0:
            if si < 1e-5:
                si = f32(1.0)
            if yy[i] < 1e-5:
                yy[i] = yy[i - 1]
        vv.append(f32(si * si))
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=thmax, VAR_RATIO=mean([vv[i] / yy[i] for i in range(n)]), CONST_STEP=1)
    p.add(grid(thmin, step, n), yy, vv)
    return [f], [p]


def format_minus4():
    f = File("fmt-4.dat")
    tau, h = f32(2.4621e-6), f32(10000.0)
    f.card("(a5,a56)", "OCT85", "Silicon standard, two scans")
    f.card("(i8,f8.0,f10.0)", 2, Real(10000.0), Real(0.0))
    scans = [(10.0, 0.1, 10.4, 10.0, 50.0, 2.0), (10.5, 0.1, 10.8, 10.0, 40.0, 2.0)]
    counts = [[1210, 1530, 2400, 1700, 1250], [1180, 1420, 1310, 1220]]
    monitors = [[10050, 10040, 10060, 10030, 10045], [10052, 10047, 10049, 10051]]
    pts = []
    for k, (x0, st, x1, t, b, r) in enumerate(scans):
        f.card("(6f8.3)", *[Real(v) for v in (x0, st, x1, t, b, r)])
        m = npts_of(x0, st, x1)
        if k >= 1:
            # The first reading of a later scan: the raw counts; the m - 1 lines after it remain.
            for j in range(m):
                f.card("(a24,f7.0,1x,f7.0)", "%8.3f%8.2f%8d" % (x0 + j * st, t, j + 1), Real(counts[k][j] + 7),
                       Real(monitors[k][j]))
            m -= 1
        for j in range(m):
            f.card("(a24,f7.0,1x,f7.0)", "%8.3f%8.2f%8d" % (x0 + j * st, t, j + 1), Real(counts[k][j]),
                   Real(monitors[k][j]))
            pts.append((f32(counts[k][j]), f32(monitors[k][j]), f32(t), f32(b), f32(r), f32(st)))
    p = Pattern(f.name, ins=-4)
    txv, yy, vv = [], [], []
    thmin, step = f32(10.0), f32(scans[-1][1])
    ratio = f32(0.0)
    for j, (c, mon, t, b, r, st) in enumerate(pts):
        txv.append(f32(thmin + f32(j) * st))
        rate = f32(c / t)
        d = f32(f32(1.0) - f32(tau * rate))
        a = f32(f32(f32(d * t) * f32(mon - b)) / h)
        var = f32(c / f32(a * a))
        y = f32(f32(h * f32(f32(rate / d) - r)) / f32(mon - b))
        if abs(y) < 0.01:
            y = f32(1.0)
        ratio = f32(ratio + f32(var / y))
        yy.append(y)
        vv.append(var)
    p.set(NPTS=len(pts), THMIN=thmin, STEP=step, THMAX=10.8, VAR_RATIO=f32(ratio / f32(len(pts))), CONST_STEP=1)
    p.add(txv, yy, vv)
    return [f], [p]


def format5():
    files, pats = [], []
    for name, flag, m1, m2 in (("fmt5.dat", 1, 0.0, 0.0), ("fmt5_monitors.dat", 0, 2000.0, 1000.0)):
        f = File(name)
        thmin, step, thmax, n = 30.0, 0.1, 31.5, 16
        y = [float(v) for v in peaks(n, thmin, step, 80, [30.7], height=600.0, width=0.2)]
        s = [round(math.sqrt(v), 2) for v in y]
        if flag:
            y[2], s[5] = -3.0, 0.0   # a negative intensity becomes 1e-4, a zero sigma a variance of 1
        f.text("Two-axis general format", "Sample: LaB6 in a vanadium can", "Run 2207, lambda 1.594 A",
               "! temperatures in K, monitors in counts")
        f.text("%d %.2f %.2f %d %.1f %.1f" % (n, 12.5, 12.0, flag, m1, m2))
        f.text("%.3f %.3f %.3f" % (thmin, step, thmax))
        for k in range(0, n, 8):
            f.text(" ".join("%.0f" % v for v in y[k:k + 8]))
        if flag:
            for k in range(0, n, 8):
                f.text(" ".join("%.2f" % v for v in s[k:k + 8]))
        p = Pattern(name, ins=5)
        if flag:
            yy = [f32(1e-4) if f32(v) < 1e-4 else f32(v) for v in y]
            vv = [f32(f32(v) * f32(v)) for v in s]
            vv = [f32(1.0) if v < 1e-6 else v for v in vv]
            ratio = mean([vv[i] / yy[i] for i in range(n)])
        else:
            c = f32(f32(m1) / f32(m2)) if m1 > 1 and m2 > 1 else f32(1.0)
            yy = [f32(v) for v in y]
            vv = [f32(c * v) for v in yy]
            ratio = c
        p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=thmax, VAR_RATIO=ratio, CONST_STEP=1, Tsample=12.5)
        p.add(grid(thmin, step, n), yy, vv)
        files.append(f)
        pats.append(p)
    return files, pats


def format6():
    f = File("fmt6.dat")
    step, thmin, m1, m2 = 0.1, 15.0, 40000.0, 20000.0
    n = 34
    y = peaks(n, thmin, step, 400, [16.1, 17.5], height=1500.0, width=0.12)
    c = [2 + (i % 2) for i in range(n)]
    y[2], c[2] = 0, 0       # one counter, count 1
    f.text("Nickel reference, two-axis high resolution")
    f.card("(a16,f8.3)", " step in 2theta:", Real(step))
    f.card("(f8.3)", Real(thmin))
    f.card("(2f8.0)", Real(m1), Real(m2))
    for k in range(0, n, 10):
        items = []
        for j in range(k, min(k + 10, n)):
            items += [c[j], Real(y[j])]
        f.card("(10(i2,f6.0))", *items)
    f.card("(i2,f6.0)", 0, Real(-1000.0))
    p = Pattern(f.name, ins=6)
    ratio = f32(f32(m1) / f32(m2))
    yy = [f32(1.0) if v <= 1e-5 else f32(v) for v in y]
    cc = [1 if v <= 0 else v for v in c]
    # The line before the end line is kept; the blank pairs after its fourth point are padding.
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=f32(f32(thmin) + f32(n - 1) * f32(step)), VAR_RATIO=ratio,
          CONST_STEP=1)
    p.add(grid(thmin, step, n), yy, [f32(f32(yy[k] * ratio) / f32(cc[k])) for k in range(n)], cc)
    return [f], [p]


def format7():
    f = File("fmt7.dat")
    n = 12
    x = [40.0 + 0.05 * i + (0.01 if i % 4 == 3 else 0.0) for i in range(n)]
    y = [float(v) for v in peaks(n, 40.0, 0.05, 200, [40.3], height=800.0, width=0.1)]
    s = [round(math.sqrt(v), 1) for v in y]
    s[4] = 10.0             # a variance of 50
    f.card("(i5,1x,f5.0,1x,a72)", n, Real(4.0), "Vanadium-can background run, liquid helium")
    for k in range(0, n, 5):
        items = []
        for j in range(k, min(k + 5, n)):
            items += [Real(x[j]), Real(y[j]), Real(s[j])]
        f.card("(5(f7.2,1x,f8.1,1x,f5.1))", *items)
    p = Pattern(f.name, ins=7)
    xx = [f32(round(v, 2)) for v in x]
    yy = [f32(v) for v in y]
    vv = [f32(f32(0.5) * f32(f32(v) * f32(v))) for v in s]
    p.set(NPTS=n, THMIN=xx[0], STEP=f32(xx[1] - xx[0]), THMAX=xx[-1], CONST_STEP=0, Tsample=4.0,
          VAR_RATIO=mean([vv[i] / max(yy[i], f32(0.001)) for i in range(n)]))
    p.add(xx, yy, vv)
    return [f], [p]


def format8():
    f = File("fmt8.dat")
    thmin, step, thmax = 10.0, 0.1, 12.3
    n = npts_of(thmin, step, thmax, 1.005)
    y = [float(v) for v in peaks(n, thmin, step, 250, [11.2], height=1800.0, width=0.2)]
    s = [round(math.sqrt(v), 2) for v in y]
    f.text("DMC  Ni standard  T= 1.5 K", "lambda 2.4576  monitor 1.0E6")
    f.text("  10.000   0.100  12.300")
    for k in range(0, n, 10):
        f.card("(10f8.0)", *[Real(v) for v in y[k:k + 10]])
    for k in range(0, n, 10):
        f.card("(10f8.2)", *[Real(v) for v in s[k:k + 10]])
    p = Pattern(f.name, ins=8)
    yy = [f32(v) for v in y]
    vv = [f32(f32(v) * f32(v)) for v in s]
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=thmax, CONST_STEP=1,
          VAR_RATIO=mean([vv[i] / max(yy[i], f32(0.001)) for i in range(n)]))
    p.add(grid(thmin, step, n), yy, vv)
    return [f], [p]


def format11():
    f = File("fmt11.dat")
    thmin, step, thmax = 60.0, 0.02, 60.24
    n = npts_of(thmin, step, thmax)
    t = [10.0 if i < 5 else (20.0 if i < 10 else 40.0) for i in range(n)]
    y = [float(v) * t[i] / 10.0 for i, v in enumerate(peaks(n, thmin, step, 90, [60.1], height=500.0, width=0.05))]
    f.text("Variable counting time scan", "Sample: Al2O3 plate", "Counting times in seconds",
           "Counts per point as collected")
    f.text("%.3f %.3f %.3f" % (thmin, step, thmax))
    items = []
    for k in range(n):
        items += [Real(t[k]), Real(y[k])]
    f.card("(5(f6.1,f10.0))", *items)
    p = Pattern(f.name, ins=11)
    tm = mean(t)
    yy = [f32(f32(tm * f32(y[k])) / f32(t[k])) for k in range(n)]
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=thmax, VAR_RATIO=1.0, CONST_STEP=1)
    p.add(grid(thmin, step, n), yy, yy)
    return [f], [p]


def tof_bank(points, fac, ralf):
    """The stored points of a time-of-flight bank: (tof, y, sigma) as written."""
    x = [f32(p[0]) for p in points]
    yy, vv = [], []
    for _, y, s in points:
        v = f32(f32(fac * f32(s)) ** 2)
        if f32(fac * f32(y)) < 1e-5:
            yy.append(f32(1e-5))
            vv.append(f32(fac))
        else:
            yy.append(f32(fac * f32(y)))
            vv.append(f32(fac) if v < 1e-5 else v)
    if ralf:
        for i in range(len(x) - 1):
            d = f32(x[i + 1] - x[i])
            yy[i] = f32(yy[i] / d)
            vv[i] = f32(vv[i] / f32(d * d))
        x, yy, vv = x[:-1], yy[:-1], vv[:-1]
    iww = [max(1, int(math.floor(float(yy[i] / vv[i]) + 0.5))) for i in range(len(x))]
    return x, yy, vv, iww


def format14():
    files, pats = [], []
    for name, ralf_banks, fac in (("fmt14.dat", (False, False), 1.0), ("fmt14_ralf.dat", (True, False), 1000.0)):
        f = File(name)
        f.text("Silicon standard, two detector banks")
        f.text("# Instrument: TOFX", "# Run number : TOFX 52318", "# TEMP2  20.5 K")
        if fac == 1.0:
            f.text("# fac_y 1.0 (counts as given)")
        banks = []
        for b, ralf in enumerate(ralf_banks):
            n = 14
            start = 4000.0 + 2000.0 * b
            tof = [start * (1.0 + 0.001) ** i if ralf else start + 4.0 * i for i in range(n)]
            tof = [round(v, 2) for v in tof]
            cnt = [float(v) for v in peaks(n, 0.0, 1.0, 30, [6.0], height=200.0, width=2.0)]
            if fac != 1.0:
                cnt = [v / 1000.0 for v in cnt]
            pts = [(tof[i], cnt[i], math.sqrt(cnt[i] * (1.0 if fac == 1.0 else 0.001))) for i in range(n)]
            f.text("BANK %d %d %d %s %.1f %.1f %.4f 0.0 FXYE" % (b + 1, n, n, "RALF" if ralf else "SLOG", tof[0],
                                                                 tof[-1], 4.0 if not ralf else 0.001))
            if b == 0:
                f.text("! tof (us)  intensity  esd")
            for x, y, s in pts:
                f.text("%12.2f %12.5f %12.5f" % (x, y, s))
            banks.append((pts, ralf))
        for b, (pts, ralf) in enumerate(banks):
            written = [(float("%.2f" % x), float("%.5f" % y), float("%.5f" % s)) for x, y, s in pts]
            x, yy, vv, iww = tof_bank(written, f32(fac), ralf)
            p = Pattern(name, n=b + 1, ins=14)
            p.set(NPTS=len(x), THMIN=x[0], THMAX=x[-1], STEP=f32(f32(x[-1] - x[0]) / f32(len(x) - 1)), CONST_STEP=0,
                  VAR_RATIO=1.0)
            if b == 0:  # the header is read once per opening
                p.set(Numor=52318, Tsample=20.5)
            p.add(x, yy, vv, iww)
            pats.append(p)
        files.append(f)
    return files, pats


def uxd():
    """Four blocks, one of each kind, each with its own separator: four patterns of one file."""
    f = File("fmt9.uxd")
    f.text("; UXD file with four ranges", "_FILEVERSION=1", "_SAMPLE='quartz'", "_WL1=1.540600", "_WL2=1.544390")
    blocks = [("_COUNTS", " ", 1.0, 20.0, 0.02), ("_CPS", "\t", 2.0, 26.0, 0.02),
              ("_2THETACOUNTS", ",", 1.0, 36.0, 0.05), ("_2THETACPS", ";", 0.5, 50.0, 0.04)]
    pats = []
    for b, (kind, sep, steptime, start, step) in enumerate(blocks):
        n = 13 - b
        y = peaks(n, start, step, 60 + 10 * b, [start + 4 * step], height=400.0, width=2 * step)
        if kind.endswith("CPS"):
            y = [v / 4.0 for v in y]
        f.text("", "; (Data for Range number %d)" % (b + 1), "_DRIVE=COUPLED", "_STEPTIME=%g" % steptime,
               "_STEPSIZE=%.6f" % step, "_STEPMODE=C", "_START=%.6f" % start, "_2THETA=%.6f" % start,
               "_STEPCOUNT=%d" % n, kind)
        vals = [("%g" % v) for v in y]
        if kind.startswith("_2THETA"):
            for i, v in enumerate(vals):
                f.text("%.4f%s%s" % (start + step * i, sep, v))
        else:
            per = 8 if sep == " " else 4
            for k in range(0, n, per):
                f.text(sep.join(vals[k:k + per]))
        p = Pattern(f.name, n=b + 1, ins=9)
        yy = [f32(float(v)) for v in vals]
        if kind.endswith("CPS"):
            yy = [f32(v * f32(steptime)) for v in yy]
        vv = [f32(1.0) if v <= 1e-5 else v for v in yy]
        p.set(NPTS=n, THMIN=start, STEP=step, THMAX=f32(f32(start) + f32(n - 1) * f32(step)), CONST_STEP=1,
              VAR_RATIO=1.0)
        p.add(grid(start, step, n), yy, vv)
        pats.append(p)
    return [f], pats


def gsas():
    files, pats = [], []

    def head(f, title):
        f.text(title.ljust(80), "Instrument parameter file: inst.prm".ljust(80))

    # Constant wavelength STD: ten (counters, count) pairs a record; a blank counter is one.
    f = File("gsas_std.gsa", 80)
    n = 26
    y = peaks(n, 10.0, 0.05, 220, [10.6], height=1300.0, width=0.1)
    c = ["  " if i % 4 else " 2" for i in range(n)]
    y[5] = 0
    head(f, "Corundum, constant wavelength, STD data")
    f.text(("BANK 1 %d %d CONST 1000.00 5.00 0 0 STD" % (n, 3)).ljust(80))
    for k in range(0, n, 10):
        items = []
        for j in range(k, min(k + 10, n)):
            items += [c[j], Real(y[j])]
        f.card("(10(a2,f6.0))", *items)
    files.append(f)
    p = Pattern(f.name, ins=12, job=0)
    yy = [f32(1.0) if v <= 1e-5 else f32(v) for v in y]
    cc = [2 if v == " 2" else 1 for v in c]
    p.set(NPTS=n, THMIN=10.0, STEP=0.05, THMAX=f32(f32(10.0) + f32(n - 1) * f32(0.05)), CONST_STEP=1,
          VAR_RATIO=1.0)
    p.add(grid(10.0, 0.05, n), yy, [f32(yy[k] / f32(cc[k])) for k in range(n)], cc)
    pats.append(p)

    # Time-of-flight STD: ten counts a record, no counters, no divisor.
    f = File("gsas_std_tof.gsa", 80)
    n = 23
    y = peaks(n, 0.0, 1.0, 40, [9.0], height=300.0, width=2.0)
    head(f, "Nickel, time of flight, STD data")
    f.text(("BANK 2 %d %d CONST 3000.0 8.0 0 0 STD" % (n, 3)).ljust(80))
    for k in range(0, n, 10):
        f.card("(10f8.0)", *[Real(v) for v in y[k:k + 10]])
    files.append(f)
    p = Pattern(f.name, ins=12, job=-1)
    yy = [f32(v) for v in y]
    p.set(NPTS=n, THMIN=3000.0, STEP=8.0, THMAX=f32(f32(3000.0) + f32(n - 1) * f32(8.0)), CONST_STEP=1,
          VAR_RATIO=1.0)
    p.add(grid(3000.0, 8.0, n), yy, yy)
    pats.append(p)

    # ESD: five (intensity, sigma) pairs a record; read whole and cut to a TOF range.
    f = File("gsas_esd.gsa", 80)
    n = 17
    y = [float(v) for v in peaks(n, 0.0, 1.0, 120, [8.0], height=900.0, width=1.5)]
    s = [round(math.sqrt(v), 2) for v in y]
    head(f, "Nickel, time of flight, ESD data")
    f.text(("BANK 1 %d %d CONST 2000.0 10.0 0 0 ESD" % (n, 4)).ljust(80))
    items = []
    for k in range(n):
        items += [Real(y[k]), Real(s[k])]
    f.card("(10f8.2)", *items)
    files.append(f)
    yy = [f32(v) for v in y]
    vv = [f32(f32(v) * f32(v)) for v in s]
    ratio = mean([vv[i] / max(yy[i], f32(0.001)) for i in range(n)])
    x = grid(2000.0, 10.0, n)
    p = Pattern(f.name, ins=12, job=-1)
    p.set(NPTS=n, THMIN=2000.0, STEP=10.0, THMAX=x[-1], CONST_STEP=1, VAR_RATIO=ratio)
    p.add(x, yy, vv)
    pats.append(p)
    lo, hi = 2035.0, 2125.0
    keep = [i for i in range(n) if lo <= x[i] <= hi]
    p = Pattern(f.name, ins=12, job=-1, tof=(lo, hi))
    p.set(NPTS=len(keep), THMIN=x[keep[0]], STEP=10.0, THMAX=x[keep[-1]], CONST_STEP=1, VAR_RATIO=ratio)
    p.add([x[i] for i in keep], [yy[i] for i in keep], [vv[i] for i in keep])
    pats.append(p)

    # ALT: a RALF bank, then a CONST bank; four (TOF*32, intensity, sigma) triplets a record.
    f = File("gsas_alt.gsa", 80)
    head(f, "Silicon, time of flight, ALT data in two banks")
    for b, bintyp in enumerate(("RALF", "CONST")):
        n = 11
        tof = [round((5000.0 + 1000 * b) * (1.0 + 0.0005) ** i * 32.0) for i in range(n)]
        yv = [round(v / 100.0, 4) for v in peaks(n, 0.0, 1.0, 300, [5.0], height=2000.0, width=1.5)]
        sv = [round(math.sqrt(v) / 20.0, 4) for v in yv]
        f.text(("BANK %d %d %d %s %d %d 0 0 ALT" % (b + 1, n, 3, bintyp, tof[0], tof[1] - tof[0])).ljust(80))
        items = []
        for k in range(n):
            items += [Real(tof[k]), Real(yv[k]), Real(sv[k])]
        f.card("(4(f8.0,f7.4,f5.4))", *items)
        x = [f32(f32(v) / f32(32.0)) for v in tof]
        yy = [f32(v) for v in yv]
        ss = [f32(v) for v in sv]
        p = Pattern(f.name, n=b + 1, ins=12, job=-1)
        if bintyp == "RALF":
            vv, s = [], f32(0.0)
            for i in range(n - 1):
                d = f32(x[i + 1] - x[i])
                yy[i] = f32(f32(f32(1000.0) * yy[i]) / d)
                v = f32(f32(f32(1000.0) * ss[i]) / d)
                vv.append(f32(v * v))
                s = f32(s + f32(vv[i] / max(yy[i], f32(0.001))))
            p.set(NPTS=n - 1, THMIN=f32(f32(tof[0]) / f32(32.0)), STEP=f32(f32(tof[1] - tof[0]) / f32(32.0)),
                  THMAX=x[n - 2], CONST_STEP=0, VAR_RATIO=f32(s / f32(n)))
            p.add(x[:n - 1], yy[:n - 1], vv)
        else:
            vv = [f32(v * v) for v in ss]
            p.set(NPTS=n, THMIN=tof[0], STEP=tof[1] - tof[0], THMAX=x[-1], CONST_STEP=1,
                  VAR_RATIO=mean([vv[i] / max(yy[i], f32(0.001)) for i in range(n)]))
            p.add(x, yy, vv)
        pats.append(p)
    files.append(f)

    # The bank line on line 8 is not found.
    f = File("gsas_bank8.gsa", 80)
    head(f, "Bank line too late")
    f.text(*["Comment line %d" % k for k in range(5)])
    f.text("BANK 1 2 1 CONST 1000 5 0 0 STD".ljust(80), "   100   200")
    files.append(f)
    pats.append(Pattern(f.name, ins=12, job=0, stop=" => Error in the input GSAS-file: BANK not found!"))
    return files, pats


def jcp():
    f = File("fmt13.jcp")
    n, thmin, step = 12, 25.0, 0.02
    y = [float(v) for v in peaks(n, thmin, step, 700, [25.1], height=5000.0, width=0.05)]
    y[9] = 0.0                                  # variance 1
    thmax = round(thmin + (n - 1) * step, 4)
    f.text("## TITLE= Quartz, PANalytical scan exported as JCAMP-DX", "## JCAMP-DX= 4.24", "## DATA TYPE= X-RAY DIFFRACTION",
           "##$WAVELENGTH ALPHA1= 1.54060", "##$WAVELENGTH ALPHA2= 1.54443", "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.5",
           "## XUNITS= 2THETA", "## FIRSTX= %.4f" % thmin, "## LASTX= %.4f" % thmax, "## DELTAX= %.4f" % step,
           "## NPOINTS= %d" % n, "## XYDATA= X++<Y..Y>")
    for k in range(0, n, 5):
        f.card("(f9.3,1x,5f11.3)", Real(thmin + k * step), *[Real(v) for v in y[k:k + 5]])
    f.text("## END=")
    p = Pattern(f.name, ins=13)
    txv = []
    for k in range(0, n, 5):
        x0 = f32(round(thmin + k * step, 3))
        txv += [x0] + [f32(x0 + f32(j) * f32(step)) for j in range(1, 5)]
    yy = [f32(v) for v in y]
    p.set(NPTS=n, THMIN=thmin, STEP=step, THMAX=thmax, CONST_STEP=0, VAR_RATIO=1.0)
    p.add(txv[:n], yy, [v if v > 1e-5 else f32(1.0) for v in yy])
    return [f], [p]


def xrdml_counts():
    """The <counts> element of current files, every value on one record."""
    f = File("fmt13_counts.xrdml")
    n, lo, hi = 15, 20.0, 20.28
    y = peaks(n, lo, 0.02, 50, [20.14], height=800.0, width=0.04)
    f.text('<?xml version="1.0" encoding="UTF-8"?>',
           '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/2.1" status="Completed">',
           '  <xrdMeasurement measurementType="Scan" status="Completed">',
           '    <scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
           '      <dataPoints>', '        <positions axis="2Theta" unit="deg">',
           '          <startPosition>%.8f</startPosition>' % lo, '          <endPosition>%.8f</endPosition>' % hi,
           '        </positions>', '        <commonCountingTime unit="seconds">2.00</commonCountingTime>',
           '        <counts unit="counts">%s</counts>' % " ".join(str(v) for v in y),
           '      </dataPoints>', '    </scan>', '  </xrdMeasurement>', '</xrdMeasurements>')
    p = Pattern(f.name, ins=13)
    step = f32(f32(f32(hi) - f32(lo)) / f32(n - 1))
    yy = [f32(v) for v in y]
    p.set(NPTS=n, THMIN=lo, STEP=step, THMAX=hi, CONST_STEP=1, VAR_RATIO=1.0)
    p.add(grid(lo, step, n), yy, yy)
    return [f], [p]


FORMATS = [format1, format2, format3, format4, format_minus4, format5, format6, format7, format8, format11, format14,
           uxd, gsas, jcp, xrdml_counts]


def g(v):
    return "%.9g" % float(v)


def xyconv_points(path, kind):
    """(block, x, y) of every point xyconv reads, blocks numbered from 1."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "out.xy")
        subprocess.run(["xyconv", "-t", kind, path, out], check=True)
        rows, block = [], 1
        for line in open(out):
            if line.startswith("### block #"):
                block = int(line.split("#")[-1]) + 1
            s = line.split()
            if len(s) >= 2 and not line.startswith("#"):
                rows.append((block, float(s[0]), float(s[1])))
        return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    files, pats = [], []
    for make in FORMATS:
        fs, ps = make()
        files += fs
        pats += ps
    write_files(files)
    runs = ["# file\tpattern\tIns\tJob\tTof_Min\tTof_Max\tstop message (- when the pattern reads)"]
    values = ["# file\tpattern\tTof_Min\tquantity\tvalue"]
    points = ["# file\tpattern\tTof_Min\tpoint\tTXV\tY\tVAR\tIWW"]
    for p in pats:
        runs.append("%s\t%d\t%d\t%d\t%s\t%s\t%s" % (p.file, p.n, p.ins, p.job, g(p.tof[0]), g(p.tof[1]), p.stop))
        for k in ("NPTS", "THMIN", "STEP", "THMAX", "VAR_RATIO", "CONST_STEP", "Numor", "Tsample"):
            if k in p.values:
                values.append("%s\t%d\t%s\t%s\t%s" % (p.file, p.n, g(p.tof[0]), k, g(p.values[k])))
        for i, (x, y, v, w) in enumerate(p.points, 1):
            points.append("%s\t%d\t%s\t%d\t%s\t%s\t%s\t%d" % (p.file, p.n, g(p.tof[0]), i, g(x), g(y), g(v), w))
    for name, rows in (("format_files.tsv", runs), ("format_values.tsv", values), ("format_points.tsv", points)):
        with open(os.path.join(OUT, name), "w") as f:
            f.write("\n".join(rows) + "\n")
    xy = ["# file\tblock (pattern)\tpoint\tx\ty  (as xyconv reads them)"]
    for name, kind in (("fmt8.dat", "riet7"), ("fmt9.uxd", "uxd")):
        count = {}
        for b, x, y in xyconv_points(os.path.join(OUT, name), kind):
            count[b] = count.get(b, 0) + 1
            xy.append("%s\t%d\t%d\t%.6f\t%.6f" % (name, b, count[b], x, y))
    with open(os.path.join(OUT, "xyconv_format_points.tsv"), "w") as f:
        f.write("\n".join(xy) + "\n")


if __name__ == "__main__":
    main()
