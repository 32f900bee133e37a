#!/usr/bin/python3
"""Reference values of the structure-factor tests of the form-factor models and the job +-6
and +-15 kernels (refinement/tests/data/):

  sfac_object_cases.txt   object form factors: SPHE (Phi and G), SPHS (sin x / x) and ANOM by
                          numpy from their definitions; ELLI, CYLI and PARA by a numerical
                          Fourier transform (Gauss-Legendre quadrature) of the uniform solids
                          (spheroids, solid cylinders, boxes) in the particle frame, for
                          scattering directions along, across and oblique to the particle axes.
  sfac_sash_cases.txt     spherical-harmonic form factors from scipy's spherical_jn and
                          sph_harm (turned into real harmonics, Condon-Shortley phase).
  sfac_job6_cases.txt     two symmetry-mode phases: the structures displaced by their modes here,
                          F(h) and F(-h) by cctbx's direct summation.
  sfac_job15_cases.txt    displacively modulated phases: the explicit L1 x L2 x L3 supercell
                          (every atom image of every cell displaced) summed directly with numpy,
                          and by cctbx in P 1 where the supercell indices are integers; F(H+k)/L.

Run: /usr/bin/python3 tools/gen_sfac_model_fixtures.py
(python3-cctbx, python3-scipy, numpy)
"""
import math
import os

import numpy
from numpy.polynomial.legendre import leggauss
from scipy.special import sph_harm, spherical_jn
from cctbx import crystal, miller, sgtbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

from cctbx_helpers import cctbx_version

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data")


# ---- cells ------------------------------------------------------------------------------------

