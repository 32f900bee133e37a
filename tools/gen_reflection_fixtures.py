#!/usr/bin/python3
"""Writes the reflection fixtures of Murvlib's tests from cctbx (sgtbx and miller, Debian
python3-cctbx). Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_reflection_fixtures.py

Input: tools/data/space_group_settings.tsv (the 612 settings: row, number, Hermann-Mauguin
symbol, Hall symbol, setting code). Every group is built by cctbx from the row's Hall symbol,
as the tests build it. Nothing is random, so a re-run writes the same bytes.

murvlib/tests/data/reflection_absences_cctbx.txt, one line per settings row:
  row  hall  absent-bits
The tried reflections are every (h, k, l) with h*h + k*k + l*l <= 36, h slowest, l fastest,
each running from -6 to 6; bit i (the i-th tried reflection) is 1 when cctbx's
space_group.is_sys_absent says the reflection is systematically absent. The bits are written
four to a hexadecimal digit, the first reflection in the most significant bit of the first
digit, the last digit filled with zero bits.

murvlib/tests/data/reflection_powder_cctbx.txt, one line per settings row:
  row  hall  a b c alpha beta gamma  smax  classes
The cell is cctbx's any_compatible_unit_cell(volume=150) of the group, written with six
decimals (the tests read it back in single precision). smax (sin(theta)/lambda, 1/angstrom)
lies halfway across a gap of at least one part in a thousand between two consecutive values
of sin(theta)/lambda of the group's reflections, chosen so that about 40 classes lie below it:
no reflection lies near the limit, whatever the precision of the computation. classes is a
';'-separated list of "h k l m_friedel m_anomalous": the non-absent reflections of cctbx's
asymmetric unit up to smax (miller.build_set with anomalous_flag False), one per class of
reflections equivalent under the Laue group, with cctbx's multiplicity of the class
(anomalous_flag False) and of the reflection under the point group alone (anomalous_flag
True).
"""
import os

from cctbx import miller, sgtbx

from cctbx_helpers import shell_limit, symmetry_of

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "murvlib", "tests", "data")
RADIUS2 = 36
TARGET_CLASSES = 40


def settings():
    rows = []
    with open(os.path.join(HERE, "data", "space_group_settings.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            rows.append((int(fields[0]), fields[3]))
    return rows


def sphere():
    r = range(-6, 7)
    return [(h, k, l) for h in r for k in r for l in r if h * h + k * k + l * l <= RADIUS2]


def bits_to_hex(bits):
    while len(bits) % 4:
        bits.append(0)
    return "".join("%x" % (bits[i] * 8 + bits[i + 1] * 4 + bits[i + 2] * 2 + bits[i + 3])
                   for i in range(0, len(bits), 4))


def absences_line(row, hall, tried):
    g = sgtbx.space_group(hall)
    bits = [1 if g.is_sys_absent(h) else 0 for h in tried]
    return "%d\t%s\t%s" % (row, hall, bits_to_hex(bits))


def powder_line(row, hall):
    g, params, cs = symmetry_of(hall, 150)
    smax = shell_limit(cs, TARGET_CLASSES, 0.5)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / smax)
    classes = []
    for h, m in zip(ms.indices(), ms.multiplicities().data()):
        classes.append("%d %d %d %d %d" % (h[0], h[1], h[2], m, g.multiplicity(h, True)))
    return "%d\t%s\t%s\t%.7f\t%s" % (row, hall, " ".join("%.6f" % p for p in params), smax,
                                     ";".join(sorted(classes)))


def main():
    rows = settings()
    assert len(rows) == 612, len(rows)
    tried = sphere()
    with open(os.path.join(DATA, "reflection_absences_cctbx.txt"), "w") as f:
        f.write("# Systematic absences from cctbx sgtbx (tools/gen_reflection_fixtures.py): row, Hall "
                "symbol, absent bits of the %d reflections with h2+k2+l2 <= %d in hex\n" % (len(tried), RADIUS2))
        for row, hall in rows:
            f.write(absences_line(row, hall, tried) + "\n")
    with open(os.path.join(DATA, "reflection_powder_cctbx.txt"), "w") as f:
        f.write("# Asymmetric-unit reflections from cctbx miller.build_set (tools/gen_reflection_fixtures.py): "
                "row, Hall symbol, cell, smax, classes 'h k l mult mult_anomalous'\n")
        for row, hall in rows:
            f.write(powder_line(row, hall) + "\n")


if __name__ == "__main__":
    main()
