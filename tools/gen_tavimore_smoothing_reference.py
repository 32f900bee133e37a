#!/usr/bin/python3
"""Writes the reference values of the plot program's smoothing and efficiency files, for
plot/tests/pelv_calculations_test.cpp:

- savgol.txt: the five weights of scipy.signal.savgol_coeffs(5, 2) (the quadratic
  least-squares filter over five points, applied at the centre point), times 35.
- rfft.txt: float32 inputs of several power-of-two lengths (numpy's seeded generator) and
  numpy.fft.rfft of them in double precision, one "n" line, the inputs, then the real and
  imaginary parts of frequencies 0..n/2.
- fourier_smooth.txt: noisy synthetic patterns and their low-pass Fourier smoothing by a
  numpy float32 transcription of the program's algorithm, written here independently of the
  C++ code: the radix-2 complex transform with bit reversal and a double-precision twiddle
  recurrence whose values are rounded to float32 for the products, the packed real transform
  built on it, and the damping of frequency j by max(0, (1 - (pts/M)^2 j^2)) / N.
- efficiency_input.txt and efficiency.golden: raw and smoothed intensities (float32) and the
  efficiency lines "(I5,2F14.5)" (point, 0.0, raw/smoothed, or 1 for a smoothed value that
  is not positive) written by a gfortran program reading the same values.

Floats are written with 9 significant digits, which give each float32 back exactly. Run with
Debian's /usr/bin/python3 from any directory (python3-numpy, python3-scipy and gfortran
installed):

    /usr/bin/python3 tools/gen_tavimore_smoothing_reference.py
"""
import math
import os
import subprocess

import numpy
from scipy.signal import savgol_coeffs

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "plot", "tests", "data", "calculations")
F = numpy.float32


def g9(v):
    return "%.9g" % float(v)


# ---- numpy float32 transcription of the smoothing -------------------------------------------

def twiddle_step(wr, wi, pr, pi):
    return wr * pr - wi * pi + wr, wi * pr + wr * pi + wi


def complex_fft(d, pairs, direction):
    """d: list of numpy.float32 (index 0 unused, 1-based as the transform is written)."""
    n = 2 * pairs
    j = 1
    for i in range(1, n + 1, 2):
        if j > i:
            d[j], d[i] = d[i], d[j]
            d[j + 1], d[i + 1] = d[i + 1], d[j + 1]
        m = n // 2
        while m >= 2 and j > m:
            j -= m
            m //= 2
        j += m
    mmax = 2
    while n > mmax:
        step = 2 * mmax
        theta = 6.28318530717959 / (direction * mmax)
        pr = -2.0 * math.sin(0.5 * theta) ** 2
        pi = math.sin(theta)
        wr, wi = 1.0, 0.0
        for m in range(1, mmax + 1, 2):
            wrs, wis = F(wr), F(wi)
            for i in range(m, n + 1, step):
                k = i + mmax
                tr = wrs * d[k] - wis * d[k + 1]
                ti = wrs * d[k + 1] + wis * d[k]
                d[k] = d[i] - tr
                d[k + 1] = d[i + 1] - ti
                d[i] = d[i] + tr
                d[i + 1] = d[i + 1] + ti
            wr, wi = twiddle_step(wr, wi, pr, pi)
        mmax = step


