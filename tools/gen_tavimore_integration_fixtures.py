#!/usr/bin/python3
"""Fixtures of the classic plot program's integration and centroid.

gaussian_peak.tsv: a Gaussian of height 1000 and standard deviation 0.08 centred at 21.013 on
a flat background of 50, at 101 points 20.00, 20.02, ... 22.00, as single-precision values,
with the reference figures by numpy in double precision: numpy.trapz of y - 50 between the
points 11 and 91 (20.2 to 21.8), the centre of mass of y - 50 there and 2.3548 s.

integration_*.golden and centroid_window.golden: the lines the integration writes into its
window (with and without the raw-data error line) and its results file, and the lines of
the centroid window over the drawn range 20.2 to 21.8, written by gfortran with the
program's formats from the same single-precision sums (the trapezoids above the line
through the two clicked levels, both at 50; the centroid's three-point background means). The results file holds a second line, for
the levels 61.25 at the right limit and 48.5 at the left one, above the peak's tails.
Run with /usr/bin/python3 (numpy, gfortran)."""
import os
import subprocess

import numpy as np

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "processing")

CENTRE, SIGMA, HEIGHT, FLAT = 21.013, 0.08, 1000.0, 50.0
I1, I2 = 11, 91  # 1-based limits of the integration


def peak():
    x = (20.0 + 0.02 * np.arange(101)).astype(np.float32)
    y = (FLAT + HEIGHT * np.exp(-0.5 * ((x.astype(np.float64) - CENTRE) / SIGMA) ** 2)).astype(np.float32)
    xs, net = x[I1 - 1:I2].astype(np.float64), y[I1 - 1:I2].astype(np.float64) - FLAT
    rows = ["# x\ty  (then: # trapz centroid fwhm of the points %d..%d above %g, numpy)" % (I1, I2, FLAT)]
    rows += ["%.9g\t%.9g" % (a, b) for a, b in zip(x, y)]
    rows.append("# %.9g\t%.9g\t%.9g" % (np.trapz(net, xs), np.sum(net * xs) / np.sum(net), 2.0 * np.sqrt(2.0 * np.log(2.0)) * SIGMA))
    return "\n".join(rows) + "\n"


