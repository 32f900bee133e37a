#!/usr/bin/python3
"""Reference values for the least-squares module murv_optimization_lsq.

Source: SciPy as packaged by Debian (scipy.optimize.curve_fit, scipy.optimize.least_squares
with method='lm', which runs the double-precision MINPACK lmdif/lmder), each solution then
carried to the exact optimum by Newton steps in 60-digit mpmath arithmetic, and the
pivoted QR decomposition (the order of LAPACK's dgeqp3: the column of largest remaining norm
first, reflections that make R's diagonal the opposite sign of the column's leading element)
in the same arithmetic, checked against scipy.linalg.qr(pivoting=True). Every printed value
is rounded once to double from the 60-digit one, so the file is the same on every processor
(numpy's vectorised functions and the BLAS and LAPACK kernels differ in their last digits
from one processor to another). Run with /usr/bin/python3 tools/gen_lsq_fixtures.py
(python3-scipy, python3-mpmath).

Rows:
- "gauss": a Gaussian on a linear background, b0 + b1 x + A exp(-(x - x0)^2 / (2 s^2)), sampled
  at 201 points with seeded Poisson-like noise; sigma = sqrt(y). The data are rounded to single
  precision first. curve_fit (absolute_sigma=True) gives the optimum and the standard deviations
  (square roots of the covariance diagonal).
- "problem <name> <m> <n>": test problems of More, Garbow and Hillstrom, started at their
  standard points; least_squares(method='lm', gives x and the cost
  0.5 ||f||^2 at its solution (for the problems whose minimum is zero, the published
  solution, which SciPy's must approach).
- "qr <m> <n>": seeded matrices of single-precision values; R of the pivoted QR and the
  permutation (1-based).
Writes murvlib/tests/data/lsq_reference.txt: groups headed by a line of words, each followed by
records "<tag> <count> <values...>"; a line starting with "#" is a comment. Byte-identical on
re-runs.
"""
import math
import os

import mpmath
import numpy as np
import scipy
from scipy.linalg import qr
from scipy.optimize import curve_fit, least_squares

mpmath.mp.dps = 60
mp = mpmath.mp

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "lsq_reference.txt")


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def rec(out, tag, values):
    values = np.asarray(values, dtype=np.float64).ravel(order="F")
    out.append(f"{tag} {values.size} " + " ".join(repr(float(v)) for v in values))


def jacobian(fun, x, h=mpmath.mpf("1e-20")):
    """The Jacobian of the residuals by central differences, exact to about 1e-40."""
    cols = []
    for j in range(len(x)):
        step = h * (1 + abs(x[j]))
        xp, xm = list(x), list(x)
        xp[j] += step
        xm[j] -= step
        cols.append([(a - b) / (2 * step) for a, b in zip(fun(xp), fun(xm))])
    return mpmath.matrix([[cols[j][i] for j in range(len(x))] for i in range(len(cols[0]))])


def gradient(fun, x):
    return jacobian(fun, x).T * mpmath.matrix(fun(x))


def polish(fun, x0):
    """Newton steps on the gradient of 0.5 ||f||^2 from SciPy's solution x0, until they no
    longer change it: the minimum in 60 digits, whatever the last digits of x0 were."""
    x = [mpmath.mpf(float(v)) for v in x0]
    n = len(x)
    for _ in range(50):
        g = gradient(fun, x)
        hess = mpmath.matrix(n, n)
        for j in range(n):
            h = mpmath.mpf("1e-12") * (1 + abs(x[j]))
            xp, xm = list(x), list(x)
            xp[j] += h
            xm[j] -= h
            d = (gradient(fun, xp) - gradient(fun, xm)) / (2 * h)
            for i in range(n):
                hess[i, j] = d[i]
        step = mpmath.lu_solve(hess, -g)
        x = [a + b for a, b in zip(x, step)]
        if mpmath.norm(step) <= mpmath.mpf("1e-30") * (1 + mpmath.norm(mpmath.matrix(x))):
            return x
    raise SystemExit("gen_lsq_fixtures: the Newton steps do not converge")


def cost(fun, x):
    return float(mpmath.fsum(v * v for v in fun(x)) / 2)


