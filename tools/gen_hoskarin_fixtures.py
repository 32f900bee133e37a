#!/usr/bin/python3
"""Jobs of synthetic satellite peaks for the propagation-vector search, with what each search
must find, written once into console_tools/tests/data/ (and the shipped example job into
examples/hoskarin/).

Source: cctbx (Debian's python3-cctbx), uctbx.unit_cell.d_star_sq. For a propagation vector
k = m/q (m integer, q its common denominator) the satellite of the reciprocal-lattice vector
H is H - k, and d*^2(H - k) = d*^2(qH - m) / q^2, so cctbx's integer d_star_sq gives every
satellite exactly. Each job takes the distinct satellites of lowest d* (of all parents with
indices up to 4 that the centring allows; with a harmonic order n also H - n k) and checks that
the index limits that the largest chosen peak s gives the search, hmax = max(sin gamma*,
sin beta*) s / a* rounded up, plus one, and so on, hold the parent of every chosen satellite;
it writes them in the job's
scale (2theta for a wavelength, d*, Q = 2 pi d*, d, TOF = dtt1 d) with 6 decimals, and lists
the vectors that reproduce the peaks: every grid point of the job's search (and every built-in
special vector that a lattice of that centring tries) whose satellites give every peak a match
within its tolerance and an R-factor, 100 sum |d*obs - d*cal| / d*obs over the closest matches,
below 0.01. k itself is always among them; the others are its equivalents under the metric's
symmetry and the lattice translations.

The case c2m_far_parent, a C 2/m cell with k = (0.31, 0, 0.17), holds the satellite
(0,0,2) - k among its peaks, whose parent lies beyond the reach of the largest peak itself.

Output: hoskarin_<case>.cfl per case and hoskarin_expected.txt: per case a line
"case <name> <peaks>", one line "k kx ky kz" per listed vector and one line
"peak dstar tolerance" per peak (d* and d* tolerance in 1/angstrom).

The benchmark's job, hoskarin_bench20.cfl, takes 20 peaks of the monoclinic case's cell and
vector and searches the default grid (201 points on each axis) without output lines.

Run with /usr/bin/python3 from anywhere; it rewrites the files. No randomness.
"""
import math
import os
from fractions import Fraction

import numpy as np
from cctbx import uctbx
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "console_tools", "tests", "data")
EXAMPLE = os.path.join(HERE, "..", "examples", "hoskarin")

F = Fraction
THIRD, TWO_THIRDS = F(1, 3), F(2, 3)
H, Q, E = F(1, 2), F(1, 4), F(1, 8)
SPECIAL = [
    (0, 0, 0), (H, 0, 0), (0, H, 0), (0, 0, H), (H, H, 0), (H, 0, H), (0, H, H), (H, H, H),
    (Q, 0, 0), (0, Q, 0), (0, 0, Q), (Q, Q, 0), (Q, 0, Q), (0, Q, Q), (Q, Q, Q),
    (H, Q, Q), (Q, H, Q), (Q, Q, H), (H, H, Q), (Q, H, H), (H, Q, H),
    (H, 0, Q), (0, H, Q), (H, Q, 0), (0, Q, H), (Q, 0, H), (Q, H, 0),
    (F(3, 2), 0, 0), (0, F(3, 2), 0), (0, 0, F(3, 2)), (1, 0, 0), (0, 1, 0), (0, 0, 1),
    (THIRD, 0, 0), (0, THIRD, 0), (0, 0, THIRD), (THIRD, THIRD, 0), (THIRD, 0, THIRD), (0, THIRD, THIRD),
    (THIRD, THIRD, THIRD), (THIRD, TWO_THIRDS, 0), (TWO_THIRDS, THIRD, 0), (TWO_THIRDS, TWO_THIRDS, 0),
    (TWO_THIRDS, 0, TWO_THIRDS), (0, TWO_THIRDS, TWO_THIRDS), (TWO_THIRDS, THIRD, TWO_THIRDS),
    (TWO_THIRDS, TWO_THIRDS, THIRD), (THIRD, TWO_THIRDS, TWO_THIRDS),
    (E, 0, 0), (0, E, 0), (0, 0, E), (E, E, 0), (E, 0, E), (0, E, E), (E, E, E),
    (E, Q, 0), (E, 0, Q), (0, E, Q), (Q, E, 0), (Q, 0, E), (0, Q, E),
    (Q, Q, E), (Q, E, Q), (E, Q, Q), (E, Q, E), (E, E, Q),
    (0, H, E), (H, 0, E), (H, E, 0), (0, E, H), (E, 0, H), (E, H, 0),
    (E, H, H), (H, E, H), (H, H, E), (H, E, E), (E, H, E), (E, E, H),
    (THIRD, H, 0), (THIRD, 0, H), (0, THIRD, H), (H, THIRD, 0), (H, 0, THIRD), (0, H, THIRD),
    (H, THIRD, H), (H, H, THIRD), (THIRD, H, H), (THIRD, H, THIRD), (THIRD, THIRD, H), (H, THIRD, THIRD),
]

