#!/usr/bin/python3
"""Fixtures of the classic plot program's X-space conversion.

x_space_reference.tsv: for single-precision 2theta values at two wavelengths, the Bragg
relations in double precision by numpy (Q = 4 pi sin(theta)/lambda, d = lambda/(2 sin theta),
sin(theta)/lambda, s = 1/d), energies E = p1/d and times of flight p1*d; tof_roots.tsv: the
d of t.o.f. = ZERO + DTT1*d + DTT2*d^2 by numpy.roots (the positive root nearest the linear
one, 0 where there is none). fourier_filter.tsv: the low-pass filter of the Fourier command
by numpy.fft (see fourier_oracle). change_wavelength.NWL.golden: the pattern file of the wavelength command written by
gfortran with the program's formats (F10.5, 2F15.5), points without a 2theta dropped.
Run with /usr/bin/python3 (numpy, gfortran)."""
import os
import subprocess

import numpy as np

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "processing")

TTH = [0.5, 5.0, 12.25, 30.0, 45.5, 60.0, 90.0, 120.0, 150.0, 179.0]
LAMBDAS = [1.5406, 0.7093]
P1_ENERGY = 6.19926  # keV.Angstrom
P1_TOF = 5000.0      # microseconds per Angstrom


def reference():
    rows = ["# lambda\t2theta\tQ\td\tstl\ts\tenergy\ttof  (numpy, double precision from float inputs)"]
    for lam in LAMBDAS:
        lam32 = float(np.float32(lam))
        for t in TTH:
            t32 = float(np.float32(t))
            s = np.sin(np.radians(t32) / 2.0)
            q = 4.0 * np.pi * s / lam32
            d = lam32 / (2.0 * s)
            rows.append("\t".join("%.9g" % v for v in (lam32, t32, q, d, s / lam32, 1.0 / d, P1_ENERGY / d, P1_TOF * d)))
    return "\n".join(rows) + "\n"


def tof_roots():
    """Constants whose quadratic term counts (DTT2/DTT1^2 above 1e-4); "none" where the
    relation has no positive real root."""
    rows = ["# zero\tdtt1\tdtt2\ttof\td  (numpy.roots of dtt2 d^2 + dtt1 d + zero - tof; 0 = no root)"]
    for zero, dtt1, dtt2 in [(5.0, 100.0, 2.0), (-12.0, 80.0, -0.9), (3.0, 60.0, 0.5)]:
        for tof in [300.0, 1000.0, 1500.0, 30000.0]:
            r = np.roots([dtt2, dtt1, zero - tof])
            r = [x.real for x in r if abs(x.imag) < 1e-12 and x.real > 0]
            d = min(r, key=lambda x: abs(x - (tof - zero) / dtt1)) if r else 0.0
            rows.append("\t".join("%.9g" % v for v in (zero, dtt1, dtt2, tof, d)))
    return "\n".join(rows) + "\n"


NWL_PROGRAM = r"""
program nwl
  implicit none
  real :: x(6), y(6), old_l, new_l, s, tth
  integer :: i
  x = (/ 10.0, 35.5, 60.0, 100.0, 120.0, 150.0 /)
  y = (/ 100.0, 2500.25, 13.5, 0.0, 7.75, 42.0 /)
  old_l = 1.5406
  new_l = 2.0
  open(1, file='change_wavelength.NWL.golden', status='replace')
  write(1, '(2a)') '! Powder Diffraction Pattern calculated from : ', 'sample.dat'
  write(1, '(a,f10.5,a)') '! Old wavelength: ', old_l, ' ' // achar(197)
  write(1, '(a,f10.5,a)') '! New wavelength: ', new_l, ' ' // achar(197)
  do i = 1, 6
    s = sin(x(i) * 0.00872664625997165) * new_l / old_l
    if (s * s >= 1.0) cycle
    tth = 2.0 * atan(s / sqrt(1.0 - s * s)) * 57.2957795130823
    write(1, '(2f15.5)') tth, y(i)
  end do
  close(1)
end program nwl
"""


def fourier_oracle():
    """Low-pass filter of a curve of n points with a window of w points: the curve extended
    with zeros to L (the smallest power of two of at least n + w), each coefficient of
    frequency f multiplied by max(0, 1 - (w f / 2L)^2), the highest by max(0, 1 - w^2/4),
    the mean kept; the first n values of the inverse transform (numpy.fft)."""
    rows = ["# n\tw\tL\tthen n lines: y\tfiltered y"]
    for n, w in [(20, 3), (64, 1), (300, 7)]:
        i = np.arange(n, dtype=np.float64)
        y = (100.0 + 40.0 * np.exp(-0.5 * ((i - 0.4 * n) / (0.05 * n + 1.0)) ** 2)
             + 5.0 * np.sin(2.9 * i)).astype(np.float32).astype(np.float64)
        L = 2
        while L < n + w:
            L *= 2
        c = np.fft.rfft(np.concatenate([y, np.zeros(L - n)]))
        f = np.arange(len(c))
        gain = np.maximum(0.0, 1.0 - (w * f / (2.0 * L)) ** 2)
        gain[0] = 1.0
        gain[-1] = max(0.0, 1.0 - w * w / 4.0)
        out = np.fft.irfft(c * gain, L)[:n]
        rows.append("%d\t%d\t%d" % (n, w, L))
        rows += ["%.9g\t%.9g" % (a, b) for a, b in zip(y, out)]
    return "\n".join(rows) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "x_space_reference.tsv"), "w") as f:
        f.write(reference())
    with open(os.path.join(OUT, "tof_roots.tsv"), "w") as f:
        f.write(tof_roots())
    with open(os.path.join(OUT, "fourier_filter.tsv"), "w") as f:
        f.write(fourier_oracle())
    with built_program(NWL_PROGRAM, "nwl") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