def direct_basis(cell):
    """Columns a, b, c in the suite's frame C: z along c, y in the bc-plane, x along a*."""
    a, b, c, al, be, ga = cell
    al, be, ga = (math.radians(v) for v in (al, be, ga))
    # Any orientation first (a along x), then the frame C axes from it.
    av = numpy.array([a, 0.0, 0.0])
    bv = numpy.array([b * math.cos(ga), b * math.sin(ga), 0.0])
    cx = c * math.cos(be)
    cy = c * (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
    cv = numpy.array([cx, cy, math.sqrt(c * c - cx * cx - cy * cy)])
    A = numpy.column_stack([av, bv, cv])
    astar = numpy.linalg.inv(A)[0]  # first row: a*
    ez = cv / numpy.linalg.norm(cv)
    ex = astar / numpy.linalg.norm(astar)
    ey = numpy.cross(ez, ex)
    T = numpy.vstack([ex, ey, ez])
    return T @ A


def recip_cart(cell, h):
    """The reciprocal vector of real indices h (no 2 pi) in the frame C."""
    A = direct_basis(cell)
    return numpy.linalg.inv(A).T @ numpy.asarray(h, float)


def stl2_of(cell, h):
    q = recip_cart(cell, h)
    return float(q @ q) / 4.0


# ---- object form factors ------------------------------------------------------------------------

def rz(a):
    c, s = math.cos(a), math.sin(a)
    return numpy.array([[c, -s, 0], [s, c, 0], [0, 0, 1.0]])


def ry(b):
    c, s = math.cos(b), math.sin(b)
    return numpy.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def gl(n, lo, hi):
    x, w = leggauss(n)
    return 0.5 * (hi - lo) * x + 0.5 * (hi + lo), 0.5 * (hi - lo) * w


def ft_ball(qv):
    """Integral over the unit ball of exp(i q.u), by quadrature in spherical coordinates about z."""
    r, wr = gl(48, 0.0, 1.0)
    mu, wm = gl(48, -1.0, 1.0)
    ph, wp = gl(96, 0.0, 2 * math.pi)
    R, M, P = numpy.meshgrid(r, mu, ph, indexing="ij")
    W = numpy.einsum("i,j,k->ijk", wr * r * r, wm, wp)
    st = numpy.sqrt(1 - M * M)
    arg = qv[0] * R * st * numpy.cos(P) + qv[1] * R * st * numpy.sin(P) + qv[2] * R * M
    return float(numpy.sum(W * numpy.cos(arg)))


def ft_disk(qx, qy, R):
    rho, wr = gl(64, 0.0, R)
    ps, wp = gl(128, 0.0, 2 * math.pi)
    RR, PP = numpy.meshgrid(rho, ps, indexing="ij")
    W = numpy.outer(wr * rho, wp)
    return float(numpy.sum(W * numpy.cos(qx * RR * numpy.cos(PP) + qy * RR * numpy.sin(PP))))


def ft_segment(q, L):
    x, w = gl(64, -L, L)
    return float(numpy.sum(w * numpy.cos(q * x)))


def particle_q(cell, h, slots):
    """Q (1/A) and the scattering vector in the particle frame."""
    q = 2 * math.pi * recip_cart(cell, h)
    phi, th, chi = slots[26], slots[27], slots[28]
    R = rz(phi) @ ry(th) @ rz(chi)
    return float(numpy.linalg.norm(q)), R.T @ q


def object_value(key, cell, h, slots, coef, fp, fpp):
    s2 = stl2_of(cell, h)
    Q = 4 * math.pi * math.sqrt(s2)
    f0 = sum(coef[2 * k] * math.exp(-coef[2 * k + 1] * s2) for k in range(4)) + coef[8]
    if key == "SPHS":
        x = Q * slots[19]
        return (f0 + fp) * slots[20] * (math.sin(x) / x if x else 1.0), fpp
    if key == "ANOM":
        return f0 + slots[19], slots[20]
    if key == "SPHE":
        x = Q * slots[19]
        m = int(slots[21])
        if m == 1:
            return slots[20] * 3 * (math.sin(x) - x * math.cos(x)) / x ** 3, 0.0
        if m == 2:
            return slots[20] * 60 * (x * math.cos(x) - 3 * math.sin(x) + 2 * x) / x ** 5, 0.0
        return 1.0, 0.0
    Q, w = particle_q(cell, h, slots)
    if key == "ELLI":
        e = slots[22]
        F = 0.0
        for j in range(3):
            R = slots[19 + j]
            F += slots[29 + j] * e * R ** 3 * ft_ball([R * w[0], R * w[1], e * R * w[2]])
        return F, 0.0
    if key == "CYLI":
        H = slots[21]
        F = 0.0
        for k in range(2):
            R = slots[19 + k]
            F += 0.5 * slots[29 + k] * ft_segment(w[2], H) * ft_disk(w[0], w[1], R)
        return F, 0.0
    if key == "PARA":
        F = 0.0
        for b in range(2):
            L = [slots[19 + 3 * b + i] for i in range(3)]
            F += slots[29 + b] * ft_segment(w[0], L[0]) * ft_segment(w[1], L[1]) * ft_segment(w[2], L[2])
        return F, 0.0
    raise ValueError(key)


def write_objects():
    ortho = (6.0, 7.0, 8.0, 90.0, 90.0, 90.0)
    mono = (6.3, 7.4, 8.1, 90.0, 104.5, 90.0)
    tric = (5.9, 6.8, 7.7, 94.0, 101.0, 97.0)
    co = [2.31, 20.84, 1.02, 10.21, 1.59, 0.57, 0.87, 51.65, 0.22]  # carbon-like
    cases = []

    def s(**kw):
        v = [0.0] * 32
        for k, x in kw.items():
            v[int(k[1:])] = x
        return v

    # Spheres, shells, refinable dispersion.
    for h in ([1, 0, 0], [2, 1, 1], [3, 2, 4]):
        cases.append(("SPHE", mono, h, s(s19=3.2, s20=1.7, s21=1.0)))
        cases.append(("SPHE", mono, h, s(s19=2.6, s20=0.9, s21=2.0)))
        cases.append(("SPHS", tric, h, s(s19=4.1, s20=0.6)))
        cases.append(("ANOM", tric, h, s(s19=-0.35, s20=1.25)))
    # Ellipsoids: along the axis (Th. 0, h along c of the orthorhombic cell), across (Th. pi/2)
    # and oblique, plus a rotated particle in a triclinic cell.
    elli = dict(s19=3.0, s20=4.5, s21=6.0, s22=0.6, s29=1.0, s30=-0.4, s31=0.25)
    for h, ang in (([0, 0, 1], (0.0, 0.0, 0.0)), ([0, 0, 1], (0.3, math.pi / 2, 0.2)),
                   ([1, 1, 2], (0.4, 0.7, 1.1)), ([2, -1, 1], (-0.9, 1.9, 0.35))):
        cases.append(("ELLI", ortho if h == [0, 0, 1] else tric, h,
                      s(**elli, s26=ang[0], s27=ang[1], s28=ang[2])))
    # Cylinders: nearly along (0.08 rad), nearly across, oblique (the exact axis directions are
    # the guard's 0, tested apart).
    cyli = dict(s19=2.0, s20=3.5, s21=5.0, s29=-1.0, s30=1.0)
    for h, ang in (([0, 0, 1], (0.2, 0.08, 0.5)), ([0, 0, 1], (1.0, math.pi / 2 - 0.07, -0.4)),
                   ([1, 2, 1], (0.5, 0.9, 0.3)), ([2, 0, -1], (2.2, 1.3, 0.8))):
        cases.append(("CYLI", ortho if h == [0, 0, 1] else mono, h, s(**cyli, s26=ang[0], s27=ang[1], s28=ang[2])))
    # Boxes: nearly along the particle's z, nearly along its x, oblique.
    para = dict(s19=2.0, s20=1.5, s21=3.0, s22=1.0, s23=2.5, s24=0.8, s29=1.0, s30=0.5)
    for h, ang in (([0, 0, 1], (0.3, 0.06, 0.2)), ([0, 0, 1], (0.05, math.pi / 2 - 0.05, 0.1)),
                   ([1, 1, 1], (0.4, 0.8, 1.2)), ([1, -2, 1], (1.7, 2.1, -0.6))):
        cases.append(("PARA", ortho if h == [0, 0, 1] else tric, h, s(**para, s26=ang[0], s27=ang[1], s28=ang[2])))

    lines = ["# Object form factors, written by tools/gen_sfac_model_fixtures.py (numpy, scipy)",
             "# KEY a b c alpha beta gamma h1 h2 h3 slot19..slot31 | a1 b1 .. a4 b4 c f' f'' | fo_re fo_im",
             "# the species coefficients serve SPHS (with f', f'') and ANOM (without); particles use none"]
    fp, fpp = 0.15, 0.42
    for key, cell, h, slots in cases:
        re, im = object_value(key, cell, h, slots, co, fp, fpp)
        lines.append("%s %s %s %s %s %.9g %.9g" % (
            key, " ".join("%.4f" % v for v in cell), " ".join("%d" % v for v in h),
            " ".join("%.7g" % v for v in slots[19:32]), " ".join("%.6g" % v for v in co + [fp, fpp]), re, im))
    open(os.path.join(OUT, "sfac_object_cases.txt"), "w").write("\n".join(lines) + "\n")


# ---- spherical-harmonic form factors -----------------------------------------------------------------

def real_harmonic(l, m, p, theta, phi):
    """N P_l^m(cos theta) cos or sin (m phi) with the Condon-Shortley phase, from scipy's Y_l^m."""
    y = sph_harm(m, l, phi, theta)  # scipy: (order, degree, azimuth, polar)
    if m == 0:
        return float(y.real)
    return float(math.sqrt(2) * (y.real if p > 0 else y.imag))


def sash_value(cell, h, kind, terms, L, kappa, p0, pops, coef, fp, fpp):
    s2 = stl2_of(cell, h)
    f = sum(coef[2 * k] * math.exp(-coef[2 * k + 1] * s2) for k in range(4)) + coef[8] + fp
    ab = 2 * math.sqrt(math.pi) * p0 * complex(f, fpp)
    Q = 4 * math.pi * math.sqrt(s2)
    u = recip_cart(cell, h)
    u = u / numpy.linalg.norm(u)
    v = numpy.asarray(L) @ u
    v = v / numpy.linalg.norm(v)
    theta = math.acos(max(-1.0, min(1.0, v[2])))
    phi = math.atan2(v[1], v[0])
    S = 0j
    for (l, m, p), pk in zip(terms, pops):
        S += pk * real_harmonic(l, m, p, theta, phi) * spherical_jn(l, kappa * Q) * (1j ** l)
    fo = S * ab
    return fo.real, fo.imag


def write_sash():
    cell = (5.43, 6.12, 7.05, 90.0, 103.0, 90.0)
    co = [3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508]  # oxygen
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    c, s = math.cos(0.6), math.sin(0.6)
    turned = [[c, -s, 0], [s, c, 0], [0, 0, 1]]
    cases = [
        # l = 0 alone: P0 (f + i f'') j0(kappa Q) for P1 = 2 sqrt(pi) (y00 = 1 / (2 sqrt(pi))).
        ([1, 0, 0], [(0, 0, 1)], ident, 1.0, 1.0, [1.0], 0.0),
        ([2, 1, 3], [(0, 0, 1)], ident, 0.93, 0.8, [1.0], 0.31),
        # Odd l: the imaginary part without f''.
        ([1, 1, 1], [(1, 0, 1), (1, 1, 1), (1, 1, -1)], ident, 1.05, 1.0, [0.4, -0.3, 0.25], 0.0),
        ([2, -1, 2], [(0, 0, 1), (1, 1, 1), (2, 2, 1), (3, 1, -1)], ident, 1.1, 0.9, [1.0, 0.2, -0.15, 0.3], 0.0),
        # Local axes turned, f'' present.
        ([2, -1, 2], [(0, 0, 1), (1, 1, 1), (2, 2, 1), (3, 1, -1), (4, 3, 1)], turned, 0.97, 1.1,
         [0.9, 0.2, -0.15, 0.3, 0.12], 0.2),
        ([3, 1, 0], [(2, 0, 1), (2, 1, -1), (4, 4, 1)], turned, 1.2, 0.7, [0.5, 0.35, -0.2], 0.0),
    ]
    fp = 0.05
    lines = ["# Spherical-harmonic form factors, written by tools/gen_sfac_model_fixtures.py (scipy)",
             "# cell(6) h(3) kappa P0 f' f'' a1 b1 .. a4 b4 c | N (l m p P)*N | L by rows (9) | fo_re fo_im"]
    for h, terms, L, kappa, p0, pops, fpp in cases:
        re, im = sash_value(cell, h, "ylmp", terms, L, kappa, p0, pops, co, fp, fpp)
        lines.append("%s %s %.6g %.6g %.6g %.6g %s %d %s %s %.9g %.9g" % (
            " ".join("%.4f" % v for v in cell), " ".join("%d" % v for v in h), kappa, p0, fp, fpp,
            " ".join("%.6g" % v for v in co), len(terms),
            " ".join("%d %d %d %.6g" % (l, m, p, pk) for (l, m, p), pk in zip(terms, pops)),
            " ".join("%.8f" % v for row in L for v in row), re, im))
    open(os.path.join(OUT, "sfac_sash_cases.txt"), "w").write("\n".join(lines) + "\n")


# ---- symmetry modes -------------------------------------------------------------------------------

def custom_structure(hm, cell, species, atoms):
    """atoms: (label, type, (x, y, z), B, occ); species: type -> (a[4], b[4], c, f', f'')."""
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=hm)
    sc = flex.xray_scatterer()
    custom = {}
    for lab, typ, site, biso, occ in atoms:
        a, b, c, fp, fpp = species[typ]
        custom[typ.lower()] = xray_scattering.gaussian(a, b, c)
        sc.append(xray.scatterer(label=lab, site=tuple(site), u=biso / (8 * math.pi ** 2), occupancy=occ,
                                 scattering_type=typ.lower(), fp=fp, fdp=fpp))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=custom)
    return xs


