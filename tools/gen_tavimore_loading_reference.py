#!/usr/bin/python3
"""Numpy float32 reference of the classic plot program's loading of its pattern fixtures.

Reads every fixture of classic_plot/tests/data/patterns/ with its layout's rules written
afresh in numpy (single precision, as the program stores them): the point count of a range,
the abscissae of equal steps, the intensities and the standard deviations (computed from the
counts, counter-weighted, normalised by time or by monitors). Writes
classic_plot/tests/data/loading_reference.tsv: file, format, slot, point, X, Y, sigma.
"""
import math
import os

import numpy as np

f32 = np.float32
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "classic_plot", "tests", "data")
PAT = os.path.join(DATA, "patterns")


def lines(name):
    with open(os.path.join(PAT, name)) as f:
        return f.read().split("\n")


def field(line, start, width):
    """A fixed field (1-based start column); blank reads as zero."""
    s = line[start - 1:start - 1 + width].strip()
    return f32(float(s)) if s else f32(0)


def fixed(records, widths, count, per_record=None):
    """count values of repeated fixed fields, per_record of them a record."""
    per = per_record or 10 * len(widths)
    out = []
    for rec in records:
        col = 1
        for k in range(per):
            if len(out) == count:
                return out
            w = widths[k % len(widths)]
            out.append(field(rec.ljust(col + w), col, w))
            col += w
        if len(out) == count:
            break
    return out


def words(line):
    return [f32(float(w)) for w in line.replace(",", " ").split()]


def count_of(thmin, step, thmax):
    return int(f32(f32(thmax - thmin) / step) + f32(1.5))


def steps(thmin, step, n):
    return [f32(thmin + f32(i) * step) for i in range(n)]


def sig(y):
    s = np.sqrt(f32(abs(y)))
    return f32(1) if s <= f32(1e-5) else s


def counter_weighted(pairs):
    ys, ss, cs = [], [], []
    for c, y in pairs:
        y = f32(1) if y <= f32(1e-5) else y
        c = f32(1) if c <= f32(1e-5) else c
        ys.append(y)
        ss.append(np.sqrt(f32(abs(y)) / c))
    return ys, ss


rows = []


def emit(name, fmt, slot, xs, ys, ss):
    for i, (x, y, s) in enumerate(zip(xs, ys, ss), 1):
        rows.append(f"{name}\t{fmt}\t{slot}\t{i}\t{float(x):.9g}\t{float(y):.9g}\t{float(s):.9g}")


# Format 1: two columns, a repeated abscissa dropped.
L = [l for l in lines("fmt1.xy") if l.strip() and l[0] not in "!#"]
pts = []
for l in L:
    x, y = words(l)
    if pts and abs(x - pts[-1][0]) < f32(1e-6):
        continue
    pts.append((x, y))
emit("fmt1.xy", 1, 1, [p[0] for p in pts], [p[1] for p in pts], [sig(p[1]) for p in pts])

# Format 2: range line, free-format intensities.
L = lines("fmt2.dat")
a, b, c = words(" ".join(L[0].split()[:3]))
n = count_of(a, b, c)
ys = [v for l in L[1:] for v in words(l)][:n]
emit("fmt2.dat", 2, 1, steps(a, b, n), ys, [sig(y) for y in ys])

# Format 3: range, ten (F2.0, F6.0) pairs a line.
L = lines("fmt3.dat")
a, b, c = words(L[0])
n = count_of(a, b, c)
v = fixed(L[1:], [2, 6], 2 * n)
ys, ss = counter_weighted(list(zip(v[0::2], v[1::2])))
emit("fmt3.dat", 3, 1, steps(a, b, n), ys, ss)

# Format 4: D1B header, (F2.0, F8.0) pairs.
L = lines("fmt4.d1b")
w = words(L[3])
a, b = w[1], w[7]
n = int(L[4][:4])
v = fixed(L[5:], [2, 8], 2 * n)
ys, ss = counter_weighted(list(zip(v[0::2], v[1::2])))
emit("fmt4.d1b", 4, 1, steps(a, b, n), ys, ss)

