#!/usr/bin/python3
"""Fixtures of the plot program's automatic background and peak search
(plot/tests/data/detection/), from sources independent of the search:

- spline_steps.txt: the resampling of a window of measured points onto the grid twice as
  fine, by scipy.interpolate.CubicSpline with bc_type ((1, s1), (1, sn)), the slopes of the end
  chords: the fine grid U, the spline values V, the second derivatives d2 of the spline through
  (U, V) at its knots, and the half-step central differences d1 of that spline at the first
  N = 2n - 2 knots (the last one on the cubic of the interval before it, continued).
- patterns.txt: synthetic 2theta patterns drawn at random by numpy (seeded): Gaussian peaks
  on a sloping background, with their known positions, the peaks scipy.signal.find_peaks
  finds on the measured points, and the background line. One pattern carries copper K-alpha
  doublets whose second line sits at the ratio of python3-xraylib's K-alpha1 and K-alpha2
  line energies, with half the height.
- kalpha_ratios.txt: those energy ratios for copper, molybdenum and cobalt.
- background.golden and peak.golden: the layouts of the two result files as gfortran writes
  them (header lines, then 2f15.5 and 3f15.5 rows) for the values in file_values.txt.

Run with Debian's /usr/bin/python3 (numpy, scipy, python3-xraylib, gfortran installed).
"""
import os
import subprocess
import sys

import numpy as np
import xraylib
from scipy.interpolate import CubicSpline
from scipy.signal import find_peaks

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'plot', 'tests', 'data', 'detection')


def chord_spline(x, y):
    s1 = (y[1] - y[0]) / (x[1] - x[0])
    sn = (y[-1] - y[-2]) / (x[-1] - x[-2])
    return CubicSpline(x, y, bc_type=((1, s1), (1, sn)))


def fmt(values):
    return ' '.join(repr(float(np.float32(v))) for v in values)


