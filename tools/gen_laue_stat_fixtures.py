#!/usr/bin/python3
"""Reference agreement factors of Laue integrated intensities and the summary block.

Sources:
  - numpy (float64): RF2 = 100 sum|Iobs - G| / sum Iobs, RF2w = 100 sqrt(sum w (Iobs - G)^2 /
    sum w Iobs^2), RF = 100 sum|sqrt Iobs - sqrt|G|| / sum sqrt Iobs and Chi2 = sum w (Iobs - G)^2
    / max(NOBS - NPAR, 1), for all observations and for the fundamental (ivk 0) and satellite
    ones apart, over the groups of one phase block (rows with negative Iobs summed with the next
    row, in file order), an observation counting when Iobs >= Rmub sigma and its code is not 0;
    G sums the members' Ical = FF scale CORR with the scale factor the code selects; the weights
    w = q / V of the schemes (Iwg 1 the mean variance, 2 sigma^2 + 0.04 P^2 with
    P = (Iobs + 2G)/3, 3 the SHELX-like scheme, other sigma^2), V times the previous Chi2 when
    Rmuc > 0.9 and that Chi2 > 0.1. The observation sums the reader leaves (sum Iobs, sum
    sqrt Iobs, their fundamental and satellite parts, the count) are those of the same
    observations.
  - gfortran: the summary file of two cases written with the program's own layouts
    ((/a), (a,i3), (a), the formats F3 and F4 as texts, (a,g10.3)).

Writes into refinement/tests/data/laue/:
    stats.tsv          ROW lines (file position, h k l, ivk, ICOD, Iobs, sigma, FF, CORR, magnetic
                       part, sin theta/lambda, lambda, text), SCALE (slot 1 and 3 values), SUMS
                       (the reader's sums and count), CASE lines (name, Iwg, a..f, Rmub, Rmuc, the
                       previous Chi2, mean variance, iPow) and FACT lines (name, RF2 RF2w RF Chi2,
                       fundamental RF2 RF RF2w, satellite RF2 RF RF2w)
    stats_<case>.sum   the summary of the golden cases (pattern 1, phase 1)
Run: /usr/bin/python3 tools/gen_laue_stat_fixtures.py
"""
import math
import os
import random
import subprocess

import numpy as np

from gfortran_helpers import built_program

rng = random.Random(6215)
SCALE = {1: 1.3, 3: 2.1}
NPAR = 3

# Row kinds in file order: o observed, n group member (Iobs < 0), w below the threshold, z an
# observed row with ICOD 0; ivk 1 marks a satellite; codes 1 or -3 (scale factor 3).
SPEC = [
    ("o", 0, 1), ("n", 0, 1), ("n", 0, 1), ("o", 0, 1), ("w", 0, 1), ("o", 1, 1), ("z", 0, 0),
    ("n", 0, 0), ("o", 0, 1), ("o", 1, -3), ("o", 0, 1), ("n", 1, 1), ("o", 1, 1), ("o", 0, -3),
    ("o", 0, 1), ("w", 1, 1), ("o", 0, 1), ("o", 1, 1), ("o", 0, 1), ("o", 0, 1),
]
CASES = [
    # name, Iwg, (a b c d e f), Rmub, Rmuc, previous Chi2, mean variance, iPow
    ("sigma", 0, (0, 0, 0, 0, 0, 0), 3.0, 0.0, 1.0, 40.0, 2),
    ("mean", 1, (0, 0, 0, 0, 0, 0), 3.0, 0.0, 1.0, 40.0, 0),
    ("iwg2", 2, (0, 0, 0, 0, 0, 0), 3.0, 0.0, 1.0, 40.0, 0),
    ("shelx", 3, (0.1, 0.5, 0.5, 2.0, 3.0, 1.0 / 3.0), 3.0, 0.0, 1.0, 40.0, 0),
    ("rmuc_low", 0, (0, 0, 0, 0, 0, 0), 2.0, 1.0, 0.05, 40.0, 0),
    ("rmuc", 0, (0, 0, 0, 0, 0, 0), 2.0, 1.0, 2.5, 40.0, 0),
]
GOLDEN = ["sigma", "iwg2"]
F3 = ("(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ "
      "' =>    Chi2(Intens): ',g10.3)")