def real_fft(d, n, direction):
    theta = 3.141592653589793 / (n // 2)
    a, b = F(0.5), F(0.5)
    if direction == 1:
        b = F(-0.5)
        complex_fft(d, n // 2, 1)
    else:
        theta = -theta
    pr = -2.0 * math.sin(0.5 * theta) ** 2
    pi = math.sin(theta)
    wr, wi = 1.0 + pr, pi
    for i in range(2, n // 4 + 1):
        i1, i2 = 2 * i - 1, 2 * i
        i3 = n + 3 - i2
        i4 = i3 + 1
        wrs, wis = F(wr), F(wi)
        er = a * (d[i1] + d[i3])
        ei = a * (d[i2] - d[i4])
        orr = -b * (d[i2] + d[i4])
        oi = b * (d[i1] - d[i3])
        d[i1] = er + wrs * orr - wis * oi
        d[i2] = ei + wrs * oi + wis * orr
        d[i3] = er - wrs * orr + wis * oi
        d[i4] = -ei + wrs * oi + wis * orr
        wr, wi = twiddle_step(wr, wi, pr, pi)
    first = d[1]
    if direction == 1:
        d[1] = first + d[2]
        d[2] = first - d[2]
    else:
        d[1] = a * (first + d[2])
        d[2] = a * (first - d[2])
        complex_fft(d, n // 2, -1)


def fourier_smooth(y, pts):
    n = len(y)
    pts = F(pts)
    limit = int(F(2.0) * F(n) + F(2.0) * pts)
    M = 2
    while M < limit:
        M *= 2
    N = M // 2
    w = [F(0.0)] * (M + 1)
    for i in range(n):
        w[i + 1] = F(y[i])
    real_fft(w, N, 1)
    c = (pts / F(M)) * (pts / F(M))
    fn = F(N)
    w[1] = w[1] / fn
    f = F(1.0)
    for j in range(1, N):
        if abs(f) <= F(1e-8):
            w[2 * j + 1] = F(0.0)
            w[2 * j + 2] = F(0.0)
        else:
            f = max(F(0.0), (F(1.0) - c * F(j * j)) / fn)
            w[2 * j + 1] = w[2 * j + 1] * f
            w[2 * j + 2] = w[2 * j + 2] * f
    w[2] = w[2] * max(F(0.0), (F(1.0) - F(0.25) * pts * pts) / fn)
    real_fft(w, N, -1)
    out = [F(v) for v in y]
    for i in range(2, n):
        out[i - 1] = F(2.0) * w[i]
    out[0] = out[1]
    out[n - 1] = out[n - 2]
    return out, M, N


def synthetic_pattern(rng, n):
    x = numpy.linspace(10.0, 90.0, n)
    y = 200.0 + 0.5 * x
    for pos, h, fwhm in ((25.0, 3000.0, 0.4), (47.5, 1500.0, 0.3), (61.0, 800.0, 0.6)):
        y = y + h * numpy.exp(-4.0 * math.log(2.0) * ((x - pos) / fwhm) ** 2)
    return (y + rng.normal(0.0, numpy.sqrt(y))).astype(numpy.float32)


# ---- files ------------------------------------------------------------------------------------

def write_savgol():
    w = savgol_coeffs(5, 2) * 35.0
    with open(os.path.join(OUT, "savgol.txt"), "w") as f:
        f.write("# scipy.signal.savgol_coeffs(5, 2) * 35\n")
        f.write(" ".join("%.12f" % v for v in w) + "\n")


def write_rfft(rng):
    with open(os.path.join(OUT, "rfft.txt"), "w") as f:
        f.write("# n, then n float32 inputs, then Re and Im of numpy.fft.rfft for frequencies 0..n/2\n")
        for n in (4, 8, 64, 1024):
            x = rng.uniform(-100.0, 1000.0, n).astype(numpy.float32)
            X = numpy.fft.rfft(x.astype(numpy.float64))
            f.write("n %d\n" % n)
            f.write(" ".join(g9(v) for v in x) + "\n")
            f.write(" ".join("%.12g" % v for v in X.real) + "\n")
            f.write(" ".join("%.12g" % v for v in X.imag) + "\n")


def write_fourier(rng):
    with open(os.path.join(OUT, "fourier_smooth.txt"), "w") as f:
        f.write("# n pts M N, then n float32 inputs, then the n smoothed values\n")
        for n, pts in ((1000, 20.0), (300, 5.0), (257, 1.0), (64, 250.0)):
            y = synthetic_pattern(rng, n)
            out, M, N = fourier_smooth(list(y), pts)
            f.write("case %d %s %d %d\n" % (n, g9(pts), M, N))
            f.write(" ".join(g9(v) for v in y) + "\n")
            f.write(" ".join(g9(v) for v in out) + "\n")


EFFICIENCY_PROGRAM = r"""
program efficiency
  implicit none
  integer :: n, i
  real :: raw, smo, r
  open(1, file='efficiency_input.txt', status='old')
  read(1, *)
  read(1, *) n
  open(2, file='efficiency.golden', status='replace')
  do i = 1, n
    read(1, *) raw, smo
    if (smo > 0.0) then
      r = raw / smo
    else
      r = 1.0
    end if
    write(2, '(I5,2F14.5)') i, 0.0, r
  end do
end program efficiency
"""


def write_efficiency(rng):
    raw = synthetic_pattern(rng, 120)
    smo, _, _ = fourier_smooth(list(raw), 20.0)
    smo = numpy.array(smo, dtype=numpy.float32)
    smo[5] = F(0.0)      # not positive: the ratio is 1
    smo[17] = F(-3.5)
    raw[40] = F(123456.789)  # a large ratio
    smo[40] = F(0.25)
    path = os.path.join(OUT, "efficiency_input.txt")
    with open(path, "w") as f:
        f.write("# raw and smoothed intensity per point (float32)\n")
        f.write("%d\n" % len(raw))
        for a, b in zip(raw, smo):
            f.write("%s %s\n" % (g9(a), g9(b)))
    with built_program(EFFICIENCY_PROGRAM, "efficiency") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = numpy.random.default_rng(20061)
    write_savgol()
    write_rfft(rng)
    write_fourier(rng)
    write_efficiency(rng)


if __name__ == "__main__":
    main()