def spline_steps():
    rng = np.random.default_rng(20261229)
    n = 14
    x = np.float32(20.0) + np.cumsum(rng.uniform(0.05, 0.15, n)).astype(np.float32)
    y = (100.0 + 400.0 * np.exp(-0.5 * ((x - x[n // 2]) / 0.2) ** 2) + rng.uniform(0, 20, n)).astype(np.float32)
    xd, yd = x.astype(np.float64), y.astype(np.float64)
    h = (xd[-1] - xd[0]) / (n - 1) / 2.0
    N = 2 * n - 2
    u = np.concatenate([xd[0] + np.arange(N) * h, [xd[-1]]])
    s = chord_spline(xd, yd)
    v = np.concatenate([s(u[:N]), [yd[-1]]])
    fine = chord_spline(u, v)
    d2 = fine(u, 2)
    # The spline through the first N knots: beyond U(N) the cubic of its last interval goes on
    # (scipy continues the end intervals' cubics the same way below U(1)).
    last = fine.c[:, N - 2]

    def spline_n(t):
        if t <= u[N - 1]:
            return fine(t)
        dt = t - u[N - 2]
        return ((last[0] * dt + last[1]) * dt + last[2]) * dt + last[3]

    d1 = []
    for i in range(N):
        delta = u[i + 1] - u[i] if i < N - 1 else u[N - 1] - u[N - 2]
        d1.append((spline_n(u[i] + delta / 2) - spline_n(u[i] - delta / 2)) / delta)
    with open(os.path.join(OUT, 'spline_steps.txt'), 'w') as f:
        f.write('# n, then X, Y (measured), U, V (fine grid), d2 (2n - 1), d1 (2n - 2)\n')
        f.write('%d\n' % n)
        for row in (x, y, u, v, d2, d1):
            f.write(fmt(row) + '\n')


def gaussian(x, pos, height, fwhm):
    sigma = fwhm / 2.3548200450309493
    return height * np.exp(-0.5 * ((x - pos) / sigma) ** 2)


def draw_positions(rng, lo, hi, count, gap):
    while True:
        p = np.sort(rng.uniform(lo, hi, count))
        if np.all(np.diff(p) > gap):
            return p


def pattern_case(f, name, rng, x0, x1, step, count, fwhm, heights, doublet_ratio=None):
    x = (x0 + step * np.arange(int(round((x1 - x0) / step)) + 1)).astype(np.float32)
    xd = x.astype(np.float64)
    a, b = 100.0, 1.0
    pos = draw_positions(rng, x0 + 3.0, x1 - 3.0, count, 1.5)
    hgt = rng.uniform(heights[0], heights[1], count)
    wid = rng.uniform(fwhm[0], fwhm[1], count)
    y = a + b * (xd - x0)
    companions = []
    for p, hh, w in zip(pos, hgt, wid):
        y = y + gaussian(xd, p, hh, w)
        if doublet_ratio:
            p2 = 2.0 * np.degrees(np.arcsin(doublet_ratio * np.sin(np.radians(p / 2.0))))
            companions.append(p2)
            y = y + gaussian(xd, p2, 0.5 * hh, w)
    y = y.astype(np.float32)
    found, _ = find_peaks(y.astype(np.float64), prominence=0.1 * (heights[0] * 0.5))
    f.write('case %s %d %s %s\n' % (name, len(x), fmt([x0, step]), fmt([a - b * x0, b])))
    f.write('known %d %s\n' % (len(pos), fmt(pos)))
    f.write('companions %d %s\n' % (len(companions), fmt(companions)))
    f.write('scipy %d %s\n' % (len(found), fmt(x[found])))
    f.write('x %s\n' % fmt(x))
    f.write('y %s\n' % fmt(y))


def patterns():
    rng = np.random.default_rng(124)
    with open(os.path.join(OUT, 'patterns.txt'), 'w') as f:
        f.write('# case name npts x0 step bgr_a bgr_b (background a + b 2theta); then known, companions, scipy\n')
        f.write('# (count and positions), x and y of every point\n')
        for k in range(3):
            pattern_case(f, 'random%d' % (k + 1), rng, 15.0, 75.0, 0.02, 8, (0.08, 0.15), (500.0, 3000.0))
        cu = xraylib.LineEnergy(29, xraylib.KL3_LINE) / xraylib.LineEnergy(29, xraylib.KL2_LINE)
        pattern_case(f, 'copper_doublets', rng, 35.0, 78.0, 0.01, 6, (0.05, 0.07), (800.0, 3000.0), cu)


def kalpha_ratios():
    with open(os.path.join(OUT, 'kalpha_ratios.txt'), 'w') as f:
        f.write('# peak_type and the ratio E(K-alpha1) / E(K-alpha2) of xraylib (lambda2 / lambda1)\n')
        for t, z in ((2, 29), (3, 42), (4, 27)):
            r = xraylib.LineEnergy(z, xraylib.KL3_LINE) / xraylib.LineEnergy(z, xraylib.KL2_LINE)
            f.write('%d %r\n' % (t, r))


# Values of the two files; they include a value too wide for f15.5 and ties of the last decimal.
BACKGROUND = [(10.5, 123.456), (-0.000004, 7.25), (12345678.9, 1.0e10), (0.000005, -2.5), (75.123456, 0.0)]
PEAKS = [(10.5, 1000.0, 99.99999), (75.123456, 1.5e9, -1.0), (-3.25, 0.125, 123456789.0)]
SOURCE, FORMAT = '/data/run 7/si.dat', '  3  - D1B'


def file_goldens():
    def lit(v):  # nine digits name the single-precision value exactly
        return '%.9e' % float(np.float32(v))

    rows_b = '\n'.join('  write(1, "(2f15.5)") %s, %s' % (lit(p), lit(v)) for p, v in BACKGROUND)
    rows_p = '\n'.join('  write(2, "(3f15.5)") %s, %s, %s' % tuple(lit(q) for q in r) for r in PEAKS)
    src = f"""program goldens
  implicit none
  character(len=512) :: source
  character(len=20) :: fmt_text
  source = '{SOURCE}'
  fmt_text = '{FORMAT}'
  open(1, file='background.golden', status='replace')
  write(1, "(a)") '! Data file: '//trim(source)
  write(1, "(a)") '! Format:    '//trim(fmt_text)
  write(1, "(a)") '! position      background_value'
{rows_b}
  close(1)
  open(2, file='peak.golden', status='replace')
  write(2, "(a)") '! Data file: '//trim(source)
  write(2, "(a)") '! Format:    '//trim(fmt_text)
  write(2, "(a)") '! peak_position   peak_intensity   background'
{rows_p}
  close(2)
end program goldens
"""
    with built_program(src, 'detection_goldens') as exe:
        subprocess.run([exe], check=True, cwd=OUT)
    with open(os.path.join(OUT, 'file_values.txt'), 'w') as f:
        f.write('# source file and format text, then the background rows and the peak rows\n')
        f.write(SOURCE + '\n' + FORMAT + '\n')
        f.write('%d\n' % len(BACKGROUND))
        for r in BACKGROUND:
            f.write(fmt(r) + '\n')
        f.write('%d\n' % len(PEAKS))
        for r in PEAKS:
            f.write(fmt(r) + '\n')


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    spline_steps()
    patterns()
    kalpha_ratios()
    file_goldens()
