#!/usr/bin/python3
"""Reference values of the aspherical magnetic form factors (refinement/tests/data/
aspherical_cases.txt), computed independently of the suite:

  * radial integrals <j_L>(k) = int rho(r) j_L(kr) r^2 dr of normalised hydrogen-like densities
    (scipy's generalised Laguerre polynomials) and Slater densities by scipy quad with
    scipy's spherical_jn; their exponent derivatives by central differences of the same
    quadrature; the s-p cross integral of one hydrogen-like shell the same way;
  * Gaunt integrals of the real harmonics (Condon-Shortley phase, normalised to 1) from sympy's
    gaunt of the complex harmonics;
  * form factors as the three-dimensional Fourier transform int rho(r) exp(i q.r) d^3r of each
    model's density (radial Gauss-Legendre quadrature times a Gauss-Legendre x uniform angular
    grid), at several wave numbers and directions: one p, d or f orbital, the sp hybrid (Slater
    and hydrogen-like), the multipole expansion (Slater densities with the density-normalised
    harmonics, the normalisation 2 / int |y| computed on the grid) and a <j_l> sum.

Run: /usr/bin/python3 tools/gen_aspherical_fixtures.py   (numpy, scipy, sympy)
"""
import math
import os

import numpy
import scipy
import sympy
from scipy import integrate, special
from sympy.physics.wigner import gaunt

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "aspherical_cases.txt")
A0 = 0.52917725


# ---- radial functions --------------------------------------------------------------------

def hydrogen_R(n, l, Z, r):
    e = 2.0 * Z / (n * A0)
    rho = e * r
    norm = math.sqrt(e ** 3 * math.factorial(n - l - 1) / (2.0 * n * math.factorial(n + l)))
    return norm * rho ** l * numpy.exp(-rho / 2.0) * special.eval_genlaguerre(n - l - 1, 2 * l + 1, rho)


def slater_R(n, zeta, r):
    return math.sqrt((2 * zeta) ** (2 * n + 3) / math.factorial(2 * n + 2)) * r ** n * numpy.exp(-zeta * r)


def radial_integral(f, L, k):
    g = lambda r: f(r) * special.spherical_jn(L, k * r) * r * r
    v, _ = integrate.quad(g, 0.0, numpy.inf, limit=400, epsabs=1e-13, epsrel=1e-11)
    return v


def deriv(fun, x, h):
    return (fun(x + h) - fun(x - h)) / (2.0 * h)


# ---- real harmonics (Condon-Shortley phase, normalised to 1) --------------------------------

def real_Y(l, m, t, ct, phi):
    P = special.lpmv(m, l, ct)
    if m == 0:
        return math.sqrt((2 * l + 1) / (4 * math.pi)) * P
    N = math.sqrt((2 * l + 1) / (2 * math.pi) * math.factorial(l - m) / math.factorial(l + m))
    return N * P * (numpy.cos(m * phi) if t > 0 else numpy.sin(m * phi))


def real_to_complex(l, m, t):
    """Coefficients c_mu with Y(l, m, t) = sum c_mu Y_l^mu (complex, Condon-Shortley)."""
    if m == 0:
        return {0: 1}
    s = sympy.Integer(-1) ** m
    if t > 0:
        return {m: 1 / sympy.sqrt(2), -m: s / sympy.sqrt(2)}
    return {m: 1 / (sympy.I * sympy.sqrt(2)), -m: -s / (sympy.I * sympy.sqrt(2))}


def real_gaunt(a, b, c):
    tot = 0
    for ma, ca in real_to_complex(*a).items():
        for mb, cb in real_to_complex(*b).items():
            for mc, cc in real_to_complex(*c).items():
                if ma + mb + mc != 0:
                    continue
                tot += ca * cb * cc * gaunt(a[0], b[0], c[0], ma, mb, mc)
    v = complex(sympy.N(sympy.simplify(tot), 20))
    assert abs(v.imag) < 1e-12
    return v.real


def orbital_harmonics(l):
    h = []
    for m in range(l, 0, -1):
        h += [(l, m, 1), (l, m, -1)]
    return h + [(l, 0, 1)]