# Format 5: pairs of lines, 10F8.0 intensities and 10F8.1 deviations.
L = lines("fmt5.dat")
a, b, c = words(L[0])
n = count_of(a, b, c)
ys, ss = [], []
for k in range(0, n, 10):
    m = min(10, n - k)
    yi = [field(L[1 + 2 * (k // 10)].ljust(80), 1 + 8 * j, 8) for j in range(m)]
    si = [field(L[2 + 2 * (k // 10)].ljust(80), 1 + 8 * j, 8) for j in range(m)]
    for y, s in zip(yi, si):
        if y < f32(1e-5) and ys:
            y = ys[-1]
        ys.append(y)
        ss.append(f32(1) if s < f32(1e-5) else s)
emit("fmt5.dat", 5, 1, steps(a, b, n), ys, ss)

# Format 6: G4.1, deviations from (a / b)^2 times the counts.
L = lines("fmt6.dat")
h = L[3]
fa, fb = field(h, 33, 10), field(h, 43, 10)
a, b, c = words(L[4])
n = count_of(a, b, c)
ys = [v for l in L[5:] for v in words(l)][:n]
f = f32(fa / fb) * f32(fa / fb) if fa > 1 and fb > 1 else f32(1)
emit("fmt6.dat", 6, 1, steps(a, b, n), ys, [sig(f32(f * y)) for y in ys])

# Format 7: D2B, up to the line before the -1000 record; sqrt(|Y| f / c).
L = lines("fmt7.dat")
step, thmin = field(L[1], 17, 8), field(L[2], 1, 8)
m1, m2 = field(L[3], 1, 8), field(L[3], 9, 8)
f = f32(m1 / m2) if m2 >= 1 else f32(1)
data = []
for l in L[4:]:
    v = fixed([l], [2, 6], 20)
    if abs(v[1] + 1000) < 0.001:
        break
    data.append(v)
n = 10 * len(data) - 10
v = [x for d in data for x in d][:2 * n]
ys, ss = [], []
for cc, y in zip(v[0::2], v[1::2]):
    y = f32(1) if y < f32(1e-6) else y
    cc = f32(1) if cc < f32(1e-6) else cc
    ys.append(y)
    ss.append(np.sqrt(f32(f32(abs(y)) * f) / cc))
emit("fmt7.dat", 7, 1, steps(thmin, step, n), ys, ss)

# Format 8: DMC, intensities then deviations in free format.
L = lines("fmt8.dat")
a, b, c = words(L[2])
n = count_of(a, b, c)
vals = [v for l in L[3:] for v in words(l)]
ys, ss = vals[:n], vals[n:2 * n]
emit("fmt8.dat", 8, 1, steps(a, b, n), ys, [f32(1) if s <= f32(1e-5) else s for s in ss])

# Format 10: raw counts normalised to the mean counting time.
L = lines("fmt10.dat")
a, b, c = words(L[4])
n = count_of(a, b, c)
v = fixed(L[5:], [6, 10], 2 * n, 10)
ts, cs = v[0::2], v[1::2]
total = f32(0)
for t in ts:
    total = f32(total + t)
mean = f32(total / f32(n))
ys = [f32(f32(mean * y) / t) for t, y in zip(ts, cs)]
emit("fmt10.dat", 10, 1, steps(a, b, n), ys, [np.sqrt(f32(abs(y))) for y in ys])

# Format 11: three STD banks, constant wavelength (centidegrees).
L = lines("gsas3.gsa")
slot = 0
i = 0
while i < len(L):
    l = L[i]
    if l.startswith("BANK"):
        w = l[4:].split()
        n, c1, c2 = int(w[1]), f32(float(w[4])), f32(float(w[5]))
        recs = (n + 9) // 10
        v = fixed(L[i + 1:i + 1 + recs], [2, 6], 2 * n)
        slot += 1
        ys, ss = [], []
        for cc, y in zip(v[0::2], v[1::2]):
            y = f32(1) if y < f32(1e-5) else y
            cc = f32(1) if cc < f32(1e-5) else cc
            ys.append(y)
            ss.append(np.sqrt(f32(abs(f32(y / cc)))))
        emit("gsas3.gsa", 11, slot, steps(f32(c1 / f32(100)), f32(c2 / f32(100)), n), ys, ss)
        i += recs
    i += 1

# Format 14: ISIS banks, intensities and deviations times 1000.
L = lines("isis3.dat")
banks = []
for l in L[1:]:
    if not l.strip() or l[0] in "!#":
        continue
    if l.startswith("BANK"):
        banks.append([])
        continue
    banks[-1].append(words(l))
for slot, pts in enumerate(banks, 1):
    emit("isis3.dat", 14, slot, [p[0] for p in pts], [f32(1000 * p[1]) for p in pts], [f32(1000 * p[2]) for p in pts])

# Format 16: DIFFAX, x, (ignored), y.
L = [l for l in lines("diffax.spc") if l.strip()]
pts = [words(l) for l in L]
emit("diffax.spc", 16, 1, [p[0] for p in pts], [p[2] for p in pts], [sig(p[2]) for p in pts])

with open(os.path.join(DATA, "loading_reference.tsv"), "w") as out:
    out.write("# file\tformat\tslot\tpoint\tX\tY\tsigma (numpy float32, tools/gen_tavimore_loading_reference.py)\n")
    out.write("\n".join(rows) + "\n")