def direct_f(xs, hkls):
    both = list(hkls) + [tuple(-i for i in h) for h in hkls]
    ms = miller.set(xs, flex.miller_index(both), anomalous_flag=True)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    d = dict(zip(fc.indices(), fc.data()))
    return [(d[h], d[tuple(-i for i in h)]) for h in hkls]


XSPECIES = {  # suite rows: a1..a4, b1..b4, c, and Cu K-alpha f', f''
    "ti": ([9.7595, 7.3558, 1.6991, 1.9021], [7.8508, 0.5, 35.6338, 116.105], 1.2807, 0.219, 1.807),
    "o": ([3.0485, 2.2868, 1.5463, 0.867], [13.2771, 5.7011, 0.3239, 32.9089], 0.2508, 0.047, 0.032),
    "ba": ([20.3361, 19.297, 10.888, 2.6959], [3.216, 0.2756, 20.2073, 167.202], 2.7731, -1.334, 8.46),
}


def write_job6():
    phases = [
        dict(name="p21c_modes", hm="P 1 21/c 1", cell=(5.52, 5.61, 7.83, 90, 92.4, 90),
             atoms=[("Ti1", "ti", (0.2512, 0.2488, 0.0103), 0.45), ("O1", "o", (0.0211, 0.0105, 0.2497), 0.7),
                    ("O2", "o", (0.2794, 0.2311, 0.5118), 0.65), ("Ba1", "ba", (0.7433, 0.7621, 0.2433), 0.55)],
             vectors=[(1, "Ti1", (0.02, -0.01, 0.03), 1.0), (1, "O1", (-0.03, 0.02, 0.0), 0.7071),
                      (2, "O2", (0.0, 0.04, -0.02), 1.0), (2, "O2", (0.01, 0.0, 0.01), 0.5),
                      (3, "Ba1", (0.015, 0.0, -0.01), 1.0), (3, "O1", (0.0, 0.0, 0.03), -0.8),
                      (4, "Ti1", (0.0, 0.02, 0.0), 1.0)],
             amps=[0.41, -0.23, 0.56, 0.18]),
        dict(name="p212121_modes", hm="P 21 21 21", cell=(5.71, 6.02, 7.44, 90, 90, 90),
             atoms=[("Ti2", "ti", (0.1102, 0.2233, 0.3316), 0.5), ("O3", "o", (0.4123, 0.0821, 0.1734), 0.8),
                    ("O4", "o", (0.7345, 0.4412, 0.0688), 0.75)],
             vectors=[(1, "Ti2", (0.03, 0.01, -0.02), 1.0), (1, "O4", (0.0, -0.02, 0.02), 1.0),
                      (2, "O3", (0.02, 0.02, 0.0), 0.6), (3, "O4", (-0.01, 0.0, 0.03), 1.0),
                      (3, "Ti2", (0.0, 0.0, 0.01), 2.0)],
             amps=[0.33, -0.47, 0.29]),
    ]
    lines = ["# Symmetry-mode phases of one X-ray pattern (Cu K-alpha f', f''), written by",
             "# tools/gen_sfac_model_fixtures.py %s: the atoms displaced by x + sum A V Coeff here," % cctbx_version(),
             "# F(h), F(-h) of the whole cell by cctbx's direct summation.",
             "# case / group / cell / radiation / species / atom (parent position) / mode Nm Atm Vx Vy Vz Coeff /",
             "# amp A / refl h k l stl2 ReF(h) ImF(h) ReF(-h) ImF(-h)", ""]
    for p in phases:
        disp = []
        for lab, typ, site, b in p["atoms"]:
            x = numpy.array(site, float)
            for nm, atm, v, coeff in p["vectors"]:
                if atm == lab:
                    x = x + p["amps"][nm - 1] * numpy.array(v) * coeff
            disp.append((lab, typ, x, b, 1.0))
        xs = custom_structure(p["hm"], p["cell"], XSPECIES, disp)
        lines += ["case %s" % p["name"], "group %s" % p["hm"], "cell %s" % " ".join("%.5f" % v for v in p["cell"]),
                  "radiation xray"]
        seen = []
        for lab, typ, site, b in p["atoms"]:
            if typ in seen:
                continue
            seen.append(typ)
            a, bb, c, fp, fpp = XSPECIES[typ]
            coefs = []
            for k in range(4):
                coefs += [a[k], bb[k]]
            lines.append("species %s %s %.6f %.6f %.6f 0" % (typ, " ".join("%.6g" % v for v in coefs), c, fp, fpp))
        for lab, typ, site, b in p["atoms"]:
            lines.append("atom %s %s %.6f %.6f %.6f %.4f 1.0 0 0 0 0 0 0" % (lab, typ, site[0], site[1], site[2], b))
        for nm, atm, v, coeff in p["vectors"]:
            lines.append("mode %d %s %.6f %.6f %.6f %.6f" % (nm, atm, v[0], v[1], v[2], coeff))
        for a in p["amps"]:
            lines.append("amp %.6f" % a)
        ms = miller.build_set(xs, anomalous_flag=True, d_min=1.4)
        hkls = sorted(ms.indices(), key=lambda h: (xs.unit_cell().d_star_sq(h), h))[::3][:60]
        for h, (fp_, fm_) in zip(hkls, direct_f(xs, hkls)):
            lines.append("refl %d %d %d %.8f %.6f %.6f %.6f %.6f" % (
                h[0], h[1], h[2], xs.unit_cell().d_star_sq(h) / 4, fp_.real, fp_.imag, fm_.real, fm_.imag))
        lines += ["end", ""]
    open(os.path.join(OUT, "sfac_job6_cases.txt"), "w").write("\n".join(lines))


