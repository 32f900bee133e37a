#!/usr/bin/python3
"""Writes the fixtures of the integrated-data statistics test.

1. numpy (double precision): a phase of 60 integrated reflections from row MaxREFLX down with
   given FF, CORR, observed values and sigmas, reflection codes 0..2 (scale factors 1.3 and
   0.7), satellites (IHKL 1), groups of lines with negative observed values, lines below the
   cut Rmub sigma, and half-wavelength companions (x-Lambda/2 0.05) below the block; the sums
   the reader leaves (observations, sums of F2 and of sqrt(F2), split by satellites, flipping
   sums); and per case (weighting scheme, Rmuc, powder clusters, flipping ratios) the
   factors of the walk:
     calc  = s CORR FF + s xl2 CORR(c) FF(c) (companion c), summed over a group,
     D = Fo - calc for an observation (Fo >= Rmub sigma, code not 0),
     RF2 = 100 sum|D| / SumF2, RF = 100 sum|sqrt Fo - sqrt|calc|| / SumF,
     RF2w = 100 sqrt(sum q D^2/v / sum q Fo^2/v) (flipping: (Fo - 1)^2),
     Chi2 = sum q D^2/v / (Nobserv - P), the same split for fundamentals and satellites, and
     R(Flip) = 100 sum|D| / max(1, SumR), R(Flip)W = 100 sqrt(chi / max(1, SumRw)),
   with v = sigma^2 (MeanVariance for scheme 1; + 0.04 ((2 calc + Fo)/3)^2 for scheme 2;
   + d + e x + (aP)^2 + bP with q = exp(c x^2) for scheme 3), times the previous Chi2 when
   Rmuc > 0.9, and the largest |D| sqrt(q/v).
2. gfortran: the report lines of those factors (rounded to single precision) in the
   program's run-time formats: the listing block of the per-cycle report and the summary block
   of the final report (title lines and, with propagation vectors, the six split lines).

Run with Debian's /usr/bin/python3 from any directory (gfortran installed):

    /usr/bin/python3 tools/gen_sxtal_statistics_fixtures.py

Output: refinement/tests/data/sxtal_statistics_fixture.txt and
refinement/tests/data/sxtal_statistics_lines.txt.
"""
import os
import subprocess

import numpy as np

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "refinement", "tests", "data")

rng = np.random.default_rng(682100)
f32 = lambda a: float(np.float32(a))

N = 60
SCALES = {0: 1.3, 1: 1.3, 2: 0.7}
XL2, RMUB, P, MEANVAR, CHI2_PREV = 0.05, 1.0, 3, 9.5, 2.0
WGHT = [0.04, 0.2, 0.5, 0.3, 1.5, 0.3]  # a b c d e f


def dataset():
    rows = []
    for i in range(N):
        code = 0 if rng.uniform() < 0.06 else int(rng.integers(1, 3))
        iww = int(rng.integers(1, 3)) if rng.uniform() < 0.15 else 0
        sat = 1 if rng.uniform() < 0.3 else 0
        # A line of code 0 has FF 0 and CORR 1, as the least squares leave it.
        ff = f32(rng.uniform(10, 500)) if code != 0 else 0.0
        corr = f32(rng.uniform(0.7, 1.0)) if code != 0 else 1.0
        stl = f32(rng.uniform(0.1, 0.6))
        rows.append(dict(code=code, iww=iww, sat=sat, ff=ff, corr=corr, stl=stl))
    comp = [dict(ff=f32(rng.uniform(1, 50)), corr=f32(rng.uniform(0.8, 1.0))) for _ in range(N)]
    # Observed values: members of groups -1, others near the group's value, some below the cut.
    acc = 0.0
    k = 0
    for i, r in enumerate(rows):
        c = calc_of(r, comp, k)
        if r["iww"] != 0:
            k += 1
        acc += c
        if i < N - 1 and rng.uniform() < 0.15:
            r["fobs"], r["sig"] = -1.0, 1.0
            continue
        s = f32(0.05 * acc + 1.5)
        F = f32(acc * (1 + 0.15 * rng.standard_normal()))
        if rng.uniform() < 0.05:
            F = f32(0.4 * s)
        r["fobs"], r["sig"] = F, s
        acc = 0.0
    return rows, comp


def calc_of(r, comp, k):
    s = SCALES[r["code"] if r["code"] != 0 else r["iww"]]
    term = s * XL2 * comp[k]["corr"] * comp[k]["ff"] if r["iww"] != 0 else 0.0
    if r["code"] == 0 and r["iww"] == 0:
        return 0.0
    return s * r["corr"] * r["ff"] + term


