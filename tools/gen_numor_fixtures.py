"""Fixtures of the numor-data tests (murvlib/tests/data/numor_data/).

Sources and how each file is derived:
  * Numor files of the D20, D1A, D1B (one-F and two-F layouts), D2B and D4 instruments,
    written here from the letter-block layout alone: a line of ten letters, a control
    line of ten 8-column integers (count of values, count of text lines), the text lines,
    then the data lines (F: five 16-column reals, I: ten 8-column integers, J: eight
    10-column integers; the last line holds only what is left). Counts follow small
    integer rules (printed in each file's *.expected) so that sums and means check by hand.
  * <numor>.expected: the values each numor must read back as, one "field value" per line,
    computed here from the numbers written (milliseconds and thousandths of a degree
    scaled by 0.001).
  * implied_decimals.txt / implied_decimals.golden: 5F16.8 lines read by gfortran
    (list-directed output of each value with ES16.8), the golden values of fields without
    a decimal point (123 reads as 1.23e-6).
  * compressed/102577.Z: the one-F D1B numor compressed with `compress` (ncompress).
  * Single-crystal numors 300001 (D9), 300002 and 300003 (D10), 300004 to 300006 (D16),
    300010 and 300011 (D19): R, A, I and F header blocks, then per frame an S line, an F
    block (time in ms, monitor, total counts, angles in thousandths of a degree) and an I
    block of pixel counts. Value k of the header's F block is k / 4; I block 1 holds the
    sizes at values 5, 7 and 24 and 11..17 at values 25..31; frame k's values are 1000 k,
    5000 + k, 600 + k and 10000 + 500 k + 10 a for angle a = 0, 1, ...; pixel p of frame k
    counts 100 k + p. Each file's comment in sxtal() says what it shows.
  * Calibration files of D1A, D2B, D4 and D20 in their layouts, and merge references:
    d4_one.merge, d4_two.merge, d1a_raw.merge, d1a_calib.merge hold x, y, sigma, nd of
    every grid point, from scipy.interpolate.CubicSpline with bc_type ((1, s0), (1, sn)),
    s0 and sn the slopes of the first and last chords, averaged over the detectors whose
    range holds the point, in double precision.

Run with Debian's python3 (numpy, scipy), gfortran and ncompress installed:
    /usr/bin/python3 tools/gen_numor_fixtures.py
The output is byte-identical when re-run.
"""
import os
import subprocess

import numpy as np
from scipy.interpolate import CubicSpline

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "murvlib", "tests", "data", "numor_data")


def ctrl(*v):
    v = list(v) + [0] * (10 - len(v))
    return "".join("%8d" % x for x in v)


def text_lines(texts):
    return [t[:80] for t in texts]


def block_r(numor, texts=(), v3=0):
    return ["R" * 10, ctrl(numor, len(texts), v3)] + text_lines(texts)


def block_a(chars_lines, texts=()):
    data = [l.ljust(80)[:80] for l in chars_lines]
    n = sum(len(l.rstrip()) for l in chars_lines) if len(chars_lines) == 1 else 80 * len(chars_lines)
    return ["A" * 10, ctrl(n, len(texts))] + text_lines(texts) + [d.rstrip() for d in data]


def fval(x):
    return ("%16.8f" % x) if abs(x) < 1e7 else ("%16.6E" % x)


def chunks(values, k):
    return [values[i:i + k] for i in range(0, len(values), k)]


def block_f(values, texts=("F block",)):
    out = ["F" * 10, ctrl(len(values), len(texts))] + text_lines(texts)
    out += ["".join(fval(v) for v in c) for c in chunks(values, 5)]
    return out


def block_i(values, texts=()):
    out = ["I" * 10, ctrl(len(values), len(texts))] + text_lines(texts)
    out += ["".join("%8d" % v for v in c) for c in chunks(values, 10)]
    return out


def block_j(values, texts=()):
    out = ["J" * 10, ctrl(len(values), len(texts))] + text_lines(texts)
    out += ["".join("%10d" % v for v in c) for c in chunks(values, 8)]
    return out


def block_s(values=(1, 2, 3, 4, 0, 6)):
    return ["S" * 10, ctrl(*values)]


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def expected(name, pairs):
    with open(os.path.join(OUT, name + ".expected"), "w", newline="\n") as f:
        for k, v in pairs:
            f.write("%s %s\n" % (k, v))


def a1(instr):
    return block_a([instr.ljust(4) + "user01    27-Dec-26 10:11:12"])


# ---- D20 ----------------------------------------------------------------------------------