# ---- displacive modulations ------------------------------------------------------------------------

def denominator(x):
    """The rule of the commensurate block, tried pair by pair: n = 1..500 outer, m = 2..1000."""
    if abs(round(x) - x) <= 1e-5:
        return 1
    ax = abs(x)
    for n in range(1, 501):
        for m in range(2, 1001):
            if abs(numpy.float32(n) / numpy.float32(m) - numpy.float32(ax)) < numpy.float32(0.001):
                return m
    return 1


def block(kvecs):
    L = [1, 1, 1]
    for k in kvecs:
        for c in range(3):
            L[c] = L[c] * denominator(k[c]) // math.gcd(L[c], denominator(k[c]))
    return L


def group_ops(hm):
    """The reduced set of the suite: the operators without the lattice centring and, for a
    centric group with the inversion at the origin, without the inversion (as Set_SpaceGroup
    keeps them: the proper part of every pair)."""
    g = sgtbx.space_group_info(hm).group()
    ops = []
    for s in g.smx():
        r = numpy.array(s.r().as_double()).reshape(3, 3)
        if g.is_centric() and numpy.linalg.det(r) < 0:
            continue
        ops.append((r, numpy.array(s.t().as_double())))
    return ops, g.is_centric()


def modulated_atoms(case):
    """The explicit atoms of the block: (fractional position in the cell, weight, image betas)."""
    ops, centric = group_ops(case["hm"])
    L = case["L"]
    a = numpy.array(case["cell"][:3])
    out = []
    ncell = L[0] * L[1] * L[2]
    w0 = 1.0 / (ncell * (2 if centric else 1))
    for at in case["atoms"]:
        x = numpy.array(at["x"])
        beta = numpy.array(at.get("beta", [0.0] * 6))
        B = numpy.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
        for o, (R, t) in enumerate(ops):
            Bi = R @ B @ R.T
            for j3 in range(L[2]):
                for j2 in range(L[1]):
                    for j1 in range(L[0]):
                        j = numpy.array([j1, j2, j3], float)
                        u = numpy.zeros(3)
                        u2 = numpy.zeros(3)
                        for wv in at["waves"]:
                            k = numpy.array(case["kvecs"][wv["dvek"] - 1])
                            m = case["depmat"][wv["dep"] - 1][o]
                            D = numpy.eye(3) if o == 0 or m is None else numpy.array(m[0])
                            ph = wv["phase"] + (m[1] if m is not None else 0.0)
                            arg = 2 * math.pi * (k @ j + ph)
                            u += D @ ((numpy.array(wv["re"]) * math.cos(arg) + numpy.array(wv["im"]) * math.sin(arg)) / a)
                            arg2 = 2 * math.pi * (k @ j + ph - k.sum())
                            u2 += D @ ((numpy.array(wv["re"]) * math.cos(arg2) + numpy.array(wv["im"]) * math.sin(arg2)) / a)
                        out.append((at["type"], R @ x + t + j + u, w0 * at["occ"], at["b"], Bi))
                        if centric:
                            out.append((at["type"], -(R @ x + t) + j - u2, w0 * at["occ"], at["b"], Bi))
    return out


