#!/usr/bin/python3
"""Writes the fixture of the merging test of equivalent reflections.

cctbx (double precision): 60 unique reflections of a tetragonal cell (a = 5.31, c = 9.87) in
space group P 4 with Friedel's law (Laue group 4/m), each measured 1 to 4 times as random
symmetry equivalents (Friedel mates among them), with sigmas of 1 to 20 and values scattered
about a true intensity. Reflections h k l and k h l have equal sin theta/lambda but are not
equivalent in 4/m, so several windows hold two interleaved groups. cctbx
`miller.array.merge_equivalents()` (inverse-variance weights) gives the mean of each unique
reflection and the R-internal of the set (sum |I - <I>| / sum I over the groups of two or more
members, in per cent).

Each line of the fixture is a line of the Fourier file in its layout 5 (3i4,5f14.6): h k l, the
group number in the place of Fc, the input index in the place of the phase, I, sigma and
sin theta/lambda. The last lines hold, per group number, the cctbx mean, and R-internal.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_merge_fixture.py

Output: refinement/tests/data/merge_cctbx_fixture.txt.
"""
import os
import random

from cctbx import crystal, miller
from cctbx.array_family import flex

from cctbx_helpers import cctbx_version

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "merge_cctbx_fixture.txt")


def main():
    rng = random.Random(69)
    cs = crystal.symmetry(unit_cell=(5.31, 5.31, 9.87, 90, 90, 90), space_group_symbol="P 4")
    sg = cs.space_group()
    uc = cs.unit_cell()
    full = miller.build_set(cs, anomalous_flag=False, d_min=1.2)
    asu = list(full.indices())
    rng.shuffle(asu)
    picked = []
    for h in asu:
        if len(picked) == 60:
            break
        if h == (0, 0, 0):
            continue
        picked.append(h)
    lines = []  # (h, group, index, I, sigma, s)
    for g, h in enumerate(picked, start=1):
        ops = [op for op in sg.all_ops()]
        images = set()
        for op in ops:
            r = op.r().num()
            hh = tuple(int(sum(h[i] * r[i * 3 + j] for i in range(3))) for j in range(3))
            images.add(hh)
            images.add(tuple(-x for x in hh))
        images = sorted(images)
        n = rng.randint(1, 4)
        true = rng.uniform(20.0, 2000.0)
        s = 0.5 * uc.d_star_sq(h) ** 0.5
        chosen = [images[rng.randrange(len(images))] for _ in range(n)]
        # No index twice: the test finds a group through its leader's line.
        chosen = list(dict.fromkeys(chosen))
        for hh in chosen:
            sig = rng.uniform(1.0, 20.0)
            val = true + rng.gauss(0.0, sig)
            lines.append([hh, g, round(val, 6), round(sig, 6), s])
    rng.shuffle(lines)
    indices = flex.miller_index([tuple(x[0]) for x in lines])
    data = flex.double([x[2] for x in lines])
    sigmas = flex.double([x[3] for x in lines])
    ms = miller.set(cs, indices, anomalous_flag=False)
    ma = miller.array(ms, data=data, sigmas=sigmas)
    merged = ma.merge_equivalents()
    marr = merged.array()
    # The group number of each merged reflection through its asu index.
    group_of_asu = {}
    asu_of_line = ms.map_to_asu().indices()
    for x, a in zip(lines, asu_of_line):
        group_of_asu[tuple(a)] = x[1]
    means = {}
    for a, v in zip(marr.indices(), marr.data()):
        means[group_of_asu[tuple(a)]] = v
    with open(OUT, "w") as f:
        f.write("# gen_merge_fixture.py " + cctbx_version() + "\n")
        for i, x in enumerate(lines, start=1):
            h = x[0]
            f.write("line %4d%4d%4d%14.6f%14.6f%14.6f%14.6f%14.6f\n" % (h[0], h[1], h[2], float(x[1]), float(i), x[2], x[3], x[4]))
        for g in sorted(means):
            f.write("mean %d %.6f\n" % (g, means[g]))
        f.write("groups %d\n" % marr.size())
        f.write("r_int %.6f\n" % (100.0 * merged.r_int()))


if __name__ == "__main__":
    main()