def density_harmonics(l):
    h = []
    for L in range(2, 2 * l + 1, 2):
        h.append((L, 0, 1))
        for M in range(1, L + 1):
            h += [(L, M, 1), (L, M, -1)]
    return h


# ---- the 3-D transform --------------------------------------------------------------------

class Grid:
    def __init__(self, rmax, nr=160, nt=72, nphi=144):
        x, w = numpy.polynomial.legendre.leggauss(nr)
        self.r = 0.5 * rmax * (x + 1.0)
        self.wr = 0.5 * rmax * w * self.r ** 2
        ct, wt = numpy.polynomial.legendre.leggauss(nt)
        phi = 2 * math.pi * (numpy.arange(nphi) + 0.5) / nphi
        CT, PH = numpy.meshgrid(ct, phi, indexing="ij")
        self.ct = CT.ravel()
        self.phi = PH.ravel()
        self.wa = (numpy.repeat(wt, nphi) * 2 * math.pi / nphi)
        st = numpy.sqrt(1 - self.ct ** 2)
        self.u = numpy.stack([st * numpy.cos(self.phi), st * numpy.sin(self.phi), self.ct], axis=1)

    def Y(self, l, m, t):
        return real_Y(l, m, t, self.ct, self.phi)

    def transform(self, rho, q, d):
        """rho: array (nr, nang); q: wave number; d: unit direction."""
        d = numpy.asarray(d, float)
        d = d / numpy.linalg.norm(d)
        phase = numpy.exp(1j * q * numpy.outer(self.r, self.u @ d))
        return numpy.sum(rho * phase * numpy.outer(self.wr, self.wa))


def density_norm(g, l, m, t):
    """2 / int |y(l, m, t)| over the sphere (1/sqrt(4 pi) for l = 0): the azimuthal integral of
    |cos m phi| or |sin m phi| is 4, the polar one by quad between the roots of P_l^m."""
    if l == 0:
        return 1.0 / math.sqrt(4 * math.pi)
    x = numpy.linspace(-1, 1, 20001)
    v = special.lpmv(m, l, x)
    roots = [0.5 * (x[i] + x[i + 1]) for i in range(len(x) - 1) if v[i] * v[i + 1] < 0]
    pol, _ = integrate.quad(lambda c: abs(special.lpmv(m, l, c)), -1, 1, points=roots or None, limit=200,
                            epsabs=1e-13)
    if m == 0:
        N, az = math.sqrt((2 * l + 1) / (4 * math.pi)), 2 * math.pi
    else:
        N, az = math.sqrt((2 * l + 1) / (2 * math.pi) * math.factorial(l - m) / math.factorial(l + m)), 4.0
    return 2.0 / (N * az * pol)


DIRS = [(0.0, 0.0, 1.0), (1.0, 0.0, 0.0), (0.3, -0.5, 0.81), (-0.62, 0.41, -0.2)]
STL = [0.05, 0.25, 0.45]


def orbital_density(g, l, params, radial):
    """params: Occ, then A(ll+), then (A, Phi) pairs, then Zeff; radial(r) the radial function."""
    harm = orbital_harmonics(l)
    occ = params[0]
    A = [params[1]] + [params[2 + 2 * k] for k in range(len(harm) - 1)]
    ph = [0.0] + [params[3 + 2 * k] * math.pi / 180 for k in range(len(harm) - 1)]
    N = math.sqrt(sum(a * a for a in A))
    psi = sum(A[k] / N * numpy.exp(1j * ph[k]) * g.Y(*harm[k]) for k in range(len(harm)))
    R = radial(g.r)
    return occ * numpy.outer(R * R, numpy.abs(psi) ** 2)


def disp_density(g, params, Rp, Rs):
    occ, ax, ay, phy, az, phz, as_, phs = params[:8]
    N = math.sqrt(ax * ax + ay * ay + az * az + as_ * as_)
    d = math.pi / 180
    P = (ax * g.Y(1, 1, 1) + ay * numpy.exp(1j * phy * d) * g.Y(1, 1, -1) + az * numpy.exp(1j * phz * d) * g.Y(1, 0, 1)) / N
    S = as_ / N * numpy.exp(1j * phs * d) / math.sqrt(4 * math.pi)
    psi = numpy.outer(Rp(g.r), P) + numpy.outer(Rs(g.r), S * numpy.ones_like(g.ct))
    return occ * numpy.abs(psi) ** 2