def numpy_f(case, atoms, h):
    """F(h) per cell of the explicit atoms, for real indices h."""
    cell = case["cell"]
    s2 = stl2_of(cell, h)
    hv = numpy.asarray(h, float)
    F = 0j
    for typ, y, w, b, Bi in atoms:
        sp = case["species"][typ]
        f = sum(sp[0][k] * math.exp(-sp[1][k] * s2) for k in range(4)) + sp[2] + sp[3]
        T = math.exp(-hv @ Bi @ hv)
        F += complex(f, sp[4]) * w * math.exp(-b * s2) * T * numpy.exp(2j * math.pi * (hv @ y))
    return F


def cctbx_supercell_f(case, atoms, hs):
    L = case["L"]
    c = case["cell"]
    sup = (c[0] * L[0], c[1] * L[1], c[2] * L[2], c[3], c[4], c[5])
    cs = crystal.symmetry(unit_cell=sup, space_group_symbol="P 1")
    sc = flex.xray_scatterer()
    custom = {}
    Lv = numpy.array(L, float)
    g = cs.unit_cell().reciprocal_metrical_matrix()  # G*11, G*22, G*33, G*12, G*13, G*23
    for typ, y, w, b, Bi in atoms:
        sp = case["species"][typ]
        if case["radiation"] == "neutron":
            custom[typ] = xray_scattering.gaussian(sp[3])
            fp = 0.0
        else:
            custom[typ] = xray_scattering.gaussian(list(sp[0]), list(sp[1]), sp[2])
            fp = sp[3]
        s = xray.scatterer(label=typ, site=tuple(y / Lv), u=b / (8 * math.pi ** 2), occupancy=w * float(numpy.prod(Lv)),
                           scattering_type=typ, fp=fp, fdp=sp[4])
        Bs = Bi / numpy.outer(Lv, Lv)
        if abs(Bs).max() > 0:
            # exp(-B s^2) as a tensor (B / 4 G*) joined to the image's betas, all as U*.
            tot = [Bs[0, 0] + b / 4 * g[0], Bs[1, 1] + b / 4 * g[1], Bs[2, 2] + b / 4 * g[2],
                   Bs[0, 1] + b / 4 * g[3], Bs[0, 2] + b / 4 * g[4], Bs[1, 2] + b / 4 * g[5]]
            s.u_star = tuple(v / (2 * math.pi ** 2) for v in tot)
            s.flags.set_use_u_iso(False)
            s.flags.set_use_u_aniso(True)
        sc.append(s)
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=custom)
    idx = [tuple(int(round(L[i] * h[i])) for i in range(3)) for h in hs]
    vals = direct_f(xs, idx)
    n = float(numpy.prod(Lv))
    return [(fp_ / n, fm_ / n) for fp_, fm_ in vals]


