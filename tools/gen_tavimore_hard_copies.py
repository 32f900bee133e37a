#!/usr/bin/python3
"""The coordinate lines of the classic plot program's PostScript and HP-GL copies of one
fixture plot, transcribed independently in numpy float32.

The fixture (the same in classic_plot/tests/tavimore_hard_copies_test.cpp, test
HardCopies.CoordinatesMatchTheFloat32Transcription): 21 points at 10, 11, ..., 30 degrees
with the intensities of YS below, drawn as circles of size 2 joined by a line, on the
screen's frame 0.7 x 0.7 of the window whose automatic graduations run from 10 to 30 by 2
and from 0 to 1000 by 100 (10 intervals each, 5 minor intervals).

From the rules of the page and the plotter file:
  - the page box (0, 612, 396, 792) in portrait and (0, 792, 0, 612) in landscape; the frame
    w = INT(0.7 W + 0.5), m = INT((W - (50 + 25 + largeur w 1.428571)) 0.5 + 0.5),
    X1 = left + m + 75, X2 = right - m, height INT(0.7 H + 0.5), n = INT((H - height) 0.5 + 0.5),
    Y1 = bottom + n, Y2 = top - n; points per data unit coef_gr / frame size * page frame size;
  - the HP-GL frame 9000 largeur 1.428571 wide centred on 6000, 1200 to 6500;
  - a point at X1 + (x - first_X) coef_X, Y1 + (y - first_y) coef_Y, y clamped into the frame;
  - the graduations at i W / nb from the left edge, the minor ones at x - (k / 5) s.
Each value is a float32 operation in the order written; numbers are written as Fortran F8.2
(PostScript) and F6.0 (HP-GL) from their exact binary values, which Python's % formatting
also rounds from.

Writes classic_plot/tests/data/hard_copies/reference_lines.txt: for each of "portrait",
"landscape" and "hpgl" a line "# <name>" then the expected lines, in the order the file
must hold them (other lines may come between them).

Run: /usr/bin/python3 tools/gen_tavimore_hard_copies.py
"""
import os

import numpy as np

f = np.float32
YS = [0, 10, 20, 50, 100, 200, 400, 700, 1000, 700, 400, 200, 100, 50, 20, 10, 0, 5, 15, 25, 35]
XS = [10 + i for i in range(21)]
LARGEUR = f(0.7)
HAUTEUR = f(0.7)
FIRST_X, LAST_X, FIRST_Y, LAST_Y = f(10), f(30), f(0), f(1000)
COEF_X = f(LARGEUR / f(LAST_X - FIRST_X))
COEF_Y = f(HAUTEUR / f(LAST_Y - FIRST_Y))
NB = 10
MINOR = 5
ONE_OVER_SEVEN_TENTHS = f(1.428571)


def fw(v, w, d):
    # Fortran's Fw.0 keeps the decimal point.
    s = "%*.*f" % (w, d, float(v)) if d > 0 else "%*.0f." % (w - 1, float(v))
    return s if len(s) <= w else "*" * w


def coord(v):
    return " " + fw(v, 8, 2)


def move(x, y):
    return coord(x) + coord(y) + " moveto"


def line(x, y):
    return coord(x) + coord(y) + " lineto"


def page(box):
    left, right, bottom, top = (f(v) for v in box)
    W, H = f(right - left), f(top - bottom)
    w = int(f(f(f(0.7) * W) + f(0.5)))
    used = f(f(75) + f(f(LARGEUR * f(w)) * ONE_OVER_SEVEN_TENTHS))
    m = int(f(f(f(W - used) * f(0.5)) + f(0.5)))
    x1 = f(f(f(left + f(m)) + f(50)) + f(25))
    x2 = f(right - f(m))
    width = f(x2 - x1)
    height = f(int(f(f(f(0.7) * H) + f(0.5))))
    n = int(f(f(f(H - height) * f(0.5)) + f(0.5)))
    y1, y2 = f(bottom + f(n)), f(top - f(n))
    cx = f(f(COEF_X / LARGEUR) * width)
    cy = f(f(COEF_Y / HAUTEUR) * height)
    return x1, x2, y1, y2, width, height, cx, cy