F4 = ("(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ "
      "' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)")


def f32(x):
    return float(np.float32(x))


def make_rows():
    rows = []
    for j, (kind, ivk, icod) in enumerate(SPEC, start=1):
        h = (rng.randint(-5, 5), rng.randint(0, 5), rng.randint(1, 6))
        ff = f32(rng.uniform(20, 900))
        corr = f32(rng.uniform(0.3, 4.0))
        mag = f32(ff * rng.uniform(0.1, 0.5)) if ivk else 0.0
        ical = ff * SCALE[abs(icod)] * corr if icod else 0.0
        sig = f32(math.sqrt(max(ical, 4.0)) * rng.uniform(0.8, 1.5))
        if kind == "n":
            iobs = -1.0
        elif kind == "w":
            iobs = f32(1.5 * sig)
        else:
            iobs = f32(max(ical, 40.0) * rng.uniform(0.6, 1.4))
        text = "spot %d" % j if j in (4, 10) else ""
        rows.append({"j": j, "h": h, "ivk": ivk, "icod": icod, "iobs": iobs, "sig": sig, "ff": ff, "corr": corr,
                     "mag": mag, "s": f32(rng.uniform(0.05, 0.6)), "lam": f32(rng.uniform(0.8, 3.0)), "text": text})
    return rows


def ical(r):
    return r["ff"] * SCALE[abs(r["icod"])] * r["corr"] if r["icod"] else 0.0


def closers(rows, rmub):
    """(closing row, G) of every group; included ones flagged."""
    out, G = [], 0.0
    for r in rows:
        G += ical(r)
        if r["iobs"] < 0:
            continue
        out.append((r, G, r["iobs"] >= rmub * r["sig"] and r["icod"] != 0))
        G = 0.0
    return out


def weight(case, iobs, sig, G, s):
    _, iwg, (a, b, c, d, e, f), rmub, rmuc, chi2, meanvar, _ = case
    q = 1.0
    if iwg == 1:
        V = meanvar
    elif iwg == 2:
        P = (iobs + 2.0 * G) / 3.0
        V = sig * sig + 0.04 * P * P
    elif iwg == 3:
        P = f * iobs + (1.0 - f) * G
        V = sig * sig + d + e * s + (a * P) ** 2 + b * P
        q = 1.0 - math.exp(c * s * s) if c < -1e-4 else (math.exp(c * s * s) if c > 1e-4 else 1.0)
    else:
        V = sig * sig
    if rmuc > 0.9 and chi2 > 0.1:
        V *= chi2
    return q, V


def factors(case, rows):
    rmub = case[3]
    parts = {"all": [0.0] * 6, "fund": [0.0] * 6, "sat": [0.0] * 6}  # SRF SRF2 SW sumw sumsqrt sumiobs
    nobs = 0
    for r, G, inc in closers(rows, rmub):
        if not inc:
            continue
        nobs += 1
        q, V = weight(case, r["iobs"], r["sig"], G, r["s"])
        d = r["iobs"] - G
        for key in ("all", "sat" if r["ivk"] else "fund"):
            p = parts[key]
            p[0] += abs(math.sqrt(r["iobs"]) - math.sqrt(abs(G)))
            p[1] += abs(d)
            p[2] += q * d * d / V
            p[3] += q * r["iobs"] ** 2 / V
            p[4] += math.sqrt(r["iobs"])
            p[5] += r["iobs"]
    out = {}
    for key, p in parts.items():
        rf2w = 100.0 * math.sqrt(p[2] / p[3]) if p[3] else 0.0
        rf = 100.0 * p[0] / p[4] if p[4] else 0.0
        rf2 = 100.0 * p[1] / p[5] if p[5] else 0.0
        out[key] = (rf2, rf2w, rf)
    chi2 = parts["all"][2] / max(nobs - NPAR, 1)
    return out, chi2, parts, nobs