# The published solutions of the problems whose minimum is zero: SciPy's solution must lie
# next to them, and they stand in the file.
EXACT = {"rosenbrock": [1.0, 1.0], "helical": [1.0, 0.0, 0.0], "powell": [0.0, 0.0, 0.0, 0.0],
         "box3d": [1.0, 10.0, 1.0]}


def gauss_model(x, b0, b1, a, x0, s):
    return b0 + b1 * x + a * np.exp(-((x - x0) ** 2) / (2 * s * s))


def gauss_model_mp(x, p):
    b0, b1, a, x0, s = p
    return b0 + b1 * x + a * mpmath.exp(-((x - x0) ** 2) / (2 * s * s))


def gauss(out):
    rng = np.random.default_rng(20261227)
    x = f32(np.linspace(0.0, 20.0, 201))
    truth = gauss_model(x, 50.0, 1.5, 400.0, 9.3, 1.2)
    y = f32(rng.poisson(truth).astype(np.float64))
    sigma = np.sqrt(y)
    start = f32([40.0, 1.0, 300.0, 9.0, 1.5])
    popt, _ = curve_fit(gauss_model, x, y, p0=start, sigma=sigma, absolute_sigma=True)
    xs, ys = [mpmath.mpf(float(v)) for v in x], [mpmath.mpf(float(v)) for v in y]

    def weighted(p):
        return [(yi - gauss_model_mp(xi, p)) / mpmath.sqrt(yi) for xi, yi in zip(xs, ys)]

    p = polish(weighted, popt)
    jac = jacobian(weighted, p)
    cov = mpmath.inverse(jac.T * jac)  # absolute sigma: no scaling by chi2
    out.append("gauss 201 5")
    rec(out, "x", x)
    rec(out, "y", y)
    rec(out, "start", start)
    rec(out, "popt", [float(v) for v in p])
    rec(out, "psd", [float(mpmath.sqrt(cov[k, k])) for k in range(5)])
    chi2 = sum((yi - gauss_model_mp(xi, p)) ** 2 / yi for xi, yi in zip(xs, ys)) / (201 - 5)
    rec(out, "chi2", [float(chi2)])


MEYER_Y = [34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744, 8261, 7030, 6005, 5147, 4427, 3820, 3307, 2872]
BARD_Y = [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39]
KOWALIK_Y = [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246]
KOWALIK_U = [4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625]


def problems():
    """name: (m, start, f) where f(x, M) gives the residuals with the functions of M, the
    math module for SciPy's run and mpmath for the exact steps."""
    p = {}
    p["rosenbrock"] = (2, [-1.2, 1.0], lambda x, M: [10 * (x[1] - x[0] ** 2), 1 - x[0]])

    def helical(x, M):
        th = M.atan2(x[1], x[0]) / (2 * M.pi)
        return [10 * (x[2] - 10 * th), 10 * (M.hypot(x[0], x[1]) - 1), x[2]]

    p["helical"] = (3, [-1.0, 0.0, 0.0], helical)
    p["powell"] = (4, [3.0, -1.0, 0.0, 1.0], lambda x, M: [
        x[0] + 10 * x[1], M.sqrt(5) * (x[2] - x[3]), (x[1] - 2 * x[2]) ** 2, M.sqrt(10) * (x[0] - x[3]) ** 2])
    t = [0.1 * i for i in range(1, 11)]
    p["box3d"] = (10, [0.0, 10.0, 20.0], lambda x, M: [
        M.exp(-ti * x[0]) - M.exp(-ti * x[1]) - x[2] * (M.exp(-ti) - M.exp(-10 * ti)) for ti in t])
    tm = [45.0 + 5.0 * i for i in range(1, 17)]
    p["meyer"] = (16, [0.02, 4000.0, 250.0], lambda x, M: [
        x[0] * M.exp(x[1] / (ti + x[2])) - yi for ti, yi in zip(tm, MEYER_Y)])
    uvw = [(u, 16 - u, min(u, 16 - u)) for u in range(1, 16)]
    p["bard"] = (15, [1.0, 1.0, 1.0], lambda x, M: [
        yi - (x[0] + u / (v * x[1] + w * x[2])) for (u, v, w), yi in zip(uvw, BARD_Y)])
    p["kowalik"] = (11, [0.25, 0.39, 0.415, 0.39], lambda x, M: [
        yi - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]) for u, yi in zip(KOWALIK_U, KOWALIK_Y)])
    p["jennrich"] = (10, [0.3, 0.4], lambda x, M: [
        2 + 2 * i - (M.exp(i * x[0]) + M.exp(i * x[1])) for i in range(1, 11)])
    return p