NSPECIES = {  # neutron lengths as constant factors
    "ti": ([0, 0, 0, 0], [0, 0, 0, 0], 0.0, -0.3438, 0.0),
    "o": ([0, 0, 0, 0], [0, 0, 0, 0], 0.0, 0.5803, 0.0),
    "ba": ([0, 0, 0, 0], [0, 0, 0, 0], 0.0, 0.507, 0.0),
}
XSPECIES15 = {t: (v[0], v[1], v[2], v[3], v[4]) for t, v in XSPECIES.items()}

TWOFOLD_Y = [[-1, 0, 0], [0, 1, 0], [0, 0, -1]]


def write_job15():
    cases = [
        dict(name="p21_half_third", hm="P 1 21 1", cell=(5.3, 6.1, 7.2, 90, 98.0, 90), radiation="neutron",
             species=NSPECIES, kvecs=[(0.5, 0.0, 1.0 / 3.0)],
             depmat=[[None, (TWOFOLD_Y, 0.25)]],
             atoms=[dict(label="Ti1", type="ti", x=(0.12, 0.25, 0.31), b=0.4, occ=1.0,
                         waves=[dict(re=(0.05, 0.02, -0.03), im=(0.01, -0.04, 0.02), phase=0.1, dep=1, dvek=1)]),
                    dict(label="O1", type="o", x=(0.41, 0.07, 0.77), b=0.7, occ=1.0,
                         beta=[0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003],
                         waves=[dict(re=(-0.03, 0.0, 0.06), im=(0.02, 0.03, 0.0), phase=-0.2, dep=1, dvek=1)]),
                    dict(label="Ba1", type="ba", x=(0.73, 0.61, 0.15), b=0.5, occ=1.0, waves=[])]),
        dict(name="p21_two_vectors", hm="P 1 21 1", cell=(5.3, 6.1, 7.2, 90, 98.0, 90), radiation="xray",
             species=XSPECIES15, kvecs=[(0.5, 0.0, 0.0), (1.0 / 3.0, 0.0, 0.0)],
             depmat=[[None, (TWOFOLD_Y, 0.0)], [None, (TWOFOLD_Y, 0.5)]],
             atoms=[dict(label="Ti1", type="ti", x=(0.12, 0.25, 0.31), b=0.4, occ=1.0,
                         waves=[dict(re=(0.04, 0.0, 0.02), im=(0.0, 0.03, 0.0), phase=0.0, dep=1, dvek=1),
                                dict(re=(0.0, 0.05, -0.02), im=(0.03, 0.0, 0.01), phase=0.15, dep=2, dvek=2)]),
                    dict(label="O1", type="o", x=(0.41, 0.07, 0.77), b=0.7, occ=0.8,
                         waves=[dict(re=(0.02, -0.03, 0.0), im=(0.0, 0.0, 0.04), phase=0.3, dep=2, dvek=2)])]),
        dict(name="p21c_centric", hm="P 1 21/c 1", cell=(5.5, 5.9, 8.1, 90, 95.0, 90), radiation="neutron",
             species=NSPECIES, kvecs=[(0.5, 0.0, 0.0)],
             depmat=[[None, (TWOFOLD_Y, 0.5)]],
             atoms=[dict(label="Ti1", type="ti", x=(0.21, 0.14, 0.33), b=0.45, occ=1.0,
                         waves=[dict(re=(0.05, 0.03, 0.0), im=(0.0, 0.02, -0.03), phase=0.05, dep=1, dvek=1)]),
                    dict(label="O1", type="o", x=(0.62, 0.38, 0.09), b=0.6, occ=1.0,
                         waves=[dict(re=(0.0, -0.04, 0.02), im=(0.03, 0.0, 0.0), phase=-0.1, dep=1, dvek=1)])]),
        dict(name="p1_near_third", hm="P 1", cell=(4.9, 5.2, 6.3, 91.0, 93.0, 95.0), radiation="neutron",
             species=NSPECIES, kvecs=[(0.3335, 0.0, 0.0)], depmat=[[None]],
             atoms=[dict(label="Ti1", type="ti", x=(0.1, 0.2, 0.3), b=0.4, occ=1.0,
                         waves=[dict(re=(0.06, 0.0, 0.0), im=(0.0, 0.04, 0.0), phase=0.0, dep=1, dvek=1)]),
                    dict(label="O1", type="o", x=(0.5, 0.6, 0.1), b=0.6, occ=1.0, waves=[])]),
        dict(name="p1_57_cells", hm="P 1", cell=(4.9, 5.2, 6.3, 91.0, 93.0, 95.0), radiation="neutron",
             species=NSPECIES, kvecs=[(0.1234567, 0.0, 0.0)], depmat=[[None]],
             atoms=[dict(label="Ti1", type="ti", x=(0.1, 0.2, 0.3), b=0.4, occ=1.0,
                         waves=[dict(re=(0.05, 0.02, 0.0), im=(0.0, 0.0, 0.03), phase=0.2, dep=1, dvek=1)]),
                    dict(label="O1", type="o", x=(0.5, 0.6, 0.1), b=0.6, occ=1.0, waves=[])]),
    ]
    lines = ["# Displacively modulated phases, written by tools/gen_sfac_model_fixtures.py %s:" % cctbx_version(),
             "# F(h) per cell of the explicit block of L1 x L2 x L3 cells (numpy; and cctbx in P 1 on the",
             "# supercell where its indices are integers; both agree to 1e-9 here).",
             "# case / group / cell / radiation / block L1 L2 L3 / kvec k1 k2 k3 /",
             "# depmat SET OP m11 m12 m13 m21 .. m33 PHASE (operator 1 is never applied) /",
             "# species TYPE a1 b1 .. a4 b4 c f' f'' / atom LABEL TYPE x y z B Occ b11 .. b23 /",
             "# wave Dre1 Dre2 Dre3 Dim1 Dim2 Dim3 DPhas Dep Dvek (the last atom's) /",
             "# refl h k l stl2 ReF(h) ImF(h) ReF(-h) ImF(-h)", ""]
    for case in cases:
        case["L"] = block(case["kvecs"])
        atoms = modulated_atoms(case)
        lines += ["case %s" % case["name"], "group %s" % case["hm"],
                  "cell %s" % " ".join("%.5f" % v for v in case["cell"]), "radiation %s" % case["radiation"],
                  "block %d %d %d" % tuple(case["L"])]
        for k in case["kvecs"]:
            lines.append("kvec %.7f %.7f %.7f" % k)
        for d, per_op in enumerate(case["depmat"], start=1):
            for o, m in enumerate(per_op, start=1):
                if m is None:
                    m = ([[1, 0, 0], [0, 1, 0], [0, 0, 1]], 0.0)  # operator 1: the identity, never applied
                lines.append("depmat %d %d %s %.6f" % (d, o, " ".join("%d" % v for row in m[0] for v in row), m[1]))
        seen = []
        for at in case["atoms"]:
            if at["type"] in seen:
                continue
            seen.append(at["type"])
            a, b, c, fp, fpp = case["species"][at["type"]]
            coefs = []
            for k in range(4):
                coefs += [a[k], b[k]]
            lines.append("species %s %s %.6f %.6f %.6f 0" % (at["type"], " ".join("%.6g" % v for v in coefs), c, fp, fpp))
        for at in case["atoms"]:
            beta = at.get("beta", [0.0] * 6)
            lines.append("atom %s %s %.6f %.6f %.6f %.4f %.4f %s" % (at["label"], at["type"], at["x"][0], at["x"][1],
                                                                     at["x"][2], at["b"], at["occ"],
                                                                     " ".join("%.6f" % v for v in beta)))
            for wv in at["waves"]:
                lines.append("wave %s %.6f %d %d" % (" ".join("%.6f" % v for v in wv["re"] + wv["im"]), wv["phase"],
                                                     wv["dep"], wv["dvek"]))
        # Main reflections and the satellites +-k of every vector.
        hs = []
        for H in ((1, 0, 0), (0, 1, 1), (1, 1, -1), (2, 0, 1), (-1, 2, 1), (0, 0, 2), (2, 1, 1), (1, -2, 2)):
            hs.append(H)
            for k in case["kvecs"]:
                for sg in (1, -1):
                    hs.append(tuple(H[i] + sg * k[i] for i in range(3)))
        integral = all(abs(case["L"][i] * h[i] - round(case["L"][i] * h[i])) < 1e-6 for h in hs for i in range(3))
        vals = [(numpy_f(case, atoms, h), numpy_f(case, atoms, [-v for v in h])) for h in hs]
        if integral:
            ref = cctbx_supercell_f(case, atoms, hs)
            worst = max(max(abs(a - c), abs(b - d)) for (a, b), (c, d) in zip(vals, ref))
            assert worst < 1e-6, (case["name"], worst)
        for h, (fp_, fm_) in zip(hs, vals):
            lines.append("refl %.7f %.7f %.7f %.8f %.6f %.6f %.6f %.6f" % (
                h[0], h[1], h[2], stl2_of(case["cell"], h), fp_.real, fp_.imag, fm_.real, fm_.imag))
        lines += ["end", ""]
    open(os.path.join(OUT, "sfac_job15_cases.txt"), "w").write("\n".join(lines))


def main():
    write_objects()
    write_sash()
    write_job6()
    write_job15()


if __name__ == "__main__":
    main()