PROGRAM = r"""
program integ
  implicit none
  real :: x(101), y(101), sg(101), b1, b2, s, t, pp, q, e, c, ymax, dx, a, sm, sn, v1, v2
  real :: bl, br, slope, s0, s1, xmax, ic, is, m2, fwhm, third, bmax, nk, nk1
  character(len=256) :: line
  integer :: i, k, i1, i2, ia, ib, u
  open(1, file='gaussian_peak.tsv', status='old')
  read(1, '(a)') line
  do i = 1, 101
    read(1, *) x(i), y(i)
  end do
  close(1)
  sg = sqrt(y)
  i1 = 11
  i2 = 91
  open(3, file='integration_results.golden', status='replace')
  write(3, '(a)') '        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part'
  do u = 0, 1
    if (u == 0) then
      b1 = 50.0
      b2 = 50.0
    else
      b1 = 48.5
      b2 = 61.25
    end if
    s = (b2 - b1) / (x(i2) - x(i1))
    t = 0.0; pp = 0.0; q = 0.0; e = 0.0
    do k = i1 + 1, i2
      dx = x(k) - x(k-1)
      a = dx * ((y(k) + y(k-1)) / 2.0 - (bg(x(k)) + bg(x(k-1))) / 2.0)
      t = t + a
      if (a >= 0.0) then
        pp = pp + a
      else
        q = q + a
      end if
      e = e + (dx / 2.0) * sqrt(sg(k-1)*sg(k-1) + sg(k)*sg(k) + var(x(k-1)) + var(x(k)))
    end do
    sm = 0.0; sn = 0.0
    ymax = -huge(1.0)
    do k = i1, i2
      sm = sm + (y(k) - bg(x(k))) * x(k)
      sn = sn + (y(k) - bg(x(k)))
      ymax = max(ymax, y(k))
    end do
    c = sm / sn
    write(3, '(5f10.2,3f15.2)') x(i1), x(i2), c, y(i1), y(i2), t, pp, q
    if (u == 1) cycle
    open(2, file='integration_window.golden', status='replace')
    call window(.false.)
    close(2)
    open(2, file='integration_window_raw.golden', status='replace')
    call window(.true.)
    close(2)
  end do
  close(3)

  ! The centroid over the drawn range 20.2 .. 21.8.
  ia = 0; ib = 0
  do i = 1, 101
    if (20.2 <= x(i) .and. x(i) <= 21.8) then
      if (ia == 0) ia = i
      ib = i
    end if
  end do
  ymax = 1.0e-9
  xmax = 0.0
  do i = ia, ib
    if (y(i) > ymax) then
      ymax = y(i)
      xmax = x(i)
    end if
  end do
  third = 1.0 / 3.0
  bl = (y(ia) + y(ia+1) + y(ia+2)) * third
  br = (y(ib-2) + y(ib-1) + y(ib)) * third
  slope = (br - bl) / (x(ib) - x(ia))
  s0 = 0.0; s1 = 0.0
  do i = ia, ib
    s0 = s0 + cnet(i)
    s1 = s1 + cnet(i) * x(i)
  end do
  bmax = cbg(xmax)
  c = s1 / s0
  ic = 0.0
  do k = ia, ib
    if (x(k) >= c) then
      nk = cnet(k)
      nk1 = cnet(k-1)
      ic = nk1 + (nk - nk1) * (c - x(k-1)) / (x(k) - x(k-1))
      exit
    end if
  end do
  is = 0.0; m2 = 0.0
  do i = ia, ib
    if (y(i) > cbg(x(i))) is = is + y(i)
    m2 = m2 + cnet(i) * (x(i) - c) * (x(i) - c)
  end do
  fwhm = 2.0 * sqrt(2.0 * log(2.0)) * sqrt(abs(m2 / s0))
  open(2, file='centroid_window.golden', status='replace')
  write(2, '(a)') ''
  write(2, '(a)') '=> CENTROID:'
  write(2, '(a,f10.4)') '   . position             = ', c
  write(2, '(a,f10.0)') '   . intensity            = ', ic
  write(2, '(a,f10.0)') '   . integrated intensity = ', is
  write(2, '(a,f10.4)') '   . estimated FWHM       = ', fwhm
  write(2, '(a)') ''
  write(2, '(a)') '=> MAX. INTENSITY:'
  write(2, '(a,f10.4)') '   . position   = ', xmax
  write(2, '(a,f10.0)') '   . intensity  = ', ymax
  write(2, '(a,f10.0)') '   . background = ', bmax
  write(2, '(a,f10.0)') '   . Int. - BG  = ', ymax - bmax
  close(2)
contains
  subroutine window(raw)
    logical, intent(in) :: raw
    write(2, '(a)') ''
    write(2, '(a)') ' INTEGRATION:'
    write(2, '(a)') ' '
    write(2, '(a,f12.4)') '   . low limit            = ', x(i1)
    write(2, '(a,f12.4)') '   . up limit             = ', x(i2)
    write(2, '(a,f12.4)') '   . left background      = ', y(i1)
    write(2, '(a,f12.4)') '   . right background     = ', y(i2)
    write(2, '(a,f12.2)') '   . integrated intensity = ', t
    if (raw) write(2, '(a,f12.2)') '                        +/-', e
    write(2, '(a,f12.2)') '   . positive part        = ', pp
    write(2, '(a,f12.2)') '   . negative part        = ', q
    write(2, '(a)') ''
    write(2, '(a,f12.2)') '   . Centroid position    = ', c
    write(2, '(a)') ''
    write(2, '(a,f12.2)') '   . Max. of intensity    = ', ymax
    write(2, '(a)') ''
    write(2, '(a,f8.4)') '   . Estimated integral breath = ', t / ymax
  end subroutine window
  real function bg(xx)
    real, intent(in) :: xx
    bg = b1 + s * (xx - x(i1))
  end function bg
  real function var(xx)
    real, intent(in) :: xx
    v1 = sg(i1) * sg(i1)
    v2 = sg(i2) * sg(i2)
    var = v1 + (v2 - v1) * (xx - x(i1)) / (x(i2) - x(i1))
  end function var
  real function cbg(xx)
    real, intent(in) :: xx
    cbg = bl + slope * (xx - x(ia))
  end function cbg
  real function cnet(j)
    integer, intent(in) :: j
    cnet = y(j) - cbg(x(j))
  end function cnet
end program integ
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "gaussian_peak.tsv"), "w") as f:
        f.write(peak())
    with built_program(PROGRAM, "integ") as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
