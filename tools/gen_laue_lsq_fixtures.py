#!/usr/bin/python3
"""Reference normal equations of the Laue intensity least squares.

Source: numpy (float64). A two-phase Laue pattern with a stand-in structure-factor kernel
F2 = F0 exp(-2 B s^2) (s = sin theta/lambda of the generated reflection) and the corrections
of the pattern: Lorentz factor L (the reader's REFS(r, 3)), isotropic extinction
y = (1 + Ext1 E)^(-1/2), E = 0.001 lambda^3 F2 / sin 2theta, sin theta = lambda s, a Chebychev
flux exp(-c1 (x - x0)) with x = 2 (lambda - mid) / (Lambda_max - Lambda_min) (x0 the same at
Lambda_norm) and the detector efficiency 1/cos beta. Icalc = L y Phi eps scale F2 with the
scale factor |ICOD| selects (slot 1 or slot 3).

Rows are visited in file order; a run of rows with negative Iobs is summed with the next row
whose Iobs >= 0 (a group); the group is fitted when Iobs >= Rmub sigma, dropped otherwise;
rows whose link KR is 0 or beyond the table are passed over; ICOD 0 rows add nothing but
close their group. The derivative of each group total with respect to the five refined
parameters (B, scale 1 with multiplier 0.5, Ext1, c1, scale 3) is a central difference of
numpy's own model in double precision (the multiplier times the derivative in the value).
Then VX(i) = sum g (Iobs - T) D(i), RJAC(i, j) = sum g D(i) D(j) (i <= j), with
g = q Rmua W_PAT / max(V, 1e-10) and V, q of the weighting scheme of each case (Iwg 1 the mean
variance; 2 sigma^2 + 0.01 P^2, P = (2T + Iobs)/3; 3 the SHELX-like scheme with
P = f Iobs + (1 - f) T, V = sigma^2 + d + e s + (a P)^2 + b P and q = 1 - exp(c s^2),
exp(c s^2) or 1 for c below -1e-4, above 1e-4 or between; other: sigma^2), times the last
Chi2 when Rmuc > 0.9.

Writes refinement/tests/data/laue/lsq.tsv:
    PAR    lambda_min lambda_max lambda_norm, then B scale1 scale3 Ext1 c1
    GEN    phase  a  h k l  s  F0  used(0/1)
    OBS    phase  file position  KR  ICOD  Iobs  sigma  L  s_obs  lambda  beta
    ROW    phase  file position  FF  CORR           (expected after the call)
    CASE   name  Iwg a b c d e f  Rmua Rmub Rmuc chi2 W_PAT mean_variance
    VX     name  five values
    RJAC   name  row i  five values (0 below the diagonal)
Run: /usr/bin/python3 tools/gen_laue_lsq_fixtures.py
"""
import math
import os
import random

import numpy as np

LMIN, LMAX, LNORM = 0.8, 3.2, 1.6
PARAMS = {"B": 0.35, "scale1": 1.3, "scale3": 2.1, "Ext1": 4.0e-5, "c1": 0.25}
ORDER = ["B", "scale1", "Ext1", "c1", "scale3"]  # parameter numbers 1 .. 5
MULT = {"B": 1.0, "scale1": 0.5, "Ext1": 1.0, "c1": 1.0, "scale3": 1.0}

rng = random.Random(6201)


def f32(x):
    return float(np.float32(x))


def make_phase(ngen):
    gen = []
    for a in range(ngen):
        h = (rng.randint(-4, 4), rng.randint(0, 4), rng.randint(1, 5))
        s = f32(0.08 + 0.03 * a + rng.uniform(0, 0.01))
        gen.append([h, s, f32(rng.uniform(60, 600)), 0])
    return gen


# Row kinds in file order: ('o', g, icod) an observation, ('n', g, icod) a group member
# (negative Iobs), ('w', g, icod) observed below the threshold, ('x', kr, icod) a row passed
# over (KR 0 or beyond the table) with a positive Iobs.
PHASE1 = [
    ("o", 1, 1),
    ("n", 2, 1), ("n", 3, 1), ("o100", 4, 1),        # two members and Iobs 100
    ("n", 5, 1), ("w", 6, 1),                        # a dropped group
    ("n", 7, 1), ("o", 8, 0),                        # ICOD 0 closes the group
    ("o", 9, -3),                                    # scale factor 3
    ("n", 10, 3), ("x", 0, 1), ("o", 11, 1),         # KR 0 inside a group
    ("x", 14, 1),                                    # KR beyond the table
    ("o", 12, 1), ("n", 1, -3), ("o", 2, 3),
    ("o", 3, 1), ("o", 5, 1), ("w", 7, 1), ("n", 9, 0), ("o", 10, 1),
    ("n", 4, 1),                                     # left open at the end of the block
]
PHASE2 = [("o", 1, 1), ("n", 2, 1), ("o", 3, 1), ("o", 4, -3), ("n", 5, 1), ("o", 6, 1)]