def mult_density(g, params, powers):
    """The 32 MULT parameters (Zed in 1/a0) and the six powers."""
    rho = numpy.zeros((len(g.r), len(g.ct)))
    def R(n, zed):
        z = zed / A0
        return z ** (n + 3) / math.factorial(n + 2) * g.r ** n * numpy.exp(-z * g.r)
    d00 = density_norm(g, 0, 0, 1) * g.Y(0, 0, 1)
    for q, (sa, sz) in enumerate([(0, 1), (2, 3)]):
        if params[sz] > 0:
            rho += numpy.outer(R(powers[q], params[sz]), params[sa] * d00)
    first = 4
    for l in range(1, 5):
        zed = params[first + 2 * l + 1]
        if zed > 0:
            ang = numpy.zeros_like(g.ct)
            for q in range(2 * l + 1):
                m = q - l
                t = 1 if m >= 0 else -1
                ang += params[first + q] * density_norm(g, l, abs(m), t) * g.Y(l, abs(m), t)
            rho += numpy.outer(R(powers[1 + l], zed), ang)
        first += 2 * l + 2
    return rho


def main():
    lines = ["# Generated by tools/gen_aspherical_fixtures.py (numpy %s, scipy %s, sympy %s); do not edit."
             % (numpy.__version__, scipy.__version__, sympy.__version__)]
    # Radial integrals.
    lines.append("# radial H n l Zeff k  J0 J2 .. J2l  dJ0 .. dJ2l  (hydrogen-like, by Zeff)")
    for (n, l, Z) in [(2, 0, 1.5), (2, 1, 2.0), (3, 2, 4.0), (4, 2, 5.5), (4, 3, 7.0), (5, 1, 3.2), (6, 2, 6.0)]:
        for k in [0.0, 1.7, 6.3]:
            J = [radial_integral(lambda r: hydrogen_R(n, l, Z, r) ** 2, L, k) for L in range(0, 2 * l + 1, 2)]
            dJ = [deriv(lambda z: radial_integral(lambda r: hydrogen_R(n, l, z, r) ** 2, L, k), Z, 1e-4 * Z)
                  for L in range(0, 2 * l + 1, 2)]
            lines.append("radial H %d %d %.6f %.6f " % (n, l, Z, k) + " ".join("%.10e" % v for v in J + dJ))
    lines.append("# radial S n zeta k  J0 J2 J4 J6  dJ0 .. dJ6  (Slater density, by zeta)")
    for (n, z) in [(1, 2.3), (2, 3.1), (3, 4.5), (5, 6.0), (7, 8.5)]:
        for k in [0.0, 2.2, 7.1]:
            f = lambda r, zz: slater_R(n, zz, r) ** 2
            J = [radial_integral(lambda r: f(r, z), L, k) for L in (0, 2, 4, 6)]
            dJ = [deriv(lambda zz: radial_integral(lambda r: f(r, zz), L, k), z, 1e-4 * z) for L in (0, 2, 4, 6)]
            lines.append("radial S %d %.6f %.6f " % (n, z, k) + " ".join("%.10e" % v for v in J + dJ))
    lines.append("# cross n Zp Zs k  J dJ/dZp dJ/dZs")
    for (n, Zp, Zs) in [(2, 2.5, 3.0), (3, 4.0, 3.5), (4, 5.0, 6.2)]:
        for k in [0.0, 2.0, 5.5]:
            f = lambda zp, zs: radial_integral(lambda r: hydrogen_R(n, 0, zs, r) * hydrogen_R(n, 1, zp, r), 1, k)
            J = f(Zp, Zs)
            dp = deriv(lambda z: f(z, Zs), Zp, 1e-4 * Zp)
            ds = deriv(lambda z: f(Zp, z), Zs, 1e-4 * Zs)
            lines.append("cross %d %.6f %.6f %.6f %.10e %.10e %.10e" % (n, Zp, Zs, k, J, dp, ds))

    # Gaunt integrals of the orbitals' real harmonics (non-zero ones).
    lines.append("# gaunt l i j L M t  value (i, j the orbital's harmonics in parameter order, from 0)")
    for l in (1, 2, 3):
        orb = orbital_harmonics(l)
        for i in range(len(orb)):
            for j in range(i, len(orb)):
                for h in density_harmonics(l):
                    v = real_gaunt(orb[i], orb[j], h)
                    if abs(v) > 1e-10:
                        lines.append("gaunt %d %d %d %d %d %d %.10f" % (l, i, j, h[0], h[1], h[2], v))

    # Form factors: ff CODE Nparams params... | e1..e6 ; then q lines: stl dx dy dz re im
    lines.append("# ff CODE e1 e2 e3 e4 e5 e6 n FF1..FFn, then 'q stl dx dy dz Re Im' (transform, before 0.2696)")
    def emit(code, ints, params, rho_fun, rmax):
        g = Grid(rmax)
        rho = rho_fun(g)
        lines.append("ff %s %s %d %s" % (code, " ".join(str(i) for i in ints), len(params),
                                         " ".join("%.6f" % p for p in params)))
        for s in STL:
            for d in DIRS:
                v = g.transform(rho, 4 * math.pi * s, d)
                lines.append("q %.4f %.4f %.4f %.4f %.10e %.10e" % (s, d[0], d[1], d[2], v.real, v.imag))

    # p orbital, Slater n = 2 (radial model -2), and a hydrogen-like one (n = 3).
    p1 = [0.9, 0.6, -0.4, 35.0, 0.7, -120.0, 3.2]
    emit("DIPO", [0, -2, 0, 0, 0, 0], p1, lambda g: orbital_density(g, 1, p1, lambda r: slater_R(2, 3.2, r)), 7.0)
    p2 = [1.0, 0.2, 0.5, 200.0, -0.8, 15.0, 4.0]
    emit("DIPO", [0, 3, 0, 0, 0, 0], p2, lambda g: orbital_density(g, 1, p2, lambda r: hydrogen_R(3, 1, 4.0, r)), 7.0)
    q1 = [1.1, 0.5, 0.3, 40.0, -0.6, 100.0, 0.2, -70.0, 0.9, 10.0, 3.6]
    emit("QUAD", [0, -3, 0, 0, 0, 0], q1, lambda g: orbital_density(g, 2, q1, lambda r: slater_R(3, 3.6, r)), 7.0)
    q2 = [0.8, 1.0, 0.0, 0.0, 0.4, 60.0, 0.0, 0.0, -0.3, 0.0, 6.0]
    emit("QUAD", [0, 3, 0, 0, 0, 0], q2, lambda g: orbital_density(g, 2, q2, lambda r: hydrogen_R(3, 2, 6.0, r)), 6.0)
    f1 = [1.0, 0.4, -0.2, 30.0, 0.5, 250.0, 0.1, 0.0, -0.6, 80.0, 0.3, -45.0, 0.7, 170.0, 5.0]
    emit("HXAP", [0, -4, 0, 0, 0, 0], f1, lambda g: orbital_density(g, 3, f1, lambda r: slater_R(4, 5.0, r)), 6.0)
    f2 = [0.7, 0.3, 0.3, 90.0, 0.0, 0.0, 0.6, 20.0, 0.0, 0.0, 0.2, 300.0, 0.5, 0.0, 9.0]
    emit("HXAP", [0, 4, 0, 0, 0, 0], f2, lambda g: orbital_density(g, 3, f2, lambda r: hydrogen_R(4, 3, 9.0, r)), 6.0)
    # sp hybrids: Slater (np 2, ns 1) and hydrogen-like with np = ns = 2.
    s1 = [1.0, 0.5, -0.3, 50.0, 0.6, 130.0, 0.55, -20.0, 3.0, 2.4]
    emit("DISP", [2, 1, -1, 0, 0, 0], s1,
         lambda g: disp_density(g, s1, lambda r: slater_R(2, 3.0, r), lambda r: slater_R(1, 2.4, r)), 8.0)
    s2 = [0.9, 0.2, 0.6, 0.0, -0.5, 45.0, 0.7, 90.0, 2.8, 3.4]
    emit("DISP", [2, 2, 1, 0, 0, 0], s2,
         lambda g: disp_density(g, s2, lambda r: hydrogen_R(2, 1, 2.8, r), lambda r: hydrogen_R(2, 0, 3.4, r)), 8.0)
    # Multipole expansion (Zed in 1/a0).
    m1 = [0.8, 3.0, 0.2, 1.8,
          0.1, -0.2, 0.15, 2.6,
          0.05, -0.1, 0.3, 0.12, -0.25, 2.9,
          0.02, 0.04, -0.06, 0.08, -0.1, 0.12, -0.03, 3.3,
          0.01, -0.02, 0.03, -0.04, 0.2, 0.05, -0.06, 0.07, -0.08, 3.6]
    emit("MULT", [2, 1, 2, 2, 4, 4], m1, lambda g: mult_density(g, m1, [2, 1, 2, 2, 4, 4]), 8.0)
    m2 = [1.0, 2.2, 0.0, -1.0,
          0.0, 0.0, 0.0, -1.0,
          0.0, 0.0, -0.4, 0.0, 0.3, 2.5,
          0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0,
          0.0, 0.0, 0.0, 0.0, 0.35, 0.0, 0.0, 0.0, 0.25, 3.0]
    emit("MULT", [2, 2, 2, 4, 4, 6], m2, lambda g: mult_density(g, m2, [2, 2, 2, 4, 4, 6]), 8.0)

    # <j_l> sum: a record and four weights, at several s.
    lines.append("# mpol weights(4) then 28 coefficients; then 'm stl f' with f = 0.2696 sum w_i <j_2i>")
    w = [0.9, 0.4, -0.2, 0.05]
    coef = [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044,
            1.3602, 10.5220, 1.0530, 3.6120, 0.0210, 0.7210, 0.0060,
            0.4300, 8.2190, 0.3260, 3.0900, 0.0370, 0.5500, 0.0010,
            -0.0350, 6.3000, 0.1800, 2.2000, 0.0100, 0.4000, -0.0020]
    lines.append("mpol " + " ".join("%.4f" % v for v in w + coef))
    for s in [0.0, 0.1, 0.37, 0.8]:
        s2 = s * s
        js = []
        for g in range(4):
            A, a, B, b, C, c, D = coef[7 * g:7 * g + 7]
            v = A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D
            js.append(v if g == 0 else s2 * v)
        lines.append("m %.4f %.10e" % (s, 0.2696 * sum(wi * j for wi, j in zip(w, js))))
    flip_cases(lines)
    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")


