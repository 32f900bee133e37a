#!/usr/bin/python3
"""Writes the fixtures of the refinement-analysis tests, with the figures the analysis must
find, computed here by an independent numpy transcription of the method.

Two patterns are built with numpy: a two-phase constant-wavelength pattern (plus a third
phase of integrated intensities, Irf 4, that takes no part) with excluded regions, a second
wavelength, sample shifts and a parameter table that shares one parameter between a global
and an atom slot; and a one-phase time-of-flight pattern with a variable step, so that points
are found by search. Each fixture holds the refinement state the C++ test loads (points,
reflections, contribution ranges KR, parameter numbers, agreement sums) followed by "expect"
lines: phase fractions, effective numbers E(p) and Enref(p), the parameter classes and
appearance counts, counted reflections, averages, phase indicators, degrees of freedom,
Scott, Pawley and modified SCOR values and the verdict counters. The expected Rp comes from
simulated Poisson noise; the exact mean of the simulated residual (sum over the kept points
of E|Y - Poisson(Y r)/r|, from scipy.stats.poisson) is written for a statistical check.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_analysis_fixtures.py

Output: refinement/tests/data/analysis/cw2.fix and tof.fix.
"""
import math
import os

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "analysis")

LEVELS = (1.0, 0.5, 0.25)


def irefs(phase, wave, h=0, k=0, l=0):
    g = phase if phase <= 8 else phase - 8
    w = g * 2**27 + wave * 2**24 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)
    return w if phase <= 8 else -w


def irefs_phase(code):
    q = int(code / 2**27)
    return q if q >= 0 else 8 - q