CASES = [
    # name, Iwg, a b c d e f, Rmua Rmub Rmuc chi2 W_PAT mean_variance
    ("sigma", 0, (0, 0, 0, 0, 0, 0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("mean", 1, (0, 0, 0, 0, 0, 0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("iwg2", 2, (0, 0, 0, 0, 0, 0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("shelx_c0", 3, (0.1, 0.5, 0.0, 2.0, 3.0, 1.0 / 3.0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("shelx_c1e-5", 3, (0.1, 0.5, 1.0e-5, 2.0, 3.0, 1.0 / 3.0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("shelx_c+", 3, (0.1, 0.5, 0.5, 2.0, 3.0, 1.0 / 3.0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("shelx_c-", 3, (0.1, 0.5, -0.5, 2.0, 3.0, 1.0 / 3.0), 1.0, 3.0, 0.0, 1.0, 1.0, 37.5),
    ("rmuc_wpat", 4, (0, 0, 0, 0, 0, 0), 0.8, 2.0, 1.0, 2.5, 0.7, 37.5),
]


def model_icalc(prm, gen_row, obs):
    """Icalc of one observed row (float64), prm a dict of the values."""
    h, s, F0, _ = gen_row
    L, s_obs, lam, beta, icod = obs["L"], obs["s_obs"], obs["lam"], obs["beta"], obs["icod"]
    F2 = F0 * math.exp(-2.0 * prm["B"] * s * s)
    st = lam * s
    s2t = 2.0 * st * math.sqrt(1.0 - st * st)
    E = 0.001 * lam ** 3 * F2 / s2t
    y = (1.0 + prm["Ext1"] * E) ** -0.5
    mid = 0.5 * (LMIN + LMAX)
    x = min(max(2.0 * (lam - mid) / (LMAX - LMIN), -1.0), 1.0)
    x0 = min(max(2.0 * (LNORM - mid) / (LMAX - LMIN), -1.0), 1.0)
    phi = math.exp(-prm["c1"] * (math.cos(math.acos(x)) - math.cos(math.acos(x0))))
    eps = 1.0 / math.cos(math.radians(beta))
    corr = L * y * phi * eps
    scale = prm["scale3"] if abs(icod) == 3 else prm["scale1"]
    return corr * scale * F2, F2, corr


def make_rows(spec, gen):
    rows = []
    for kind, g, icod in spec:
        if kind == "x":
            ref = gen[0]
        else:
            gen[g - 1][3] = 1
            ref = gen[g - 1]
        lam = f32(rng.uniform(0.9, min(3.0, 0.95 / ref[1])))
        obs = {"kind": kind, "kr": g, "icod": icod, "L": f32(rng.uniform(1.5, 12.0)),
               "s_obs": f32(ref[1] + rng.uniform(-0.002, 0.002)), "lam": lam,
               "beta": f32(rng.uniform(5.0, 55.0))}
        ical = model_icalc(PARAMS, ref, obs)[0] if icod != 0 else 0.0
        sig = f32(math.sqrt(max(ical, 1.0)) * rng.uniform(0.8, 1.6) + 0.5)
        if kind == "n":
            iobs = -1.0
        elif kind == "o100":
            iobs = 100.0
        elif kind == "w":
            iobs = f32(1.5 * sig)
        elif kind == "x":
            iobs = f32(rng.uniform(50, 300))
        else:
            iobs = f32(max(ical, 30.0) * rng.uniform(0.7, 1.3))
        obs["iobs"], obs["sig"] = iobs, sig
        rows.append(obs)
    return rows


def groups(gen, rows):
    """The closed groups of a phase: (members (row indices), closing row index)."""
    out, members = [], []
    for j, o in enumerate(rows):
        if o["kr"] <= 0 or o["kr"] > len(gen):
            continue
        if o["iobs"] < 0:
            members.append(j)
            continue
        out.append((members + [j], j))
        members = []
    return out


def group_total(prm, gen, rows, idx):
    t = 0.0
    for j in idx:
        o = rows[j]
        if o["icod"] != 0:
            t += model_icalc(prm, gen[o["kr"] - 1], o)[0]
    return t


def weight(case, iobs, sig, T, s):
    _, iwg, (a, b, c, d, e, f), rmua, rmub, rmuc, chi2, wpat, meanvar = case
    q = 1.0
    if iwg == 1:
        V = meanvar
    elif iwg == 2:
        P = (2.0 * T + iobs) / 3.0
        V = sig * sig + 0.01 * P * P
    elif iwg == 3:
        if c < -1e-4:
            q = 1.0 - math.exp(c * s * s)
        elif c > 1e-4:
            q = math.exp(c * s * s)
        P = f * iobs + (1.0 - f) * T
        V = sig * sig + d + e * s + (a * P) ** 2 + b * P
    else:
        V = sig * sig
    if rmuc > 0.9:
        V *= chi2
    return q * rmua * wpat / max(V, 1e-10)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    phases = []
    for spec, ngen in ((PHASE1, 13), (PHASE2, 6)):
        gen = make_phase(ngen)
        rows = make_rows(spec, gen)
        phases.append((gen, rows))
    lines = ["# Normal equations of the Laue intensity least squares, from numpy (float64); generated by",
             "# tools/gen_laue_lsq_fixtures.py (see there for the model and the columns)."]
    lines.append("\t".join(["PAR", f"{LMIN} {LMAX} {LNORM}",
                            " ".join(repr(PARAMS[k]) for k in ("B", "scale1", "scale3", "Ext1", "c1"))]))
    for k, (gen, rows) in enumerate(phases, start=1):
        for a, (h, s, F0, used) in enumerate(gen, start=1):
            lines.append("\t".join(["GEN", str(k), str(a), " ".join(map(str, h)), repr(s), repr(F0), str(used)]))
        for j, o in enumerate(rows, start=1):
            lines.append("\t".join(["OBS", str(k), str(j), str(o["kr"]), str(o["icod"]), repr(o["iobs"]),
                                    repr(o["sig"]), repr(o["L"]), repr(o["s_obs"]), repr(o["lam"]),
                                    repr(o["beta"])]))
        for j, o in enumerate(rows, start=1):
            if o["kr"] <= 0 or o["kr"] > len(gen):
                continue
            if o["icod"] == 0:
                ff, corr = 0.0, 1.0
            else:
                _, ff, corr = model_icalc(PARAMS, gen[o["kr"] - 1], o)
            lines.append("\t".join(["ROW", str(k), str(j), repr(ff), repr(corr)]))
    for case in CASES:
        vx = np.zeros(5)
        rj = np.zeros((5, 5))
        for gen, rows in phases:
            for idx, close in groups(gen, rows):
                o = rows[close]
                if not o["iobs"] >= case[4] * o["sig"]:
                    continue
                T = group_total(PARAMS, gen, rows, idx)
                D = np.zeros(5)
                for i, name in enumerate(ORDER):
                    h = 1e-6 * max(abs(PARAMS[name]), 1e-3)
                    up, dn = dict(PARAMS), dict(PARAMS)
                    up[name] += h
                    dn[name] -= h
                    D[i] = MULT[name] * (group_total(up, gen, rows, idx) - group_total(dn, gen, rows, idx)) / (2 * h)
                g = weight(case, o["iobs"], o["sig"], T, o["s_obs"])
                vx += g * (o["iobs"] - T) * D
                rj += g * np.triu(np.outer(D, D))
        name, iwg, coef, rmua, rmub, rmuc, chi2, wpat, meanvar = case
        lines.append("\t".join(["CASE", name, str(iwg) + " " + " ".join(repr(float(x)) for x in coef),
                                " ".join(repr(float(x)) for x in (rmua, rmub, rmuc, chi2, wpat, meanvar))]))
        lines.append("\t".join(["VX", name, " ".join(repr(float(v)) for v in vx)]))
        for i in range(5):
            lines.append("\t".join(["RJAC", name, str(i + 1), " ".join(repr(float(v)) for v in rj[i])]))
    dest = os.path.join(root, "refinement", "tests", "data", "laue", "lsq.tsv")
    with open(dest, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
