#!/usr/bin/python3
"""Writes the reference graduations of the classic plot program's automatic axis search, for
classic_plot/tests/tavimore_drawing_test.cpp.

The search is transcribed in numpy float32, every product, difference and quotient rounded
to single precision as the program computes it:

- step = 0.1 (hi - lo); p = trunc(log10(step)); while p < 1 the range is multiplied by 10
  (m counts the scalings) and step and p are taken again;
- u = 10**p; q = trunc(step / u), plus 1 when |q - step / u| > 1e-6; step = u q;
- first = u r, r = trunc(lo / u), less 1 when lo / u is negative and not whole;
- count = the smallest n >= 0 with first + n step >= hi; last = first + count step;
- lo, hi, step, first and last divided by 10**m.

Each row: lo and hi given, then step, count, first and last, with 9 significant digits.
Run with Debian's /usr/bin/python3 from any directory (python3-numpy installed):

    /usr/bin/python3 tools/gen_tavimore_graduations.py

Output: classic_plot/tests/data/graduations_reference.tsv.
"""
import math
import os

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "graduations_reference.tsv")
F = numpy.float32
EPS = F(1.0e-6)

RANGES = [(0, 100), (3, 97), (0.25, 0.75), (-37, -3), (0.12, 0.57), (5, 95), (0, 1234), (-10, 111),
          (-22, 123.2), (0.5, 0.5001), (1.0e-4, 3.0e-4), (-0.003, 0.002), (40000, 90000), (-1.0e6, 2.5e7)]


def ten_to(n):
    r = F(1)
    for _ in range(n):
        r = F(r * F(10))
    return r


def search(lo, hi):
    lo, hi = F(lo), F(hi)
    step = F(F(0.1) * F(hi - lo))
    p = int(math.trunc(float(numpy.log10(step))))
    m = 0
    while p < 1:
        m += 1
        lo = F(F(10) * lo)
        hi = F(F(10) * hi)
        step = F(F(0.1) * F(hi - lo))
        p = int(math.trunc(float(numpy.log10(step))))
    u = ten_to(p)
    ratio = F(step / u)
    q = int(math.trunc(float(ratio)))
    if abs(F(F(q) - ratio)) > EPS:
        q += 1
    step = F(u * F(q))
    ratio = F(lo / u)
    r = int(math.trunc(float(ratio)))
    if ratio < 0 and F(r) != ratio:
        r -= 1
    first = F(u * F(r))
    count = 0
    while F(first + F(F(count) * step)) < hi:
        count += 1
    last = F(first + F(F(count) * step))
    if m > 0:
        scale = ten_to(m)
        step, first, last = F(step / scale), F(first / scale), F(last / scale)
    return step, count, first, last


def main():
    rows = ["# lo\thi\tstep\tcount\tfirst\tlast (numpy float32 transcription of the automatic graduations)"]
    for lo, hi in RANGES:
        step, count, first, last = search(lo, hi)
        rows.append("\t".join(["%.9g" % F(lo), "%.9g" % F(hi), "%.9g" % step, str(count), "%.9g" % first,
                               "%.9g" % last]))
    with open(OUT, "w", encoding="ascii") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