# ---- flipping ratios ------------------------------------------------------------------------

def rotation(axis, angle):
    a = numpy.asarray(axis, float)
    a = a / numpy.linalg.norm(a)
    c, s = math.cos(angle * math.pi / 180), math.sin(angle * math.pi / 180)
    K = numpy.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
    return numpy.eye(3) + s * K + (1 - c) * K @ K


def mosaic(I, rec, E1, E2, kind):
    P1, P2, A, B = rec
    f, G = 1.5 * E1 / P2, 1.5 * E2
    h = 1 / math.sqrt(1 + f * f / (2 * E2 * E2)) if kind == 1 else 1 / (1 + f / G)
    x = P1 * I * h / P2 * E1
    return (1 + 2 * x + A * x * x / (1 + B * x)) ** -0.5


def extinction(model, ext, h, s2, lam, q2, rec, AN, BN, AM, BM):
    FN2, FM2, P = AN * AN + BN * BN, AM * AM + BM * BM, AN * AM + BN * BM
    I = [FN2 + q2 * (FM2 + 2 * P), FN2 + q2 * (FM2 - 2 * P), q2 * (1 - q2) * FM2]
    sl2 = s2 * lam * lam
    s2t = math.sin(2 * math.asin(lam * math.sqrt(s2))) if model == 4 else 2 * math.sqrt(sl2 * (1 - sl2))
    l3 = lam ** 3 * 0.001 / s2t
    if model == 1:
        return [1 / math.sqrt(1 + ext[0] * i * l3) for i in I]
    if model in (2, 3):
        return [mosaic(i, (rec[0], lam / s2t, rec[1], rec[2]), ext[0], ext[1], model - 1) for i in I]
    hh = [h[0] ** 2, h[1] ** 2, h[2] ** 2, h[0] * h[1], h[0] * h[2], h[1] * h[2]]
    t = sum(e * x for e, x in zip(ext, hh))
    return [1 / math.sqrt(1 + t * i * l3 * 0.25 / s2) for i in I]