def reader_sums(rows, flipping):
    obs = [r for r in rows if r["code"] != 0 and r["fobs"] >= RMUB * r["sig"]]
    out = {"nobs": len(obs)}
    for name, sel in (("", lambda r: True), ("_fund", lambda r: r["sat"] == 0), ("_sat", lambda r: r["sat"] == 1)):
        o = [r for r in obs if sel(r)]
        if flipping:
            out["sumf2" + name] = sum(abs(r["fobs"] - 1) for r in o)
        else:
            out["sumf2" + name] = sum(r["fobs"] for r in o)
        out["sumf" + name] = sum(np.sqrt(r["fobs"]) for r in o)
    out["sumr"] = sum(r["fobs"] for r in obs)
    out["sumrw"] = sum((r["fobs"] / r["sig"]) ** 2 for r in obs)
    return {k: f32(v) if k != "nobs" else v for k, v in out.items()}


def walk(rows, comp, ipow, iwg, rmuc, flipping, sums):
    a, b, c, d, e, f = WGHT
    S = {"": [0.0, 0.0, 0.0], "_fund": [0.0, 0.0, 0.0], "_sat": [0.0, 0.0, 0.0]}  # rf, d, chi
    W = {"": 0.0, "_fund": 0.0, "_sat": 0.0}
    C, k, maxdw = 0.0, 0, 0.0
    for r in rows:
        # The contamination is active, so a line of code 0 takes its companion's scale.
        s = SCALES[r["code"] if r["code"] != 0 else r["iww"]]
        term = 0.0
        if r["iww"] != 0:
            term = s * XL2 * comp[k]["corr"] * comp[k]["ff"]
            k += 1
        ic = s * r["corr"] * r["ff"] + term
        C += ic
        if r["fobs"] < 0 and ipow != 0:
            continue
        Fo, sig = r["fobs"], r["sig"]
        D, q, v = Fo - C, 1.0, 1e20
        if Fo >= RMUB * sig and r["code"] != 0:
            part = "_sat" if r["sat"] else "_fund"
            rf = abs(np.sqrt(Fo) - np.sqrt(abs(C)))
            for p in ("", part):
                S[p][0] += rf
                S[p][1] += abs(D)
            v = sig * sig
            if iwg == 1:
                v = MEANVAR
            elif iwg == 2:
                I = (2 * C + Fo) / 3
                v = sig * sig + 0.04 * I * I
            elif iwg == 3:
                x = r["stl"]
                q = 1 - np.exp(c * x * x) if c < -1e-4 else np.exp(c * x * x) if c > 1e-4 else 1.0
                Pp = f * Fo + (1 - f) * C
                v = sig * sig + d + e * x + (a * Pp) ** 2 + b * Pp
            if rmuc > 0.9:
                v *= CHI2_PREV
            for p in ("", part):
                S[p][2] += q * D * D / v
                W[p] += q * ((Fo - 1) ** 2 if flipping else Fo * Fo) / v
        else:
            D = 0.0
        maxdw = max(maxdw, abs(D * np.sqrt(q / v)))
        C = 0.0
    pc = lambda x, y: 100 * x / y if y > 0 else 0.0
    ps = lambda x, y: 100 * np.sqrt(x / y) if y > 0 else 0.0
    out = {
        "RF2": pc(S[""][1], sums["sumf2"]), "RF2w": ps(S[""][2], W[""]), "RF": pc(S[""][0], sums["sumf"]),
        "Chi2": S[""][2] / max(1, sums["nobs"] - P),
    }
    for p, tag in (("_fund", "_f"), ("_sat", "_s")):
        ok = sums["sumf" + p] > 1
        out["RF2" + tag] = pc(S[p][1], sums["sumf2" + p]) if ok else 0.0
        out["RF" + tag] = pc(S[p][0], sums["sumf" + p]) if ok else 0.0
        out["RF2w" + tag] = ps(S[p][2], W[p]) if ok else 0.0
    out["RFlip"] = 100 * S[""][1] / max(1.0, sums["sumr"])
    out["RFlipW"] = 100 * np.sqrt(S[""][2] / max(1.0, sums["sumrw"]))
    out["MaxDw"] = maxdw
    out["SumF2w"] = W[""]
    return out


KEYS = ["RF2", "RF2w", "RF", "Chi2", "RF2_f", "RF_f", "RF2w_f", "RF2_s", "RF_s", "RF2w_s", "RFlip", "RFlipW",
        "MaxDw", "SumF2w"]