CENTRING = {
    "P": lambda h, k, l: True,
    "I": lambda h, k, l: (h + k + l) % 2 == 0,
    "C": lambda h, k, l: (h + k) % 2 == 0,
    "F": lambda h, k, l: (h + k) % 2 == 0 and (k + l) % 2 == 0,
}

CASES = [
    # name, cell, centring, k, harmonic, list kind, instrument line, number of peaks
    ("ortho_special", (5.1, 6.3, 7.4, 90, 90, 90), "P", (H, 0, H), 0, "D*", "CWTOL 1.5406 0.05", 10),
    ("mono_general", (5.3, 7.1, 8.2, 90, 104.5, 90), "P", (F(7, 20), 0, F(3, 20)), 0, "2THETA",
     "CWTOL 1.5406 0.05", 12),
    ("i_centred", (4.9, 5.7, 9.3, 90, 90, 90), "I", (F(3, 10), 0, F(1, 5)), 0, "Q", "CWTOL 2.4 0.05", 12),
    ("harmonic2", (5.5, 5.9, 8.8, 90, 90, 90), "P", (F(1, 5), 0, F(3, 10)), 2, "D", "CWTOL 1.5406 0.05", 12),
    ("tof", (6.2, 6.2, 9.1, 90, 90, 90), "P", (F(2, 5), 0, 0), 0, "TOF", "TOFTOL 6500 4", 10),
    ("c2m_far_parent", (9.8, 5.6, 6.4, 90, 107.5, 90), "C", (F(31, 100), 0, F(17, 100)), 0, "2THETA",
     "CWTOL 1.5406 0.05", 9),
]
GRID = 20  # K_DIV on each axis over 0 .. 1
# A case whose k is off that grid searches a small box around it: per axis (min, max, K_DIV).
RANGES = {"c2m_far_parent": ((F(29, 100), F(33, 100), 4), (0, 0, 0), (F(15, 100), F(19, 100), 4))}
FULL = ((0, 1, GRID),) * 3


def axis_points(lo, hi, n):
    return [F(lo)] if n == 0 else [F(lo) + (F(hi) - F(lo)) * i / n for i in range(n + 1)]


def parents(centring, limits=(4, 4, 4)):
    ok = CENTRING[centring]
    lh, lk, ll = limits
    return [(h, k, l) for h in range(-lh, lh + 1) for k in range(-lk, lk + 1)
            for l in range(-ll, ll + 1) if ok(h, k, l)]


def index_limits(uc, s):
    """The search's index limits for a largest d* s: hmax = max(sin gamma*, sin beta*) s / a*
    rounded up, plus one, and likewise for k and l (reciprocal parameters from cctbx)."""
    ra, rb, rc, ral, rbe, rga = uc.reciprocal_parameters()
    sa, sb, sg = (math.sin(math.radians(x)) for x in (ral, rbe, rga))
    up = lambda x, y: math.ceil(max(x, y)) + 1
    return (up(sg * s / ra, sb * s / ra), up(sa * s / rb, sg * s / rb), up(sa * s / rc, sb * s / rc))