def golden_source(cases):
    src = ["program laue_summary\n  implicit none\n"]
    dashes = "     -----------------------------------------------------"
    for name, fac in cases:
        (a_rf2, a_rf2w, a_rf), chi2, f, s, ipow = fac
        src.append("  open(8, file='stats_%s.sum', status='replace')\n" % name)
        src.append("  write(8, '(/a)') '%s'\n" % dashes)
        src.append("  write(8, '(a,i3)') '     R-Factors and Chi2 for Integrated Intensity Pattern #', 1\n")
        src.append("  write(8, '(a)') '%s'\n" % dashes)
        if abs(ipow) > 1:
            src.append("  write(8, \"%s\") 1, %r, %r, %r\n" % (F3, f32(a_rf2), f32(a_rf2w), f32(chi2)))
        else:
            src.append("  write(8, \"%s\") 1, %r, %r, %r, %r\n" % (F4, f32(a_rf2), f32(a_rf2w), f32(a_rf), f32(chi2)))
            for label, v in ((" =>    RF2 - fundamental reflections: ", f[0]),
                             (" =>    RF  - fundamental reflections: ", f[2]),
                             (" =>    RF2w- fundamental reflections: ", f[1]),
                             (" =>    RF2 - satellite   reflections: ", s[0]),
                             (" =>    RF  - satellite   reflections: ", s[2]),
                             (" =>    RF2w- satellite   reflections: ", s[1])):
                src.append("  write(8, '(a,g10.3)') '%s', %r\n" % (label, f32(v)))
        src.append("  close(8)\n")
    src.append("end program laue_summary\n")
    return "".join(src)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    dest = os.path.join(root, "refinement", "tests", "data", "laue")
    rows = make_rows()
    lines = ["# Agreement factors of Laue integrated intensities, from numpy (float64); generated by",
             "# tools/gen_laue_stat_fixtures.py (see there for the columns)."]
    for r in rows:
        lines.append("\t".join(["ROW", str(r["j"]), " ".join(map(str, r["h"])), str(r["ivk"]), str(r["icod"]),
                                repr(r["iobs"]), repr(r["sig"]), repr(r["ff"]), repr(r["corr"]), repr(r["mag"]),
                                repr(r["s"]), repr(r["lam"]), r["text"]]))
    lines.append("\t".join(["SCALE", repr(SCALE[1]), repr(SCALE[3])]))
    golden = []
    for case in CASES:
        name, iwg, coef, rmub, rmuc, chi2p, meanvar, ipow = case
        fac, chi2, parts, nobs = factors(case, rows)
        lines.append("\t".join(["CASE", name, str(iwg) + " " + " ".join(repr(float(x)) for x in coef),
                                " ".join(repr(float(x)) for x in (rmub, rmuc, chi2p, meanvar)), str(ipow)]))
        sums = [parts["all"][5], parts["all"][4], parts["fund"][5], parts["fund"][4], parts["sat"][5],
                parts["sat"][4]]
        lines.append("\t".join(["SUMS", name, " ".join(repr(f32(x)) for x in sums), str(nobs)]))
        a, f, s = fac["all"], fac["fund"], fac["sat"]
        lines.append("\t".join(["FACT", name, " ".join(repr(x) for x in (a[0], a[1], a[2], chi2)),
                                " ".join(repr(x) for x in (f[0], f[2], f[1])),
                                " ".join(repr(x) for x in (s[0], s[2], s[1]))]))
        if name in GOLDEN:
            golden.append((name, (a, chi2, f, s, ipow)))
    with open(os.path.join(dest, "stats.tsv"), "w") as out:
        out.write("\n".join(lines) + "\n")
    with built_program(golden_source(golden), "laue_summary", ["-O0", "-ffree-line-length-none"]) as exe:
        subprocess.run([exe], check=True, cwd=dest)


if __name__ == "__main__":
    main()