def d20():
    counts = [100 + (j % 50) for j in range(1600)]
    f5 = [0.0] * 52
    f5[50], f5[51] = 250000.0, 120.5
    f6 = [0.0, 295.0, 294.5, 293.75, 4.25]
    lines = ["header line before the blocks"]
    lines += block_r(54321, ["run"])
    lines += a1("D20")
    lines += block_a(["SAMPLE             :silicon powder Experimentalist: A.B."])
    lines += block_f([0.0, 0.0, 0.0, 2.41])
    lines += block_f([1.0]) + block_f([2.0]) + block_f([3.0])
    lines += block_f(f5) + block_f(f6)
    lines += block_s()
    lines += block_j(counts)
    write("054321", lines)
    expected("054321", [("numor", 54321), ("instrument", "D20"), ("title", "silicon powder--"),
                        ("wavelength", 2.41), ("monitor", 250000.0), ("time", 120.5),
                        ("tset", 295.0), ("treg", 294.5), ("tsample", 293.75), ("start", 4.25),
                        ("sum_counts", sum(counts))])


# ---- D1A ----------------------------------------------------------------------------------

D1A_FRAMES = 3
D1A_CELLS = 25


def d1a_counts(f, c):
    return 10 * f + c  # frame f (1..), cell c (1..)


def d1a_records(frames, cells, start_mdeg=150000, step_mdeg=50, nangles=1):
    vals = []
    for f in range(1, frames + 1):
        vals += [1000 + 10 * f, 2000 + f, start_mdeg + (f - 1) * step_mdeg] + [0] * (nangles - 1)
        vals += [d1a_counts(f, c) for c in range(1, cells + 1)]
    return vals


def d1a():
    i1 = [0] * 24
    i1[3], i1[4], i1[6], i1[23] = 2, 1, D1A_FRAMES, D1A_CELLS
    f1 = [0.0] * 50
    f1[17] = 1.911
    f1[45:50] = [10.0, 11.0, 12.0, 13.0, 14.0]
    lines = block_r(1234) + a1("D1A") + block_a(["Y2O3 standard"])
    lines += block_i(i1) + block_f(f1) + block_s() + block_i(d1a_records(D1A_FRAMES, D1A_CELLS))
    write("001234", lines)
    expected("001234", [("numor", 1234), ("title", "Y2O3 standard"), ("n_frames", 3), ("n_pixels", 25),
                        ("monitor", (1010 + 1020 + 1030) / 3.0), ("time", 0.001 * (2001 + 2002 + 2003)),
                        ("wavelength", 1.911), ("angle_f2", 150.05), ("count_c7_f3", d1a_counts(3, 7))])


# ---- D1B ----------------------------------------------------------------------------------

def d1b_one_f(numor=102577):
    i1 = [0] * 8
    i1[7] = 77
    f1 = [0.0] * 48
    f1[17] = 2.52
    f1[45:48] = [1.5, 1.6, 1.7]
    counts = [5 * j for j in range(1, 401)]
    lines = block_r(numor) + a1("D1B") + block_a(["Nickel oxide"])
    lines += block_i(i1) + block_f(f1) + block_s() + block_i([50000, 60000, 10000] + counts)
    return lines, counts


def d1b():
    lines, counts = d1b_one_f()
    write("102577", lines)
    expected("102577", [("numor", 102577), ("step", 0.1), ("n_pixels", 400), ("monitor", 50000.0),
                        ("time", 60.0), ("start", 10.0), ("sum_counts", sum(counts))])
    lines, _ = d1b_one_f(102576)
    write("102576", lines)
    # two-F layout: I1 sizes, F2 time/monitor/counts/angles, I2 counts
    i1 = [0] * 31
    i1[3], i1[4], i1[8], i1[23] = 1, 2, 3, 400
    i1[24:31] = [1, 2, 3, 4, 5, 6, 7]
    f1 = [0.0] * 50
    f1[17] = 2.52
    f1[45:50] = [1.5, 1.6, 1.7, 1.8, 1.9]
    f2 = [30000.0, 40000.0, 123456.0, 10000.0, 20000.0]
    counts = [3 * j + 1 for j in range(1, 401)]
    lines = block_r(102600) + a1("D1B") + block_a(["Two F"]) + block_i(i1) + block_f(f1)
    lines += block_s() + block_f(f2) + block_i(counts)
    write("102600", lines)
    expected("102600", [("time", 30.0), ("monitor", 40000.0), ("fv3", 123456.0), ("fv4", 10.0),
                        ("fv5", 20.0), ("sum_counts", sum(counts))])


