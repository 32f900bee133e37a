"""Reflection files and merged references for the data-reduction program's merging tests.

Source: cctbx (Debian's python3-cctbx), run with /usr/bin/python3:
    /usr/bin/python3 tools/gen_pilvore_fixtures.py
writes, in data_reduction/tests/data/:
  - pilvore_p21c_k0.hkl, pilvore_p21c_k1.hkl: one data set in P 21/c in the layouts of data
    kinds 0 (3i4,2f8.2, ended by 0 0 0) and 1 (free format);
  - pilvore_p21c_merged.tsv: what cctbx makes of it;
  - pilvore_p21_k1.hkl, pilvore_p21_merged.tsv: a data set in the acentric P 21 with Bijvoet
    pairs kept apart (the job says NFRDL), merged by cctbx with anomalous_flag=True.

How the rows are derived: unique indices of the group up to d = 1.3 A come from cctbx's
miller.build_set; a seeded random subset of them gets 1 to 4 observations, each a random
symmetry equivalent of the index (and, in the centric group, at random its Friedel mate, which
is an equivalent there), with a noisy intensity and a sigma written to two decimals. Indices
that the group forbids (h0l with l odd, 0k0 with k odd) are added with one or two
observations each. The observations are shuffled with the same seed.

The merged file holds cctbx's results: sys_absent_flags() selects the absent observations
(listed as "absent" rows with the indices as observed), merge_equivalents() of the rest gives
the merged indices (map_to_asu), their weighted means (weights 1/sigma^2, checked here against
an explicit sum), their redundancies and r_int(); n_obs counts the observations of the
merged reflections with two or more. The program's R-internal is 100 * r_int. Re-running gives
byte-identical files.
"""
import os
import random

from cctbx import crystal, miller
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data_reduction", "tests", "data")
CELL = (7.3, 9.1, 10.4, 90.0, 104.5, 90.0)
D_MIN = 1.3


def equivalents(cs, h, anomalous):
    """The symmetry equivalents of h (proper images only when anomalous in an acentric group)."""
    sym = miller.sym_equiv_indices(cs.space_group(), h)
    out = set()
    for e in sym.indices():
        out.add(e.h())
        if not anomalous:
            out.add(tuple(-x for x in e.h()))
    return sorted(out)


def absent_indices():
    rows = []
    for h in range(-3, 4):
        for l in (1, 3, -5):
            rows.append((h, 0, l))
    for k in (1, 3, -5):
        rows.append((0, k, 0))
    return rows


def observations(cs, rng, anomalous, n_unique):
    uniq = list(miller.build_set(cs, anomalous_flag=anomalous, d_min=D_MIN).indices())
    rng.shuffle(uniq)
    obs = []
    for h in uniq[:n_unique]:
        true_i = rng.uniform(5.0, 3000.0)
        for _ in range(rng.randint(1, 4)):
            e = rng.choice(equivalents(cs, h, anomalous))
            inten = round(true_i * (1.0 + rng.gauss(0.0, 0.06)), 2)
            sigma = round(rng.uniform(1.0, 0.04 * true_i + 2.0), 2)
            obs.append((e, max(inten, 1.0), sigma))
    for h in absent_indices():
        for _ in range(rng.randint(1, 2)):
            obs.append((h, round(rng.uniform(1.0, 40.0), 2), round(rng.uniform(1.0, 5.0), 2)))
    rng.shuffle(obs)
    return obs


def write_kind0(path, obs):
    with open(path, "w") as f:
        for h, i, s in obs:
            f.write("%4d%4d%4d%8.2f%8.2f\n" % (h[0], h[1], h[2], i, s))
        f.write("%4d%4d%4d%8.2f%8.2f\n" % (0, 0, 0, 0.0, 0.0))


def write_kind1(path, obs):
    with open(path, "w") as f:
        for h, i, s in obs:
            f.write("%d %d %d %.2f %.2f\n" % (h[0], h[1], h[2], i, s))


def merged_rows(cs, obs, anomalous):
    idx = flex.miller_index([o[0] for o in obs])
    ma = miller.array(miller.set(cs, idx, anomalous_flag=anomalous),
                      flex.double([o[1] for o in obs]), flex.double([o[2] for o in obs]))
    ma.set_observation_type_xray_intensity()
    absent = ma.sys_absent_flags().data()
    present = ma.select(~absent)
    merged = present.merge_equivalents()
    arr = merged.array()
    red = merged.redundancies().data()
    # The means are the 1/sigma^2-weighted ones.
    asu = present.map_to_asu()
    sums = {}
    for h, i, s in zip(asu.indices(), asu.data(), asu.sigmas()):
        w = 1.0 / (s * s)
        a, b = sums.get(h, (0.0, 0.0))
        sums[h] = (a + w * i, b + w)
    for h, m in zip(arr.indices(), arr.data()):
        a, b = sums[h]
        assert abs(a / b - m) <= 1e-9 * max(1.0, abs(m)), (h, m, a / b)
    n_obs = sum(r for r in red if r >= 2)
    rows = ["n_read\t%d" % len(obs), "n_indep\t%d" % arr.size(), "n_obs\t%d" % n_obs,
            "absences\t%d" % sum(1 for a in absent if a), "r_int\t%.6f" % (100.0 * merged.r_int())]
    for h, m, r in sorted(zip(arr.indices(), arr.data(), red)):
        rows.append("hkl\t%d\t%d\t%d\t%.6f\t%d" % (h[0], h[1], h[2], m, r))
    for h, a in sorted(zip(ma.indices(), absent)):
        if a:
            rows.append("absent\t%d\t%d\t%d" % h)
    return rows


def write_rows(path, rows, title):
    with open(path, "w") as f:
        f.write("# %s; written by tools/gen_pilvore_fixtures.py from cctbx merge_equivalents\n" % title)
        for r in rows:
            f.write(r + "\n")


def main():
    rng = random.Random(2026)
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1 21/c 1")
    obs = observations(cs, rng, False, 120)
    write_kind0(os.path.join(OUT, "pilvore_p21c_k0.hkl"), obs)
    write_kind1(os.path.join(OUT, "pilvore_p21c_k1.hkl"), obs)
    write_rows(os.path.join(OUT, "pilvore_p21c_merged.tsv"), merged_rows(cs, obs, False), "P 21/c, Friedel law")
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 1 21 1")
    obs = observations(cs, rng, True, 120)
    write_kind1(os.path.join(OUT, "pilvore_p21_k1.hkl"), obs)
    write_rows(os.path.join(OUT, "pilvore_p21_merged.tsv"), merged_rows(cs, obs, True), "P 21, Bijvoet pairs apart")


if __name__ == "__main__":
    main()