def points(x1, x2, y1, y2, cx, cy):
    out = []
    for x, y in zip(XS, YS):
        px = f(x1 + f(f(f(x) - FIRST_X) * cx))
        py = f(y1 + f(f(f(y) - FIRST_Y) * cy))
        if x1 <= px <= x2:
            out.append((px, min(max(py, y1), y2)))
    return out


def postscript(box):
    x1, x2, y1, y2, width, height, cx, cy = page(box)
    lines = []
    pts = points(x1, x2, y1, y2, cx, cy)
    lines += [coord(x) + coord(y) + coord(f(2)) + " 0.00 360.00  arc stroke" for x, y in pts]
    lines.append(move(*pts[0]))
    lines += [line(x, y) for x, y in pts[1:]]
    lines += [move(x1, y1), line(x1, y2), line(f(x1 + width), y2), line(f(x1 + width), y1), line(x1, y1)]
    offsets = [f(f(f(i) * width) / f(NB)) for i in range(NB + 1)]
    step = f(offsets[1] - offsets[0])
    for i, p in enumerate(offsets):
        x = f(x1 + p)
        lines += [move(x, y1), line(x, f(y1 + f(8))), move(x, y2), line(x, f(y2 - f(8)))]
        if i >= 1:
            for k in range(1, MINOR):
                xk = f(x - f(f(f(k) / f(MINOR)) * step))
                lines += [move(xk, y1), line(xk, f(y1 + f(4))), move(xk, y2), line(xk, f(y2 - f(4)))]
    offsets = [f(f(f(j) * height) / f(NB)) for j in range(NB + 1)]
    step = f(offsets[1] - offsets[0])
    for j, q in enumerate(offsets):
        y = f(y1 + q)
        lines += [move(x1, y), line(f(x1 + f(8)), y), move(x2, y), line(f(x2 - f(8)), y)]
        if j >= 1:
            for k in range(1, MINOR):
                yk = f(y - f(f(f(k) / f(MINOR)) * step))
                lines += [move(x1, yk), line(f(x1 + f(4)), yk), move(x2, yk), line(f(x2 - f(4)), yk)]
    return lines


def hpgl():
    width = f(f(f(9000) * LARGEUR) * ONE_OVER_SEVEN_TENTHS)
    x1 = f(f(6000) - f(f(0.5) * width))
    x2 = f(x1 + width)
    y1, y2 = f(1200), f(6500)
    cx = f(f(COEF_X / LARGEUR) * width)
    cy = f(f(COEF_Y / HAUTEUR) * f(5300))

    def unit(v):
        return fw(v, 6, 0)

    pu = lambda x, y: " PU" + unit(x) + "," + unit(y)
    pd = lambda x, y: " PD" + unit(x) + "," + unit(y)
    lines = [pu(x1, y1), pd(x1, y2), pd(x2, y2), pd(x2, y1), pd(x1, y1)]
    offsets = [f(f(f(i) * width) / f(NB)) for i in range(NB + 1)]
    for p in offsets:
        x = f(x1 + p)
        lines += [pu(x, y1), pd(x, f(y1 + f(80))), pu(x, y2), pd(x, f(y2 - f(80)))]
    pts = points(x1, x2, y1, y2, cx, cy)
    for x, y in pts:
        lines += [pu(x, y), " CI  40.00;"]
    lines.append(pu(*pts[0]))
    lines += [pd(x, y) for x, y in pts[1:]]
    return lines


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "classic_plot", "tests", "data", "hard_copies", "reference_lines.txt")
    with open(out, "w") as fh:
        for name, lines in (("portrait", postscript((0, 612, 396, 792))),
                            ("landscape", postscript((0, 792, 0, 612))), ("hpgl", hpgl())):
            fh.write("# " + name + "\n")
            for l in lines:
                fh.write(l + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