# ---- D2B ----------------------------------------------------------------------------------

def d2b():
    frames, cells, nang = 3, 128, 1
    i1 = [0] * 31
    i1[3], i1[4], i1[6], i1[8], i1[23] = 1, nang, frames, 2, cells
    f1 = [0.0] * 50
    f1[17] = 1.594
    f1[35:38] = [5.0, 0.05, 150.0]
    f1[45:50] = [4.0, 4.1, 4.2, 0.0, 0.0]
    lines = block_r(200001) + a1("D2B") + block_a(["Corundum".ljust(72) + "2theta"]) + block_i(i1) + block_f(f1)
    for k in range(1, frames + 1):
        lines += block_f([1000.0 * k, 500.0 + k, 7.0 * k, 5000.0 + 25.0 * k])
        lines += block_i([k + j for j in range(cells)])
    write("200001", lines)
    expected("200001", [("n_frames", 3), ("monitor", (501 + 502 + 503) / 3.0), ("time", 6.0),
                        ("angle_f3", 5.075), ("count_c10_f2", 2 + 9)])


# ---- D4 -----------------------------------------------------------------------------------

def d4_counts(numor_shift, cell, bank):
    return 100.0 + 10.0 * bank + 20.0 * np.sin(0.3 * cell + numor_shift) + 0.5 * cell


def d4_numor(numor, angle, monitor, shift):
    f1 = [0.0] * 40
    f1[0], f1[1], f1[4], f1[10], f1[11] = monitor, 30.0, 0.7, angle, angle
    for i in range(30, 39):
        f1[i] = 100.0 + i
    lines = block_r(numor) + a1("d4") + block_a(["Title : vitreous silica  Subtitle"]) + block_f(f1)
    lines += block_f([2.5, 3.0, 3.5])
    for b in range(1, 10):
        lines += block_i([int(round(d4_counts(shift, m, b))) for m in range(1, 65)])
    return lines


def spline_end_secants(x, y):
    s0 = (y[1] - y[0]) / (x[1] - x[0])
    sn = (y[-1] - y[-2]) / (x[-1] - x[-2])
    return CubicSpline(x, y, bc_type=((1, s0), (1, sn)))


def write_merge(name, x, y, sg, nd):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        for a, b, c, d in zip(x, y, sg, nd):
            f.write("%.6f %.8e %.8e %d\n" % (a, b, c, d))


def merge(curves, lo, hi, step):
    """curves: list of (x array, y array, weight); grid average as the merge does."""
    n = int(np.floor(float(np.float32(hi) - np.float32(lo)) / float(np.float32(step)) + 0.5)) + 1
    xs, ys, ss, nds = [], [], [], []
    splines = [(cx[0], cx[-1], spline_end_secants(cx, cy), w) for cx, cy, w in curves]
    for i in range(n):
        x = np.float32(np.float32(lo) + np.float32(i) * np.float32(step))  # as the library's grid
        tot, sg, cnt = 0.0, 0.0, 0
        for a, b, sp, w in splines:
            if a <= x <= b:
                v = float(sp(float(x)))
                tot += v
                sg += w * v
                cnt += 1
        xs.append(float(x))
        ys.append(tot / cnt if cnt else 0.0)
        ss.append(abs(sg) / cnt ** 2 if cnt else 1.0)
        nds.append(cnt)
    return xs, ys, ss, nds


def d4_curves(numors, mnorm):
    curves = []
    for angle, monitor, shift in numors:
        for b in range(1, 10):
            x = np.array([angle + 15.0 * (b - 1) + 0.125 * (m - 1) for m in range(1, 65)], dtype=np.float64)
            y = np.array([round(d4_counts(shift, m, b)) * mnorm / monitor for m in range(1, 65)])
            curves.append((x, y, mnorm / monitor))
    return curves


def d4():
    write("400001", d4_numor(400001, 10.0, 1.0e6, 0.0))
    write("400002", d4_numor(400002, 10.0625, 2.0e6, 0.4))
    xs = merge(d4_curves([(10.0, 1.0e6, 0.0)], 1.0e6), 10.0, 137.875, 0.125)
    write_merge("d4_one.merge", *xs)
    xs = merge(d4_curves([(10.0, 1.0e6, 0.0), (10.0625, 2.0e6, 0.4)], 1.0e6), 10.0, 137.9375, 0.125)
    write_merge("d4_two.merge", *xs)


# ---- D1A merge references -----------------------------------------------------------------