CASES = [  # name, ipow, iwg, rmuc, flipping, kind
    ("single_iwg0", 1, 0, 0.0, False, "single"),
    ("single_iwg1", 1, 1, 0.0, False, "single"),
    ("single_iwg2", 1, 2, 0.0, False, "single"),
    ("single_iwg3", 1, 3, 0.0, False, "single"),
    ("single_iwg2_rmuc", 1, 2, 1.0, False, "single"),
    ("powder_iwg0", 2, 0, 0.0, False, "powder"),
    ("flipping_iwg0", 0, 0, 0.0, True, "flipping"),
]

FMT = {
    "powder": "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)",
    "single": "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
    "flipping": "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
                "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/"
                "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
                "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)",
}
ARGS = {"powder": ["RF2", "RF2w", "Chi2"], "single": ["RF2", "RF2w", "RF", "Chi2"],
        "flipping": ["RFlip", "RFlipW", "RF2", "RF2w", "Chi2"]}
SPLIT = [(" =>    RF2 - fundamental reflections: ", "RF2_f"), (" =>    RF  - fundamental reflections: ", "RF_f"),
         (" =>    RF2w- fundamental reflections: ", "RF2w_f"), (" =>    RF2 - satellite   reflections: ", "RF2_s"),
         (" =>    RF  - satellite   reflections: ", "RF_s"), (" =>    RF2w- satellite   reflections: ", "RF2w_s")]


def fortran_lines(results):
    """Per case: the mode-0 listing block and the mode-1 summary block, by gfortran."""
    src = ["program sxtal_statistics_lines\n  implicit none\n  character(len=1000) :: fmt\n"]
    for name, ipow, iwg, rmuc, flip, kind in CASES:
        r = results[name]
        vals = ", ".join(repr(f32(r[k])) for k in ARGS[kind])
        fmt = FMT[kind].replace("'", "''")
        src.append("  fmt = '%s'\n" % fmt)
        src.append("  write(*, '(a)') 'block %s 0'\n" % name)
        src.append("  write(*, fmt) 1, %s\n" % vals)
        src.append("  write(*, '(a)') 'block %s 1'\n" % name)
        src.append("  write(*, '(/,a)') '     -----------------------------------------------------'\n")
        src.append("  write(*, '(a,i3)') '     R-Factors and Chi2 for Integrated Intensity Pattern #', 1\n")
        src.append("  write(*, '(a)') '     -----------------------------------------------------'\n")
        src.append("  write(*, fmt) 1, %s\n" % vals)
        if kind == "single":
            for text, key in SPLIT:
                src.append("  write(*, '(a,g10.3)') '%s', %r\n" % (text, f32(r[key])))
    src.append("end program sxtal_statistics_lines\n")
    with built_program("".join(src), "sxstat", ["-O0", "-ffree-line-length-none"]) as exe:
        return subprocess.run([exe], check=True, capture_output=True, text=True).stdout


def main():
    rows, comp = dataset()
    results = {}
    with open(os.path.join(DATA, "sxtal_statistics_fixture.txt"), "w") as out:
        out.write("# written by tools/gen_sxtal_statistics_fixtures.py (numpy)\n")
        out.write("global %d %r %r %d %r %r\n" % (N, XL2, RMUB, P, MEANVAR, CHI2_PREV))
        out.write("wght " + " ".join(repr(v) for v in WGHT) + "\n")
        for r in rows:
            out.write("row %d %d %d %r %r %r %r %r\n" % (r["code"], r["iww"], r["sat"], r["ff"], r["corr"], r["stl"],
                                                       r["fobs"], r["sig"]))
        for c in comp:
            out.write("companion %r %r\n" % (c["ff"], c["corr"]))
        for name, ipow, iwg, rmuc, flip, kind in CASES:
            sums = reader_sums(rows, flip)
            r = walk(rows, comp, ipow, iwg, rmuc, flip, sums)
            results[name] = r
            out.write("case %s %d %d %r %d\n" % (name, ipow, iwg, rmuc, int(flip)))
            out.write("sums " + " ".join(repr(sums[k]) if k != "nobs" else str(sums[k]) for k in
                                          ["nobs", "sumf2", "sumf", "sumf2_fund", "sumf_fund", "sumf2_sat", "sumf_sat",
                                           "sumr", "sumrw"]) + "\n")
            out.write("factors " + " ".join(repr(float(r[k])) for k in KEYS) + "\n")
    with open(os.path.join(DATA, "sxtal_statistics_lines.txt"), "w") as out:
        out.write(fortran_lines(results))


main()