def lm_problems(out):
    for name, (m, x0, fun) in problems().items():
        r = least_squares(lambda x: np.array(fun([float(v) for v in x], math)), np.array(x0, dtype=np.float64),
                          method="lm", xtol=1e-12, ftol=1e-12, gtol=1e-15)
        exact = lambda x: fun(x, mpmath)
        if name in EXACT:
            x = EXACT[name]
            if max(abs(a - b) for a, b in zip(r.x, x)) > 1e-5:
                raise SystemExit(f"gen_lsq_fixtures: SciPy's solution of {name} is not the published one")
        else:
            x = [float(v) for v in polish(exact, r.x)]
        out.append(f"problem {name} {m} {len(x0)}")
        rec(out, "start", x0)
        rec(out, "x", x)
        rec(out, "cost", [cost(exact, [mpmath.mpf(v) for v in x])])


def pivoted_qr(a):
    """R (n x n) and the 0-based column order of the Householder QR of a (m x n, m >= n) with
    column pivoting, in mpmath."""
    m, n = a.shape
    w = [[mpmath.mpf(float(a[i, j])) for j in range(n)] for i in range(m)]
    order = list(range(n))
    for k in range(n):
        norms = [mpmath.sqrt(mpmath.fsum(w[i][j] ** 2 for i in range(k, m))) for j in range(k, n)]
        p = k + max(range(n - k), key=lambda t: (norms[t], -t))  # the first of the largest
        for row in w:
            row[k], row[p] = row[p], row[k]
        order[k], order[p] = order[p], order[k]
        alpha = w[k][k]
        xnorm = mpmath.sqrt(mpmath.fsum(w[i][k] ** 2 for i in range(k + 1, m)))
        if xnorm == 0:
            continue  # nothing below the diagonal: no reflection
        beta = mpmath.sqrt(alpha ** 2 + xnorm ** 2)
        if alpha >= 0:
            beta = -beta
        v = [mpmath.mpf(1)] + [w[i][k] / (alpha - beta) for i in range(k + 1, m)]
        tau = (beta - alpha) / beta
        for j in range(k + 1, n):
            s = mpmath.fsum(v[i - k] * w[i][j] for i in range(k, m))
            for i in range(k, m):
                w[i][j] -= tau * v[i - k] * s
        w[k][k] = beta
        for i in range(k + 1, m):
            w[i][k] = mpmath.mpf(0)
    return [[w[i][j] for j in range(n)] for i in range(n)], order


def qr_cases(out):
    rng = np.random.default_rng(7)
    for m, n in [(6, 4), (8, 5), (5, 5)]:
        a = f32(rng.uniform(-2.0, 2.0, size=(m, n)))
        r, order = pivoted_qr(a)
        _, r_scipy, piv = qr(a, pivoting=True)
        r = np.array([[float(v) for v in row] for row in r])
        if list(piv) != order or not np.allclose(r, r_scipy[:n, :n], rtol=1e-12, atol=1e-12):
            raise SystemExit("gen_lsq_fixtures: the pivoted QR does not agree with scipy.linalg.qr")
        out.append(f"qr {m} {n}")
        rec(out, "a", a)
        rec(out, "r", r)
        rec(out, "ipvt", [j + 1 for j in order])
        rec(out, "acnorm", [float(mpmath.sqrt(mpmath.fsum(mpmath.mpf(float(a[i, j])) ** 2 for i in range(m))))
                            for j in range(n)])


def main():
    out = [f"# generated by tools/gen_lsq_fixtures.py (SciPy {scipy.__version__}, NumPy {np.__version__}); do not edit"]
    gauss(out)
    lm_problems(out)
    qr_cases(out)
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