D1A_POS = [0.05 * i for i in range(25)]
D1A_POS[0] = 0.5
D1A_EFF = [1.0 + 0.01 * ((3 * i) % 7) for i in range(25)]


def d1a_merge_refs():
    """Angles in single precision as the numor holds them (0.001 times thousandths)."""
    f32 = np.float32
    frames, cells = D1A_FRAMES, D1A_CELLS
    angles = [f32(0.001) * f32(150000 + 50 * f) for f in range(frames)]
    monitors = [1000 + 10 * f for f in range(1, frames + 1)]
    step = abs(angles[0] - angles[1])
    # without a calibration: cell c at a - 6 (c - 1), raw counts
    curves, lo, hi = [], f32(1e10), f32(-1e10)
    for c in range(cells, 0, -1):
        x = np.array([a - f32(6.0) * f32(c - 1) for a in angles], dtype=np.float32)
        y = np.array([float(d1a_counts(f, c)) for f in range(1, frames + 1)])
        curves.append((x.astype(np.float64), y, 1.0))
        lo, hi = min(lo, x.min()), max(hi, x.max())
    write_merge("d1a_raw.merge", *merge(curves, lo, hi, step))
    # with a calibration (positions and efficiencies as the file gives them)
    pos = [f32(float("%.4f" % p)) for p in D1A_POS]
    eff = [f32(float("%.4f" % e)) for e in D1A_EFF]
    mnorm = float(monitors[0])
    curves, lo, hi = [], f32(1e10), f32(-1e10)
    for c in range(cells, 0, -1):
        x = np.array([a + pos[0] + (pos[c - 1] if c >= 2 else f32(0.0)) for a in angles], dtype=np.float32)
        y = np.array([mnorm * d1a_counts(f, c) / (float(eff[c - 1]) * monitors[f - 1]) for f in range(1, frames + 1)])
        curves.append((x.astype(np.float64), y, 1.0 / float(eff[c - 1])))
        lo, hi = min(lo, x.min()), max(hi, x.max())
    write_merge("d1a_calib.merge", *merge(curves, lo, hi, step))


# ---- calibration files --------------------------------------------------------------------

def calibrations():
    write("d1a.cal", ["D1A calibration", " ".join("%.4f" % p for p in D1A_POS),
                      " ".join("%.4f" % e for e in D1A_EFF)])
    write("d1a_short.cal", ["D1A calibration", " ".join("%.4f" % p for p in D1A_POS),
                            " ".join("%.4f" % e for e in D1A_EFF[:24])])
    lines = ["D2B calibration", "efficiencies"]
    for det in range(1, 129):
        vals = [1.0 + 0.001 * det + 0.0001 * m for m in range(1, 129)]
        if det == 5:
            vals[9] = -1.0
        lines += [" ".join("%.5f" % v for v in c) for c in chunks(vals, 6)]
    lines += ["angles"] + [" ".join("%.3f" % (0.5 + 1.25 * (i + j)) for j in range(8)) for i in range(0, 128, 8)]
    lines += ["zones"] + ["1 128 129 256"] + ["%d %d %d %d" % (2, 120, 140, 250)] * 63
    write("d2b.cal", lines)
    lines = ["# D4 calibration", "angles"] + ["%d %.4f" % (b, 0.01 * b) for b in range(1, 10)]
    lines += ["", "effic", "# detector cell efficiency"]
    lines += ["%d %d %.4f" % (b, m, 1.0 + 0.001 * m) for b in (1, 2) for m in range(1, 65)]
    lines += ["2 10 -1.0"]
    write("d4.cal", lines)
    write("d4_bad_cell.cal", ["angles"] + ["%d 0.0" % b for b in range(1, 10)] + ["effic", "3 65 1.0"])
    pos = [0.1 * i for i in range(1600)]
    eff = [1.0 + 0.0001 * i for i in range(1600)]
    write("d20.cal", ["D20 calibration of the test"] + [" ".join("%.3f" % p for p in c) for c in chunks(pos, 10)]
          + [" ".join("%.5f" % e for e in c) for c in chunks(eff, 7)])


# ---- implied decimals through gfortran ----------------------------------------------------

