#!/usr/bin/python3
"""Writes the fixtures of the refinement engine's least-squares cycle tests, computed with
numpy in double precision from the same single-precision inputs the engine reads:

- normal equations: for each weighting scheme Iwg 0-4, the normal matrix J^T W J (upper
  triangle) and vector J^T W r of a set of derivative rows, observed and calculated values,
  variances and counting factors (the weight of each scheme written out from its definition);
- solutions: for symmetric positive definite matrices of several sizes and conditions, the
  solution (numpy.linalg.solve), the inverse (numpy.linalg.inv), the condition estimate
  ||A||inf ||A^-1||inf, the inverse scaled by max(1, chi2) and the damped shifts for given
  previous shifts;
- backgrounds: the Chebyshev series (numpy.polynomial.chebyshev.chebval), the cosine series,
  the polynomial with 1/x and Debye-like terms, and the interpolated background (numpy.interp
  with the flat extension to the pattern's ends);
- a background-only pattern: the linear least-squares answer (numpy.linalg.lstsq) of a
  Chebyshev background refined to observed counts;
- reliability factors: every sum and factor of both point sets, the Durbin-Watson values and
  the correlated-residuals factor Scor of a pattern with excluded regions and points without
  reflections.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_cycle_fixtures.py

Output: refinement/tests/data/cycle_fixtures.txt, one record per line: "case NAME" starts a
case, then "key v1 v2 ..." lines; reals are written with nine significant digits (inputs are
single-precision values, so they read back exactly).
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "cycle_fixtures.txt")

rng = np.random.default_rng(20261228)
lines = []


def f32(a):
    return np.asarray(a, dtype=np.float32)


def put(key, values):
    vals = np.atleast_1d(values)
    text = []
    for v in vals:
        if isinstance(v, (int, np.integer)):
            text.append(str(int(v)))
        else:
            text.append("%.9g" % float(v))
    lines.append(key + " " + " ".join(text))


# ---- normal equations --------------------------------------------------------------------

def weight(iwg, yo, yt, var, iww, factor, wg):
    a, b, d, f = wg
    if iwg == 1:
        var = abs(yt / iww) * factor
        return 1.0 / var, var
    if iwg == 2:
        u = (2 * yt + yo) * 0.2 / 3
        return 1.0 / (u * u + var), var
    if iwg == 3:
        p = f * yo + (1 - f) * yt
        return 1.0 / ((a * p) ** 2 + var + b * p + d), var
    return 1.0 / var, var


def normal_case(iwg):
    n, npts = 7, 60
    deriv = f32(rng.normal(0, 3, (npts, n)))
    deriv[rng.random((npts, n)) < 0.3] = 0
    yc = f32(rng.uniform(50, 900, npts))
    bk = f32(rng.uniform(20, 60, npts))
    yo = f32(yc + bk + rng.normal(0, 15, npts))
    var = f32(np.maximum(yo, 1.0))
    iww = rng.integers(1, 4, npts)
    factor = np.float32(1.3)
    wpat = np.float32(0.7)
    wg = f32([0.02, 0.5, 3.0, 0.4])
    lines.append("case normal_iwg%d" % iwg)
    put("iwg", [iwg])
    put("n", [n])
    put("npts", [npts])
    put("factor", [factor])
    put("wpat", [wpat])
    put("wght", wg)
    J = deriv.astype(np.float64)
    w = np.zeros(npts)
    for i in range(npts):
        yt = float(yc[i]) + float(bk[i])
        w[i], _ = weight(iwg, float(yo[i]), yt, float(var[i]), int(iww[i]), float(factor), [float(x) for x in wg])
        put("point", [yo[i], yc[i], bk[i], var[i], iww[i]] + list(deriv[i]))
    W = w * float(wpat)
    r = yo.astype(np.float64) - (yc.astype(np.float64) + bk.astype(np.float64))
    A = J.T @ (W[:, None] * J)
    v = J.T @ (W * r)
    # The upper triangle column by column: (1,1), (1,2), (2,2), (1,3), ...
    put("rjac", [A[j, k] for k in range(n) for j in range(k + 1)])
    put("vx", v)


# ---- solutions ----------------------------------------------------------------------------

def spd(n, cond):
    q, _ = np.linalg.qr(rng.normal(size=(n, n)))
    ev = np.logspace(0, math.log10(cond), n) * rng.uniform(0.5, 2.0)
    a = (q * ev) @ q.T
    # Rows of very different sizes, as parameters of different kinds give.
    s = np.logspace(-2, 2, n)
    rng.shuffle(s)
    a = s[:, None] * a * s[None, :]
    return f32((a + a.T) / 2)


def solve_case(name, n, cond, chi2):
    A32 = spd(n, cond)
    b32 = f32(rng.normal(0, 1, n) * np.sqrt(np.diag(A32)))
    prev = f32(rng.normal(0, 1, n))
    prev[rng.random(n) < 0.25] = 0
    A = A32.astype(np.float64)
    b = b32.astype(np.float64)
    x = np.linalg.solve(A, b)
    inv = np.linalg.inv(A)
    cnd = np.abs(A).sum(axis=1).max() * np.abs(inv).sum(axis=1).max()
    cov = inv * max(1.0, chi2)
    damped = x.copy()
    newprev = prev.astype(np.float64).copy()
    for i in range(n):
        v, u = x[i], float(prev[i])
        same = (v < 0) == (u < 0)
        if u == 0 or same or abs(v) < 0.75 * abs(u):
            newprev[i] = v
        else:
            damped[i] = 0.5 * v
    lines.append("case " + name)
    put("n", [n])
    put("chi2", [chi2])
    put("matrix", A32.flatten(order="F"))
    put("vector", b32)
    put("prev", prev)
    put("solution", x)
    put("inverse", inv.flatten(order="F"))
    put("cond", [cnd])
    put("covariance", cov.flatten(order="F"))
    put("damped", damped)
    put("newprev", newprev)


# ---- backgrounds ----------------------------------------------------------------------------

def grid(thmin, step, npts):
    return f32(thmin + step * np.arange(npts, dtype=np.float32))


def background_case(name, nba, uni, coeffs, thmin=10.0, step=0.2, npts=600, bkpos=40.0, lam=1.5406, dtt1=0.0,
                    extra=None):
    x = grid(thmin, step, npts).astype(np.float64)
    thmax = float(np.float32(thmin + step * (npts - 1)))
    b = np.zeros(24)
    b[: len(coeffs)] = coeffs
    b = f32(b).astype(np.float64)
    if nba == -5:
        t = np.clip(2 * (x - (thmin + thmax) / 2) / (thmax - thmin), -1, 1)
        bk = np.polynomial.chebyshev.chebval(t, b[:24])
    elif nba == -4:
        f = 180.0 / thmax if uni == 1 else 1.0
        bk = b[0] + sum(b[n] * np.cos(np.radians(n * f * x)) for n in range(1, 18))
    else:
        u = np.maximum(x, 0.1)
        d = u / bkpos - 1
        bk = sum(b[k] * d ** k for k in range(9)) + b[9] / u + b[10] / u ** 2 + b[11] / u ** 3
        if nba == -1:
            amp, dist = f32(extra[0]).astype(float), f32(extra[1]).astype(float)
            if uni == 0:
                q = np.sin(x / 114.59156) * 12.566371 / lam
            elif uni == 1:
                q = 2 * np.pi * dtt1 / x
            else:
                q = 2 * np.pi * x / dtt1
            for k in range(6):
                z = q * dist[k]
                bk = bk + amp[k] * np.where(z != 0, np.sin(z) / np.where(z != 0, z, 1), 1.0)
    lines.append("case " + name)
    put("nba", [nba])
    put("uni", [uni])
    put("range", [thmin, step, npts])
    put("bkpos", [bkpos])
    put("lambda", [lam])
    put("dtt1", [dtt1])
    put("coeffs", f32(b))
    if extra is not None:
        put("debye", f32(np.concatenate([extra[0], extra[1]])))
    put("bk", bk)


def interpolation_case(name, positions, heights, thmin=10.0, step=0.2, npts=500):
    x = grid(thmin, step, npts).astype(np.float64)
    thmax = float(np.float32(thmin + step * (npts - 1)))
    P = f32(positions).astype(float)
    H = f32(heights).astype(float)
    Pe, He = list(P), list(H)
    if Pe[-1] <= thmax:
        Pe.append(thmax)
        He.append(He[-1])
    bk = np.interp(x, Pe, He)
    lines.append("case " + name)
    put("range", [thmin, step, npts])
    put("positions", f32(positions))
    put("heights", f32(heights))
    put("bk", bk)


# ---- background-only refinement ---------------------------------------------------------------

def background_refinement_case():
    thmin, step, npts = 10.0, 0.1, 1200
    x = grid(thmin, step, npts).astype(np.float64)
    thmax = float(np.float32(thmin + step * (npts - 1)))
    t = np.clip(2 * (x - (thmin + thmax) / 2) / (thmax - thmin), -1, 1)
    true = np.array([300.0, -40.0, 25.0, -10.0, 6.0, 2.0])
    yo = f32(np.polynomial.chebyshev.chebval(t, true) + rng.normal(0, 8, npts))
    var = f32(np.maximum(yo, 1.0))
    start = f32([250.0, 0, 0, 0, 0, 0])
    # The design matrix of the six refined coefficients, weighted by 1/var.
    J = np.stack([np.polynomial.chebyshev.chebval(t, np.eye(6)[k]) for k in range(6)], axis=1)
    sw = 1.0 / np.sqrt(var.astype(float))
    sol, *_ = np.linalg.lstsq(J * sw[:, None], yo.astype(float) * sw, rcond=None)
    res = yo - J @ sol
    chi2 = float(np.sum(res ** 2 / var) / (npts - 6))
    cov = np.linalg.inv(J.T @ (J / var.astype(float)[:, None])) * max(1.0, chi2)
    lines.append("case background_refinement")
    put("range", [thmin, step, npts])
    put("yobs", yo)
    put("var", var)
    put("start", start)
    put("solution", sol)
    put("sigma", np.sqrt(np.diag(cov)))
    put("chi2", [chi2])


# ---- reliability factors ------------------------------------------------------------------------

def reliability_case(name, npar, npatt):
    thmin, step, npts = 5.0, 0.1, 400
    x = grid(thmin, step, npts).astype(np.float64)
    yc = np.zeros(npts)
    for c in rng.uniform(10, 44, 18):
        yc += rng.uniform(200, 3000) * np.exp(-0.5 * ((x - c) / 0.15) ** 2)
    yc = f32(yc)
    bk = f32(80 + 0.5 * x)
    yo = f32(np.maximum(yc + bk + rng.normal(0, 1, npts) * np.sqrt(yc + bk) * 1.3, 0))
    yo[7] = 0
    var = f32(np.maximum(yo, 1.0))
    kr = np.where(yc > 1.0, 1 + 20000 * 2, 0)
    excl = f32([[5.0, 7.05], [30.0, 31.0]])
    ex = np.zeros(npts, bool)
    for lo, hi in excl:
        ilo = int((lo - thmin) / step + 1.5)
        ihi = int((hi - thmin) / step + 1.5)
        ex[max(ilo, 1) - 1 : min(ihi, npts)] = True
    kr[ex] = 20000
    counted = ~ex
    bragg = counted & (kr != 0) & (kr != 20000)
    d64 = lambda a: a.astype(np.float64)
    yo_, yc_, bk_, var_ = d64(yo), d64(yc), d64(bk), d64(var)
    yt = yc_ + bk_
    delta = yo_ - yt
    w = 1 / var_
    ynet = yo_ - bk_
    dev_term = np.where((np.abs(yo_) > 1e-10) & (np.abs(yt) > 1e-10),
                        yo_ * np.log(np.abs(np.where(yo_ != 0, yo_, 1) / yt)) - (yo_ - yt), 0.0)
    e = delta / np.sqrt(var_)
    idx = np.nonzero(counted)[0]
    dwn = np.zeros(npts)
    dwn[idx[1:]] = (e[idx[1:]] - e[idx[:-1]]) ** 2

    def stats(mask, dw_num):
        n = int(mask.sum())
        s = {}
        s["n"] = n
        s["sum_ydif"] = np.abs(delta[mask]).sum()
        s["sum_yobs"] = yo_[mask].sum()
        s["sum_ycal"] = yt[mask].sum()
        s["sum_ynet"] = ynet[mask].sum()
        s["residual"] = (w * delta ** 2)[mask].sum()
        s["sum_wyobs2"] = (w * yo_ ** 2)[mask].sum()
        s["sum_wynet2"] = (w * ynet ** 2)[mask].sum()
        s["x"] = (1 / yt[mask]).sum() / 6
        s["dev"] = 2 * dev_term[mask].sum()
        s["dw"] = dw_num / s["residual"]
        s["rp"] = 100 * s["sum_ydif"] / s["sum_yobs"]
        s["rwp"] = 100 * math.sqrt(s["residual"] / s["sum_wyobs2"])
        s["rp_b"] = 100 * s["sum_ydif"] / s["sum_ynet"]
        s["rwp_b"] = 100 * math.sqrt(s["residual"] / s["sum_wynet2"])
        f = abs(n - npar // npatt)
        s["dof"] = n - npar // npatt
        s["rexp"] = 100 * math.sqrt(f / s["sum_wyobs2"])
        s["chi2"] = (s["rwp"] / s["rexp"]) ** 2
        s["rexp_b"] = 100 * math.sqrt(f / s["sum_wynet2"])
        s["chi2_b"] = (s["rwp_b"] / s["rexp_b"]) ** 2
        s["dev_star"] = s["dev"] / (f + s["x"])
        s["q_d"] = 2 * ((n - 1) / f - 3.0902 / math.sqrt(n + 2))
        s["n_sigma"] = (s["chi2"] - 1) * math.sqrt(f / 2)
        return s

    all_s = stats(counted, dwn[counted].sum())
    bragg_s = stats(bragg, dwn[counted].sum() - dwn[counted & ~bragg].sum())
    # Scor, the correlated-residuals factor, over the Bragg points from the second point on.
    rp, vp, R, T, run = 0.0, 1.0, 0.0, 0.0, False
    for i in range(1, npts):
        if not bragg[i]:
            continue
        r = yo_[i] - bk_[i] - yc_[i]
        if rp * r <= 0:
            T += R * R
            R = abs(rp) / math.sqrt(vp)
            run = False
        else:
            if not run:
                run = True
                T += R * R
                R = 0.0
            a = rp * rp / vp
            t = math.sqrt(6.2831855 * (r * r / var_[i] + a))
            t = t / (t + 2)
            R += math.sqrt(a) * t
            T += a * (1 - t * t)
        rp, vp = r, var_[i]
    scor = math.sqrt((T + R * R) / bragg_s["residual"])
    lines.append("case " + name)
    put("range", [thmin, step, npts])
    put("npar", [npar, npatt])
    put("excluded", excl.flatten())
    put("yobs", yo)
    put("ycalc", yc)
    put("bk", bk)
    put("var", var)
    put("kr", kr)
    for label, s in (("all", all_s), ("bragg", bragg_s)):
        keys = ["n", "sum_ydif", "sum_yobs", "sum_ycal", "sum_ynet", "residual", "sum_wyobs2", "sum_wynet2", "x",
                "dev", "dw", "rp", "rwp", "rp_b", "rwp_b", "dof", "rexp", "chi2", "rexp_b", "chi2_b", "dev_star",
                "q_d", "n_sigma"]
        put(label, [s[k] for k in keys])
    put("scor", [scor])


def main():
    for iwg in range(5):
        normal_case(iwg)
    solve_case("solve_2", 2, 10.0, 0.5)
    solve_case("solve_5", 5, 1e3, 4.0)
    solve_case("solve_12", 12, 1e5, 1.7)
    solve_case("solve_40", 40, 1e4, 2.5)
    background_case("chebyshev", -5, 0, rng.normal(0, 50, 24) * np.exp(-0.2 * np.arange(24)) + np.eye(24)[0] * 400)
    background_case("cosine_cw", -4, 0, rng.normal(0, 20, 18) + np.eye(18)[0] * 300)
    background_case("cosine_tof", -4, 1, rng.normal(0, 20, 18) + np.eye(18)[0] * 300, thmin=2000.0, step=15.0,
                    npts=800)
    background_case("polynomial", 0, 0, [200.0, -30.0, 12.0, -4.0, 1.5, 0.3, 0, 0, 0, 800.0, -2000.0, 9000.0])
    background_case("polynomial_debye_cw", -1, 0, [150.0, -10.0, 4.0, 0, 0, 0],
                    extra=([40.0, -15.0, 8.0, 0.0, 0.0, 0.0], [1.54, 2.8, 4.1, 0.0, 0.0, 0.0]))
    background_case("polynomial_debye_tof", -1, 1, [150.0, -10.0, 4.0], thmin=3000.0, step=15.0, npts=600,
                    bkpos=8000.0, dtt1=7400.0,
                    extra=([40.0, -15.0, 8.0, 5.0, 0.0, 0.0], [1.54, 2.8, 4.1, 6.0, 0.0, 0.0]))
    interpolation_case("interpolation_inside", [10.0, 22.5, 40.0, 61.3, 80.0, 99.9], [120, 180, 140, 200, 90, 75])
    interpolation_case("interpolation_extended", [15.0, 30.0, 55.5, 70.0], [300, 250, 260, 100])
    interpolation_case("interpolation_from_below", [2.0, 30.0, 60.0, 95.0], [100, 150, 130, 160])
    background_refinement_case()
    reliability_case("reliability_one_pattern", 7, 1)
    reliability_case("reliability_two_patterns", 7, 2)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