def irefs_kind(code):
    return (abs(code) // 2**24) % 8


def locate(xx, x):
    """j in 1..n with xx(j) < x <= xx(j+1); 1 at or below xx(1), n at or above xx(n)."""
    n = len(xx)
    if x <= xx[0]:
        return 1
    if x >= xx[-1]:
        return n
    return int(np.searchsorted(xx, x, side="left"))


class Case:
    def __init__(self, name):
        self.name = name
        self.phases = {}      # k -> dict(irf, contrib, nat, nvk, nsym, volume, shifts, sums)
        self.excl = []
        self.glob = {}        # slot -> parameter
        self.phnum = {}       # (k, slot) -> parameter
        self.kvnum = {}       # (k, v, c) -> parameter
        self.atnum = {}       # (atom, slot) -> parameter


def position(c, code, r2, d):
    """The corrected position of a reflection (zero and shifts of the pattern and phase)."""
    if c.uni == 1:
        return r2 + c.zero + c.dtt2 * d * d + c.zeroi
    if c.uni == 2:
        return r2 + c.zero + c.dtt2 / (d * d)
    k = irefs_phase(code)
    zp, scp, ssp = c.phases[k]["shifts"]
    tth = math.radians(r2)
    t = tth if c.cos2t else tth / 2
    return r2 + c.zero + zp + (c.sycos + scp) * math.cos(t) + (c.sysin + ssp) * math.sin(tth)


def build_kr(c):
    """Contributing ranges: reflections within Wdt FWHM of a point; R at excluded points."""
    x = c.x
    npts = len(x)
    kr = np.zeros(npts, dtype=np.int64)
    pos = np.array([position(c, code, r2, d) for code, h, r2, d in c.refl])
    fw = np.array([h for code, h, r2, d in c.refl])
    for i in range(npts):
        near = np.nonzero(np.abs(x[i] - pos) <= c.wdt * fw)[0]
        if len(near):
            kr[i] = (near[0] + 1) + c.maxreflx * (near[-1] + 1)
    for lo, hi in c.excl:
        kr[(x >= lo) & (x <= hi)] = c.maxreflx
    c.kr = kr


def point_of(c, x):
    if c.const_step:
        return int((x - c.thmin) / c.step + 1.5)
    return locate(c.x, x)


def analyse(c):
    """The method, transcribed: returns the expected figures."""
    e = {}
    nph, npar, R = c.nph, c.np, c.maxreflx
    total = sum(p["sums"][3] for k, p in c.phases.items() if p["irf"] != 4)
    x = {k: (p["sums"][3] / total if p["irf"] != 4 else 0.0) for k, p in c.phases.items()}
    e["x"] = x
    e["avg"] = (sum(x[k] * p["sums"][1] for k, p in c.phases.items()),
                sum(x[k] * p["sums"][2] for k, p in c.phases.items()))

    # Kept points, the four region sums and the exact mean of the simulated residual.
    npts = len(c.x)
    q = npts // 4
    regions = [0.0] * 4
    mean_e = 0.0
    for i in range(1, npts + 1):
        k = int(c.kr[i - 1])
        if not ((c.all_points or k != 0) and k != R):
            continue
        if any(point_of(c, lo) <= i <= point_of(c, hi) for lo, hi in c.excl):
            continue
        y, var = c.y[i - 1], c.var[i - 1]
        r = y / var if var > 0 else 1.0
        if r < 1e-4:
            r = 1.0
        mu = y * r
        ks = np.arange(0, int(mu + 12 * math.sqrt(mu) + 30))
        mean_e += float(np.sum(stats.poisson.pmf(ks, mu) * np.abs(y - ks / r)))
        reg = 0 if i <= q else 1 if i <= 2 * q else 2 if i <= 3 * q else 3
        regions[reg] += y - c.yc[i - 1]
    e["regions"] = regions
    e["mean_residual"] = mean_e

    # Parameter classes.
    cls = [0] * (npar + 1)
    counts = dict(glob=0, prof=0, inten=0, po=False)
    nint = {k: 0 for k in range(1, 17)}
    nprof = {k: 0 for k in range(1, 17)}
    slots = []  # (parameter, kind, phase, slot) in the search order
    for j in range(1, 301):
        slots.append((c.glob.get(j, 0), 1, 0, j))
    atom0 = 0
    for k in range(1, nph + 1):
        p = c.phases[k]
        for j in range(1, 801):
            slots.append((c.phnum.get((k, j), 0), 4 if j in (12, 13) else 2, k, j))
        for v in range(1, p["nvk"] + 1):
            for comp in range(1, 4):
                slots.append((c.kvnum.get((k, v, comp), 0), 3, k, 0))
        for a in range(atom0 + 1, atom0 + p["nat"] + 1):
            for s in range(1, 65):
                slots.append((c.atnum.get((a, s), 0), 4, k, 0))
        atom0 += p["nat"]
    for n, kind, k, j in slots:
        if n < 1 or n > npar or cls[n] != 0:
            continue
        cls[n] = kind
        if kind == 1:
            counts["glob"] += 1
        elif kind in (2, 3):
            counts["prof"] += 1
            nprof[k] += 1
        else:
            counts["inten"] += 1
            nint[k] += 1
            if j in (12, 13):
                counts["po"] = True
    appear = [0] * (npar + 1)
    other = [0] * (npar + 1)
    for n, kind, k, j in slots:
        if 1 <= n <= npar:
            appear[n] += 1
            if cls[n] != kind:
                other[n] += 1
    e["class"], e["appear"], e["other"] = cls, appear, other
    e["counts"], e["nint"], e["nprof"] = counts, nint, nprof

    # Counted reflections and effective numbers.
    nrefl = sum(p["nref"] for k, p in c.phases.items() if not p.get("fixed", False))
    E = [0.0, 0.0, 0.0]
    enref = {k: [0.0, 0.0, 0.0] for k in range(1, 17)}
    nref = {k: 0 for k in range(1, 17)}
    minf = {k: 1000.0 for k in range(1, 17)}
    sharp = {k: 0.0 for k in range(1, 17)}
    fsum, ncount, first, last = 0.0, 0, 0, 0
    P = [position(c, code, r2, d) for code, h, r2, d in c.refl]
    for r in range(1, nrefl + 1):
        code, H, r2, d = c.refl[r - 1]
        if irefs_kind(code) != 1:
            continue
        w = c.wdt * H
        if any(lo - w <= P[r - 1] <= hi + w for lo, hi in c.excl):
            continue
        k = irefs_phase(code)
        fsum += H
        first = first or r
        last = r
        i = min(max(point_of(c, P[r - 1]), 1), npts)
        kri = int(c.kr[i - 1])
        s1, s2 = max(kri % R, 1), min((kri // R) % R, nrefl)
        if k <= nph and H < minf[k]:
            minf[k], sharp[k] = H, r2
        T, U = [0.0] * 3, [0.0] * 3
        for s in range(s1, s2 + 1):
            cs = c.refl[s - 1][0]
            if irefs_kind(cs) != 1:
                continue
            ks = irefs_phase(cs)
            for l, lev in enumerate(LEVELS):
                if P[r - 1] - H * lev <= P[s - 1] <= P[r - 1] + H * lev:
                    T[l] += x.get(ks, 0.0)
                    if ks == k:
                        U[l] += x[k]
        for l in range(3):
            E[l] += x[k] / max(T[l], 1.0)
            enref[k][l] += x[k] / max(U[l], 1.0)
        nref[k] += 1
        ncount += 1
    e["E"], e["enref"], e["nref"], e["ncount"] = E, enref, nref, ncount
    e["first_last"] = (c.refl[first - 1][2], c.refl[last - 1][2])
    mean_f = fsum / ncount
    mean_step = c.step if c.const_step else (c.x[-1] - c.x[0]) / (npts - 1)
    e["fwhm"] = (mean_f, mean_step)

    # Phase indicators, degrees of freedom and SCOR.
    chi2 = c.rel["chi2"]
    ind = {}
    for k, p in sorted(c.phases.items()):
        if not p["contrib"] or p["irf"] == 4:
            continue
        X, H = sharp[k], minf[k]
        if c.uni == 1:
            Q = 4 * math.pi * c.dtt1 / X
            dq, ddd = H * Q / X, 100 * H / X
        elif c.uni == 2:
            Q = 4 * math.pi * X / c.dtt1
            dq, ddd = H * Q / X, 100 * H / X
        else:
            th = math.radians(X / 2)
            Q = 4 * math.pi * math.sin(th) / c.lam
            dq = H * (math.pi**2 / 90) * math.cos(th) / c.lam
            ddd = 100 * dq / Q
        delta = 2 * math.pi**2 * p["nsym"] / (p["volume"] * Q * Q)
        m = max(nint[k], 1)
        dof = [max(enref[k][l] - nint[k], 1.0) for l in range(3)]
        c2 = [p["sums"][0] / dof[l] for l in range(3)]
        ind[k] = dict(pos=X, fwhm=H, Q=Q, DQ=dq, delta=delta, ddd=ddd, dof=dof, chi2int=c2,
                      mod=[math.sqrt(v / chi2) for v in c2], ratio=[enref[k][l] / m for l in range(3)])
    e["ind"] = ind
    K = math.trunc(counts["glob"] - c.rel["nc"] + counts["prof"] + c.rel["resid"])
    scott = [abs(K / (E[l] - counts["inten"]) + 1) for l in range(3)]
    e["K"], e["scott"] = K, scott
    e["scor_exp"] = [math.sqrt(s / chi2) for s in scott]
    e["pawley"] = math.sqrt(mean_f / mean_step)

    # Verdict counters.
    W = 4 * sum(1 for n in range(1, npar + 1) if other[n])
    if chi2 < 0.9:
        W += 1
    if counts["po"] and abs(c.job) == 1:
        W += 1
    rb = e["avg"][0]
    a = b = 0
    if chi2 > 10 and rb >= 8:
        W += 1
    elif chi2 > 10:
        pass
    elif rb < 5:
        a = 10 if chi2 < 3 else 5 if chi2 > 3 else 1
    elif rb < 8:
        a = 1
    elif rb < 15:
        b = 5 if chi2 < 3 else 1
    else:
        b = 1
    if E[1] / max(counts["inten"], 1) < 4:
        W += 1
    e["verdict"] = (W, a, b)
    return e


def cw_case(rng):
    c = Case("cw2")
    c.uni, c.job, c.npr = 0, 0, 5
    c.thmin, c.step, npts = 10.0, 0.05, 2201
    c.const_step = True
    c.x = c.thmin + c.step * np.arange(npts)
    c.lam, c.wdt = 1.5406, 4.0
    c.zero, c.sycos, c.sysin, c.cos2t = 0.021, 0.013, -0.007, 0
    c.dtt1 = c.dtt2 = c.zeroi = 0.0
    c.excl = [(0.0, 12.03), (66.013, 67.487), (110.01, 180.0)]
    c.nph, c.np, c.all_points = 3, 30, False
    c.phases = {
        1: dict(irf=0, contrib=1, nat=3, nvk=1, nsym=48, volume=68.92, shifts=(0.004, 0.0, 0.002)),
        2: dict(irf=0, contrib=1, nat=2, nvk=0, nsym=16, volume=140.5, shifts=(-0.003, 0.001, 0.0)),
        3: dict(irf=4, contrib=1, nat=1, nvk=0, nsym=4, volume=300.0, shifts=(0.0, 0.0, 0.0)),
    }
    refl = []
    counts = {1: 60, 2: 45, 3: 6}
    for k, n in counts.items():
        for t in np.sort(rng.uniform(12.5, 112.0, n)):
            th = math.radians(t / 2)
            H = math.sqrt(0.02 * math.tan(th) ** 2 - 0.01 * math.tan(th) + 0.012)
            d = c.lam / (2 * math.sin(th))
            refl.append((irefs(k, 1, 1, 0, 0), H, float(t), d))
            if k == 1 and rng.uniform() < 0.3:
                # Second wavelength companions: listed but never counted.
                t2 = t + 0.15
                refl.append((irefs(k, 2, 1, 0, 0), H, float(t2), d))
    refl.sort(key=lambda r: r[2])
    c.refl = refl
    for k in c.phases:
        c.phases[k]["nref"] = sum(1 for r in refl if irefs_phase(r[0]) == k)
    c.maxreflx = len(refl) + 7
    build_kr(c)
    pos = np.array([position(c, r[0], r[2], r[3]) for r in refl])
    yc = np.zeros(npts)
    for (code, H, r2, d), P in zip(refl, pos):
        amp = 1500.0 if irefs_kind(code) == 1 else 700.0
        if irefs_phase(code) == 2:
            amp *= 0.6
        yc += amp * np.exp(-4 * math.log(2) * ((c.x - P) / H) ** 2)
    bk = 80.0 + 0.2 * (c.x - 10)
    y = rng.poisson(yc + bk).astype(float)
    c.yc, c.y, c.var = yc, y, np.maximum(y, 1.0)
    c.bk = bk
    c.phases[1]["sums"] = (412.7, 3.85, 2.91, 15234.0)
    c.phases[2]["sums"] = (301.2, 5.12, 3.64, 6021.0)
    c.phases[3]["sums"] = (50.0, 9.0, 7.0, 999.0)
    # Parameters: globals, profile and cell slots, preferred orientation, a vector
    # component, atoms; 2 also drives an atom slot (a correlation of distinct kind), 29 two
    # profile slots of different phases, 30 no slot.
    c.glob = {1: 1, 2: 2}
    c.glob.update({j: j - 11 for j in range(14, 20)})
    c.phnum = {(1, 1): 9, (1, 3): 10, (1, 4): 11, (1, 5): 12, (1, 6): 13, (1, 12): 14,
               (2, 1): 15, (2, 3): 16, (2, 6): 17, (1, 20): 29, (2, 20): 29}
    c.kvnum = {(1, 1, 1): 18}
    n = 19
    for a in (1, 2, 3):
        for s in (1, 4):
            c.atnum[(a, s)] = n
            n += 1
    c.atnum[(2, 2)] = 2
    c.atnum[(4, 4)] = 27
    c.atnum[(4, 5)] = 28
    finish_rel(c, chi2=1.37, scor=2.113)
    return c


def tof_case(rng):
    c = Case("tof")
    c.uni, c.job, c.npr = 1, -1, 9
    npts = 2920
    c.x = 2000.0 * np.exp(np.arange(npts) * (math.log(10.0) / (npts - 1)))
    c.const_step = False
    c.thmin, c.step = float(c.x[0]), float((c.x[-1] - c.x[0]) / (npts - 1))
    c.lam, c.wdt = 0.0, 3.0
    c.zero, c.sycos, c.sysin, c.cos2t = 3.2, 0.0, 0.0, 0
    c.dtt1, c.dtt2, c.zeroi = 7020.5, -2.3, 1.4
    c.excl = [(0.0, 2301.7)]
    c.nph, c.np, c.all_points = 1, 12, True
    c.phases = {1: dict(irf=0, contrib=1, nat=4, nvk=0, nsym=8, volume=316.6, shifts=(0.0, 0.0, 0.0))}
    refl = []
    for d in np.sort(rng.uniform(0.30, 2.7, 190)):
        t = c.dtt1 * d
        H = 0.0035 * t + 2.0
        refl.append((irefs(1, 1, 1, 1, 1), H, float(t), float(d)))
    refl.sort(key=lambda r: r[2])
    c.refl = refl
    c.phases[1]["nref"] = len(refl)
    c.maxreflx = len(refl) + 3
    build_kr(c)
    pos = np.array([position(c, r[0], r[2], r[3]) for r in refl])
    yc = np.zeros(npts)
    for (code, H, r2, d), P in zip(refl, pos):
        yc += 900.0 * d**4 * np.exp(-4 * math.log(2) * ((c.x - P) / H) ** 2)
    bk = 40.0 + 0.0005 * c.x
    y = rng.poisson(yc + bk).astype(float)
    c.yc, c.y, c.var, c.bk = yc, y, np.maximum(y, 1.0), bk
    c.phases[1]["sums"] = (233.9, 6.3, 4.1, 88123.0)
    c.glob = {1: 1, 2: 2, 3: 3, 14: 4, 15: 5}
    c.phnum = {(1, 1): 6, (1, 3): 7, (1, 6): 8}
    c.atnum = {(1, 1): 9, (2, 3): 10, (3, 4): 11, (4, 4): 12}
    finish_rel(c, chi2=2.74, scor=1.581)
    return c


def finish_rel(c, chi2, scor):
    """Agreement sums as the cycles leave them (all points outside the excluded regions)."""
    R = c.maxreflx
    keep = c.kr != R
    yt = c.yc + c.bk
    rp = 100 * np.sum(np.abs(c.y - yt)[keep]) / np.sum(c.y[keep])
    rpb = 100 * np.sum(np.abs(c.y - yt)[keep]) / np.sum((c.y - c.bk)[keep])
    bragg = keep & (c.kr != 0)
    resid = float(np.sum(((c.y - yt) ** 2 / c.var)[bragg]))
    c.rel = dict(rp=rp, rpb=rpb, sumyobs=float(np.sum(c.y[keep])), sumynet=float(np.sum((c.y - c.bk)[keep])),
                 nc=int(np.sum(bragg)), resid=resid, chi2=chi2, scor=scor)


def g(v):
    return repr(float(v))


def write(c, e):
    lines = []
    lines.append(f"pattern {c.uni} {c.job} {c.npr} {len(c.x)} {int(c.const_step)} {g(c.thmin)} {g(c.step)} "
                 f"{g(c.wdt)} {g(c.lam)} {g(c.zero)} {g(c.sycos)} {g(c.sysin)} {c.cos2t} {g(c.dtt1)} "
                 f"{g(c.dtt2)} {g(c.zeroi)} {c.nph} {c.np} {c.maxreflx} {int(c.all_points)}")
    for lo, hi in c.excl:
        lines.append(f"excl {g(lo)} {g(hi)}")
    for k, p in sorted(c.phases.items()):
        lines.append(f"phase {k} {p['irf']} {p['contrib']} {p['nref']} {p['nat']} {p['nvk']} {p['nsym']} "
                     f"{g(p['volume'])} " + " ".join(g(v) for v in p["shifts"]) + " " +
                     " ".join(g(v) for v in p["sums"]))
    r = c.rel
    lines.append(f"rel {g(r['rp'])} {g(r['rpb'])} {g(r['sumyobs'])} {g(r['sumynet'])} {r['nc']} "
                 f"{g(r['resid'])} {g(r['chi2'])} {g(r['scor'])}")
    for j, n in sorted(c.glob.items()):
        lines.append(f"global {j} {n}")
    for (k, j), n in sorted(c.phnum.items()):
        lines.append(f"phasenum {k} {j} {n}")
    for (k, v, comp), n in sorted(c.kvnum.items()):
        lines.append(f"kvecnum {k} {v} {comp} {n}")
    for (a, s), n in sorted(c.atnum.items()):
        if n:
            lines.append(f"atomnum {a} {s} {n}")
    for i in range(len(c.x)):
        lines.append(f"point {g(c.x[i])} {g(c.y[i])} {g(c.yc[i])} {g(c.var[i])} {int(c.kr[i])}")
    for code, H, r2, d in c.refl:
        lines.append(f"refl {code} {g(H)} {g(r2)} {g(d)}")
    # Expected figures.
    lines.append("expect x " + " ".join(g(e["x"][k]) for k in sorted(c.phases)))
    lines.append(f"expect avg {g(e['avg'][0])} {g(e['avg'][1])}")
    lines.append("expect regions " + " ".join(g(v) for v in e["regions"]))
    lines.append(f"expect mean_residual {g(e['mean_residual'])}")
    cn = e["counts"]
    lines.append(f"expect counts {cn['glob']} {cn['prof']} {cn['inten']} {int(cn['po'])}")
    for n in range(1, c.np + 1):
        lines.append(f"expect param {n} {e['class'][n]} {e['appear'][n]} {e['other'][n]}")
    lines.append("expect E " + " ".join(g(v) for v in e["E"]))
    lines.append(f"expect ncount {e['ncount']}")
    lines.append(f"expect first_last {g(e['first_last'][0])} {g(e['first_last'][1])}")
    lines.append(f"expect fwhm {g(e['fwhm'][0])} {g(e['fwhm'][1])}")
    for k in sorted(c.phases):
        lines.append(f"expect phasecounts {k} {e['nint'][k]} {e['nprof'][k]} {e['nref'][k]} " +
                     " ".join(g(v) for v in e["enref"][k]))
    for k, d in sorted(e["ind"].items()):
        lines.append(f"expect indicator {k} {g(d['pos'])} {g(d['fwhm'])} {g(d['Q'])} {g(d['DQ'])} "
                     f"{g(d['delta'])} {g(d['ddd'])}")
        lines.append(f"expect dof {k} " + " ".join(g(v) for v in d["dof"] + d["chi2int"] + d["mod"]))
    lines.append(f"expect scott {e['K']} " + " ".join(g(v) for v in e["scott"] + e["scor_exp"]))
    lines.append(f"expect pawley {g(e['pawley'])}")
    lines.append("expect verdict " + " ".join(str(v) for v in e["verdict"]))
    with open(os.path.join(OUT, c.name + ".fix"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(20261228)
    for c in (cw_case(rng), tof_case(rng)):
        write(c, analyse(c))


if __name__ == "__main__":
    main()