def implied_decimals():
    rows = ["             123          12.5E2        -4567890     0.000000010            1e-3",
            "               1      -12345.678          +77.00       314159265              -0"]
    with open(os.path.join(OUT, "implied_decimals.txt"), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")
    src = """program r
  real :: v(5)
  integer :: i, u
  open(newunit=u, file='implied_decimals.txt', status='old')
  do i = 1, 2
    read(u, '(5F16.8)') v
    write(*, '(5ES16.8)') v
  end do
end program r
"""
    with built_program(src, "r") as exe:
        out = subprocess.run([exe], cwd=OUT, check=True, capture_output=True, text=True).stdout
    with open(os.path.join(OUT, "implied_decimals.golden"), "w", newline="\n") as f:
        f.write(out)


def compressed():
    d = os.path.join(OUT, "compressed")
    os.makedirs(d, exist_ok=True)
    src = os.path.join(OUT, "102577")
    data = subprocess.run(["compress", "-c", src], check=True, capture_output=True).stdout
    with open(os.path.join(d, "102577.Z"), "wb") as f:
        f.write(data)


# ---- single-crystal numors: D9, D10, D16 and D19 -------------------------------------------

def sx_a2(title, scan):
    return block_a([title.ljust(72) + scan.ljust(8)])


def sx_i1(n_angles, n_frames, n_pixels, detector=2):
    v = [0] * 31
    v[1], v[3], v[4], v[6], v[8], v[23] = detector, 3, n_angles, n_frames, 1, n_pixels
    for k in range(7):
        v[24 + k] = 11 + k
    return block_i(v)


def sx_f1():
    return block_f([0.25 * k for k in range(1, 51)])  # value k is k / 4


def sx_header(instr, numor, title, scan, n_angles, n_frames, n_pixels, detector=2):
    return (block_r(numor, ["run"]) + a1(instr) + sx_a2(title, scan)
            + sx_i1(n_angles, n_frames, n_pixels, detector) + sx_f1())


def sx_frame_values(k, n_angles):
    # time in ms, monitor, total counts, then the angles in thousandths of a degree
    return [1000.0 * k, 5000.0 + k, 600.0 + k] + [10000.0 + 500.0 * k + 10.0 * a for a in range(n_angles)]


def sx_counts(k, n_pixels):
    return [100 * k + p for p in range(1, n_pixels + 1)]


def sx_frame(k, n_angles, n_pixels, values=None):
    v = sx_frame_values(k, n_angles) if values is None else values
    return block_s((k, 0, 0, 0, 0, 0)) + block_f(v) + block_i(sx_counts(k, n_pixels))


def sxtal():
    # D9: three frames of one angle and six pixels; frame 2 has an empty F block.
    lines = sx_header("D9", 300001, "Ylid at 20 K", "omega", 1, 3, 6)
    for k in (1, 2, 3):
        lines += sx_frame(k, 1, 6, [] if k == 2 else None)
    write("300001", lines)
    # D10: four angles, frames of seven values, so a q-scan whatever A block 2 says.
    lines = sx_header("D10", 300002, "Q-scan of D10", "omega", 4, 2, 4)
    for k in (1, 2):
        lines += sx_frame(k, 4, 4)
    write("300002", lines)
    # D10 of the point detector: value 2 of I block 1 is 1.
    write("300003", sx_header("D10", 300003, "Point detector", "omega", 1, 1, 1, detector=1) + sx_frame(1, 1, 1))
    # D16: one angle; frames of exactly four values keep the scan type; a frame without
    # values fails (300005), and so does a frame whose I block lacks a count (300006).
    lines = sx_header("D16", 300004, "D16 scan", "phi", 1, 2, 4)
    for k in (1, 2):
        lines += sx_frame(k, 1, 4)
    write("300004", lines)
    lines = sx_header("D16", 300005, "D16 broken", "phi", 1, 2, 4) + sx_frame(1, 1, 4) + sx_frame(2, 1, 4, [])
    write("300005", lines)
    lines = sx_header("D16", 300006, "D16 short", "phi", 1, 1, 4)
    lines += block_s((1, 0, 0, 0, 0, 0)) + block_f(sx_frame_values(1, 1)) + block_i(sx_counts(1, 3))
    write("300006", lines)
    # D19: five frames of a 2 x 3 detector, every frame block nine lines long; blank scan type.
    lines = sx_header("D19", 300010, "D19 frames", "", 1, 5, 6)
    for k in range(1, 6):
        lines += sx_frame(k, 1, 6)
    write("300010", lines)
    # D19 whose second frame block is one line longer: frame 3 is not where the first
    # block's length puts it.
    lines = sx_header("D19", 300011, "D19 uneven", "", 1, 3, 6)
    for k in range(1, 4):
        lines += sx_frame(k, 1, 6) + (["extra line"] if k == 2 else [])
    write("300011", lines)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    d20()
    d1a()
    d1b()
    d2b()
    d4()
    d1a_merge_refs()
    calibrations()
    implied_decimals()
    compressed()
    sxtal()