def parent_of_each(uc, par, k, harmonic, dstars):
    """The parents whose satellites give the chosen d* values."""
    sats = satellites(uc, par, k, harmonic)
    n = len(par)
    found = []
    for d in dstars:
        j = min(range(len(sats)), key=lambda t: abs(sats[t] - d))
        found.append(par[j % n])
    return found


def satellites(uc, par, k, harmonic):
    """d* of every satellite of k (and of its harmonic), through cctbx in one call per order."""
    out = []
    for order in ([1, harmonic] if harmonic else [1]):
        q = 1
        for x in k:
            q = q * Fraction(x).denominator // math.gcd(q, Fraction(x).denominator)
        idx = flex.miller_index([tuple(int(h * q - order * Fraction(x) * q) for h, x in zip(p, k)) for p in par])
        out.extend(math.sqrt(v) / q for v in uc.d_star_sq(idx))
    return out


def lowest_distinct(values, n, gap):
    chosen = []
    for v in sorted(values):
        if v < 0.05:
            continue
        if not chosen or v - chosen[-1] > gap:
            chosen.append(v)
        if len(chosen) == n:
            break
    return chosen


def instrument(line):
    words = line.split()
    return words[0], float(words[1]), float(words[2])


def tolerance(dstar, inst):
    kind, value, tol = inst
    if kind == "TOFTOL":
        return tol * dstar * dstar / value
    return tol * (math.pi / 360.0) * math.sqrt(4.0 - (value * dstar) ** 2) / value


def peak_text(dstar, kind, inst):
    _, value, _ = inst
    if kind == "2THETA":
        return 2.0 * math.degrees(math.asin(value * dstar / 2.0))
    if kind == "D*":
        return dstar
    if kind == "Q":
        return 2.0 * math.pi * dstar
    if kind == "D":
        return 1.0 / dstar
    return value / dstar  # TOF


def reproduces(uc, par, k, harmonic, peaks):
    sats = np.array(satellites(uc, par, k, harmonic))
    r = 0.0
    for d, tol in peaks:
        dist = np.abs(sats - d)
        if not (dist <= tol).any():
            return None
        r += float(dist.min()) / d
    return 100.0 * r


def equivalents(uc, par, harmonic, centring, peaks, ranges=FULL):
    xs, ys, zs = (axis_points(*r) for r in ranges)
    trial = [(x, y, z) for x in xs for y in ys for z in zs]
    trial += [tuple(F(x) for x in v) for v in SPECIAL if centring != "P" or max(v) <= F(51, 100)]
    found = []
    for k in trial:
        r = reproduces(uc, par, k, harmonic, peaks)
        if r is not None and r < 0.01 and k not in found:
            found.append(k)
    return found


def job_text(name, cell, centring, harmonic, kind, inst_line, values, ranges=FULL):
    lines = ["! Synthetic satellites from tools/gen_hoskarin_fixtures.py (cctbx d_star_sq)",
             "TITLE synthetic satellites: %s" % name,
             "SPGR %s" % centring,
             "CELL %s" % " ".join("%g" % x for x in cell),
             inst_line]
    if harmonic:
        lines.append("HARMONIC %d" % harmonic)
    lines += ["K_RANGE " + " ".join("%g %g" % (float(lo), float(hi)) for lo, hi, _ in ranges),
              "K_DIV %d %d %d" % tuple(n for _, _, n in ranges), "NSOL 10",
              "%s_LIST %d" % (kind, len(values))]
    lines += ["%.6f   1000.0   10.0" % v for v in values]
    return "\n".join(lines) + "\n"