def ratio(AN, BN, E, F, q2, pp, pm, y=None):
    FN2, FM2, P = AN * AN + BN * BN, E * E + F * F, AN * E + BN * F
    if y is None:
        N = FN2 + q2 * FM2
        return (N + 2 * pp * q2 * P) / (N - 2 * pm * q2 * P)
    yp, ym, ys = y
    ap, dp = (yp * (1 + pp) + ym * (1 - pp)) / 2, (yp * (1 + pp) - ym * (1 - pp)) / 2
    am, dm = (yp * (1 - pm) + ym * (1 + pm)) / 2, (yp * (1 - pm) - ym * (1 + pm)) / 2
    L, K = FN2 + q2 * q2 * FM2, q2 * (1 - q2) * FM2
    return (L * ap + 2 * q2 * P * dp + ys * K) / (L * am + 2 * q2 * P * dm + ys * K)


def flip_cases(lines):
    """Two phases: P 21 21 21 (acentric; an sp hybrid, a multipole atom, a <j_l> atom, an f
    orbital and a nuclear atom) and P 1 21/c 1 (centric; a p and a d orbital and a nuclear atom).
    The magnetic structure factor sums, over the whole group, the transforms of each image's
    density (f of the atom at S^T q in its own local frame), times 0.2696, Occ, exp(-B s^2), the
    anisotropic factor and the phase; for the centric group the reduced set's sums (half the
    whole group's) are written, as the kernel forms them."""
    from gen_sfac_magnetic_fixtures import basis_c, ops_of
    from cctbx import sgtbx
    lines.append("# fcase name | fgroup symbol | fcell 6 | fpol p m lambda | fscale Sc1..Sc5 Sc6 | fext model1 g | "
                 "fext2 E1 E2 | fext4 E1..E6 | fatom label code species b' b'' x y z B occ beta(6) M(9 by rows) e(6) n FF.. | "
                 "frec 28 | frefl h k l q2 icod refs1 refs2 refs3 AN BN E F R0 R1 R2 R3 R4")
    mpol_rec = [0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044,
                1.3602, 10.5220, 1.0530, 3.6120, 0.0210, 0.7210, 0.0060,
                0.4300, 8.2190, 0.3260, 3.0900, 0.0370, 0.5500, 0.0010,
                -0.0350, 6.3000, 0.1800, 2.2000, 0.0100, 0.4000, -0.0020]
    cases = [
        ("acentric", "P 21 21 21", (7.1, 8.3, 9.6, 90, 90, 90), [
            ("Cu1", "DISP", -1, 0.7718, 0.0, (0.11, 0.23, 0.37), 0.4, 1.0, (0.001, 0.002, 0.0015, 0.0003, 0.0, 0.0002),
             rotation((1, 2, 3), 37), (2, 1, -1, 0, 0, 0), [1.0, 0.5, -0.3, 50.0, 0.6, 130.0, 0.55, -20.0, 3.0, 2.4]),
            ("Ni1", "MULT", -2, 1.03, 0.0, (0.61, 0.12, 0.81), 0.3, 0.8, (0,) * 6, rotation((0, 1, 1), -70),
             (2, 1, 2, 2, 4, 4), [0.8, 3.0, 0.2, 1.8, 0.1, -0.2, 0.15, 2.6, 0.05, -0.1, 0.3, 0.12, -0.25, 2.9,
                                  0.02, 0.04, -0.06, 0.08, -0.1, 0.12, -0.03, 3.3,
                                  0.01, -0.02, 0.03, -0.04, 0.2, 0.05, -0.06, 0.07, -0.08, 3.6]),
            ("Fe1", "MPOL", -3, 0.945, 0.0, (0.33, 0.71, 0.05), 0.5, 1.0, (0,) * 6, numpy.eye(3),
             (0, 0, 0, 0, 0, 0), [0.9, 0.4, -0.2, 0.05]),
            ("Ce1", "HXAP", -4, 0.484, 0.0, (0.82, 0.44, 0.63), 0.2, 0.5, (0,) * 6, rotation((3, -1, 2), 115),
             (0, -4, 0, 0, 0, 0), [1.0, 0.4, -0.2, 30.0, 0.5, 250.0, 0.1, 0.0, -0.6, 80.0, 0.3, -45.0, 0.7, 170.0, 5.0]),
            ("O1", "O", 5, 0.5803, 0.0, (0.45, 0.91, 0.27), 0.6, 1.0, (0,) * 6, numpy.eye(3), (0,) * 6, []),
        ]),
        ("centric", "P 1 21/c 1", (5.3, 6.2, 7.4, 90, 104.5, 90), [
            ("Cu1", "DIPO", -1, 0.7718, 0.0, (0.21, 0.13, 0.34), 0.4, 1.0, (0.002, 0.001, 0.002, 0.0, 0.0004, 0.0),
             rotation((1, 0, 2), 25), (0, -2, 0, 0, 0, 0), [0.9, 0.6, -0.4, 35.0, 0.7, -120.0, 3.2]),
            ("Mn1", "QUAD", -2, -0.373, 0.0, (0.71, 0.38, 0.09), 0.3, 0.9, (0,) * 6, rotation((2, 1, -1), -48),
             (0, -3, 0, 0, 0, 0), [1.1, 0.5, 0.3, 40.0, -0.6, 100.0, 0.2, -70.0, 0.9, 10.0, 3.6]),
            ("O1", "O", 3, 0.5803, 0.0, (0.4, 0.85, 0.6), 0.6, 1.0, (0,) * 6, numpy.eye(3), (0,) * 6, []),
        ]),
    ]
    rng = numpy.random.default_rng(81)
    for name, symbol, cell, atoms in cases:
        B = basis_c(cell)  # columns a, b, c (Cartesian)
        Binv = numpy.linalg.inv(B)
        g = sgtbx.space_group_info(symbol).group()
        ops = []
        for i in range(g.order_z()):
            s = g(i)
            ops.append((numpy.array(s.r().as_double(), float).reshape(3, 3), numpy.array(s.t().as_double(), float)))
        centric = g.is_centric()
        pp, pm, lam = 0.93, 0.87, 0.84
        sc = [1.3, 0.7, 2.1, 0.4, 1.0, 3.3]
        e1, e2, e4 = 0.6, (0.05, 0.3), (0.002, 0.003, 0.004, 0.0005, -0.0004, 0.0006)
        lines += ["fcase " + name, "fgroup " + symbol, "fcell " + " ".join("%.4f" % v for v in cell),
                  "fpol %.4f %.4f %.4f" % (pp, pm, lam), "fscale " + " ".join("%.4f" % v for v in sc),
                  "fext1 %.6f" % e1, "fext2 %.6f %.6f" % e2, "fext4 " + " ".join("%.6f" % v for v in e4)]
        grids = {}
        for a in atoms:
            label, code, sp, b1, b2, x, biso, occ, beta, M, e, p = a
            lines.append("fatom %s %s %d %.4f %.4f %.5f %.5f %.5f %.4f %.4f %s %s %s %d %s" % (
                label, code, sp, b1, b2, x[0], x[1], x[2], biso, occ, " ".join("%.6f" % v for v in beta),
                " ".join("%.8f" % v for v in numpy.asarray(M).ravel()), " ".join(str(v) for v in e), len(p),
                " ".join("%.6f" % v for v in p)))
            if code in ("DIPO", "QUAD", "HXAP", "DISP", "MULT"):
                gr = Grid(8.0)
                if code == "DISP":
                    rho = disp_density(gr, p, lambda r: slater_R(2, p[8], r), lambda r: slater_R(1, p[9], r))
                elif code == "MULT":
                    rho = mult_density(gr, p, e)
                else:
                    l = {"DIPO": 1, "QUAD": 2, "HXAP": 3}[code]
                    n = -e[1]
                    rho = orbital_density(gr, l, p, lambda r, n=n, z=p[-1]: slater_R(n, z, r))
                grids[label] = (gr, rho)
        lines.append("frec " + " ".join("%.4f" % v for v in mpol_rec))
        hkls = [(1, 1, 0), (0, 1, 1), (1, 2, 0), (2, 1, 1), (1, -1, 2), (0, 2, 3), (3, 1, -1), (2, 2, 2), (-1, 3, 1),
                (2, 0, 2)]
        for hi, h in enumerate(hkls):
            h = numpy.array(h, float)
            qc = Binv.T @ h  # Cartesian reciprocal vector (1/A, without 2 pi)
            s2 = 0.25 * float(qc @ qc)
            q = 4 * math.pi * math.sqrt(s2)
            FN, FM = 0j, 0j
            for a in atoms:
                label, code, sp, b1, b2, x, biso, occ, beta, M, e, p = a
                K = math.exp(-biso * s2)
                M = numpy.asarray(M)
                bt = numpy.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
                for R, t in ops:
                    hr = h @ R
                    T = math.exp(-float(hr @ bt @ hr))
                    ph = numpy.exp(2j * math.pi * (hr @ numpy.array(x) + h @ t))
                    if sp >= 1:
                        FN += occ * K * T * (b1 + 1j * b2) * ph
                        continue
                    FN += occ * K * T * (b1 + 1j * b2) * ph
                    S = B @ R @ Binv
                    v = S.T @ qc
                    if code == "MPOL":
                        js = []
                        for gi in range(4):
                            A_, a_, B_, b_, C_, c_, D_ = mpol_rec[7 * gi:7 * gi + 7]
                            vv = A_ * math.exp(-a_ * s2) + B_ * math.exp(-b_ * s2) + C_ * math.exp(-c_ * s2) + D_
                            js.append(vv if gi == 0 else s2 * vv)
                        f = 0.2696 * sum(wi * j for wi, j in zip(p, js))
                    else:
                        gr, rho = grids[label]
                        f = 0.2696 * gr.transform(rho, q, M @ v)
                    FM += occ * K * T * f * ph
            if centric:
                FN, FM = FN / 2, FM / 2
            icod = [1, 2, 3, 4, 5, 6][hi % 6]
            scv = sc[icod - 1]
            E, F = scv * FM.real, scv * FM.imag
            AN, BN = FN.real, FN.imag
            q2 = float(rng.uniform(0.3, 1.0))
            rec = (float(rng.uniform(0.5, 2.0)), float(rng.uniform(0.0, 0.5)), float(rng.uniform(0.0, 0.3)))
            Rs = [ratio(AN, BN, E, F, q2, pp, pm)]
            Rs.append(ratio(AN, BN, E, F, q2, pp, pm, extinction(1, [e1], h, s2, lam, q2, rec, AN, BN, E, F)))
            Rs.append(ratio(AN, BN, E, F, q2, pp, pm, extinction(2, e2, h, s2, lam, q2, rec, AN, BN, E, F)))
            Rs.append(ratio(AN, BN, E, F, q2, pp, pm, extinction(3, e2, h, s2, lam, q2, rec, AN, BN, E, F)))
            Rs.append(ratio(AN, BN, E, F, q2, pp, pm, extinction(4, e4, h, s2, lam, q2, rec, AN, BN, E, F)))
            lines.append("frefl %d %d %d %.6f %d %.6f %.6f %.6f %.10e %.10e %.10e %.10e %s" % (
                h[0], h[1], h[2], q2, icod, rec[0], rec[1], rec[2], AN, BN, E, F, " ".join("%.10e" % r for r in Rs)))
        lines.append("fend")


if __name__ == "__main__":
    main()