def build_case(case):
    name, cell, centring, k, harmonic, kind, inst_line, npeaks = case
    uc = uctbx.unit_cell(cell)
    inst = instrument(inst_line)
    # Peaks from all parents up to index 4; the search's limits must hold each one's parent.
    wide = parents(centring)
    dstars = lowest_distinct(satellites(uc, wide, k, harmonic), npeaks, 0.01)
    limits = index_limits(uc, max(dstars))
    for h in parent_of_each(uc, wide, k, harmonic, dstars):
        assert all(abs(x) <= m for x, m in zip(h, limits)), (name, h, limits)
    if name == "c2m_far_parent":
        # The parent (0,0,2) lies beyond the reach of the largest peak cut toward zero.
        ra, rb, rc, ral, rbe, rga = uc.reciprocal_parameters()
        s = max(dstars)
        assert max(int(math.sin(math.radians(ral)) * s / rc), int(math.sin(math.radians(rbe)) * s / rc)) < 2, name
        assert (0, 0, 2) in parent_of_each(uc, wide, k, harmonic, dstars), name
    par = parents(centring, limits)
    values = [peak_text(d, kind, inst) for d in dstars]
    # The job's peaks as the file states them (6 decimals), back in d*.
    written = [float("%.6f" % v) for v in values]
    back = {"2THETA": lambda v: 2.0 * math.sin(math.radians(v / 2.0)) / inst[1], "D*": lambda v: v,
            "Q": lambda v: v / (2.0 * math.pi), "D": lambda v: 1.0 / v, "TOF": lambda v: inst[1] / v}[kind]
    if kind == "2THETA":
        peaks = [(back(v), math.cos(math.radians(v / 2.0)) * inst[2] * math.pi / 180.0 / inst[1]) for v in written]
    else:
        peaks = [(back(v), tolerance(back(v), inst)) for v in written]
    ranges = RANGES.get(name, FULL)
    eq = equivalents(uc, par, harmonic, centring, peaks, ranges)
    assert tuple(F(x) for x in k) in eq, name
    return name, job_text(name, cell, centring, harmonic, kind, inst_line, values, ranges), eq, peaks


def main():
    os.makedirs(DATA, exist_ok=True)
    os.makedirs(EXAMPLE, exist_ok=True)
    expected = ["# Vectors that reproduce each synthetic job's peaks, and its peaks (d*, d* tolerance),",
                "# from tools/gen_hoskarin_fixtures.py (cctbx unit_cell.d_star_sq)."]
    for case in CASES:
        name, text, eq, peaks = build_case(case)
        with open(os.path.join(DATA, "hoskarin_%s.cfl" % name), "w") as f:
            f.write(text)
        if name == "mono_general":
            with open(os.path.join(EXAMPLE, "job.cfl"), "w") as f:
                f.write(text)
        expected.append("case %s %d" % (name, len(peaks)))
        expected += ["k %.6f %.6f %.6f" % tuple(float(x) for x in v) for v in eq]
        expected += ["peak %.7f %.7f" % p for p in peaks]
    with open(os.path.join(DATA, "hoskarin_expected.txt"), "w") as f:
        f.write("\n".join(expected) + "\n")
    write_bench_job()


def write_bench_job():
    name, cell, centring, k, harmonic, kind, inst_line, _ = CASES[1]
    uc = uctbx.unit_cell(cell)
    dstars = lowest_distinct(satellites(uc, parents(centring), k, harmonic), 20, 0.005)
    values = [peak_text(d, kind, instrument(inst_line)) for d in dstars]
    lines = ["! 20 synthetic satellites on the default grid, from tools/gen_hoskarin_fixtures.py",
             "TITLE benchmark: 20 peaks, 201 x 201 x 201 trial vectors", "SPGR P",
             "CELL %s" % " ".join("%g" % x for x in cell), inst_line, "NO-OUTPUT", "2THETA_LIST 20"]
    lines += ["%.6f" % v for v in values]
    with open(os.path.join(DATA, "hoskarin_bench20.cfl"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
