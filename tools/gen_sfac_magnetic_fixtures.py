#!/usr/bin/python3
"""Reference values of the magnetic structure-factor kernels (refinement/tests/data/
sfac_magnetic_cases.txt): moment components and spherical moments, helices, cones and basis
functions, computed independently of the suite:

  * the operators of each group come from cctbx's sgtbx (the reduced set: no lattice
    centrings, no inversion partners of a centric group); the magnetic matrix of an operator is
    the axial-vector rule det(R) R times its time-reversal symbol (or an explicit one);
  * moments given by angles, helix axes and cone axes are made Cartesian in the suite's frame
    (z along c, y in the bc-plane, x along a*), built from the direct-lattice vectors of cctbx's
    uctbx orthogonalisation matrix;
  * the magnetic structure-factor vector F_M = sum p f T (M m) exp(2 pi i (h.r + phi)) is summed
    in those components, made Cartesian, and the interaction vector M_perp = F_M - e (e . F_M)
    taken with the unit scattering vector e of the reciprocal basis; the reference is |M_perp|^2
    times the squared lattice multiplier, and F_M (times the lattice multiplier) along the unit
    vectors of the cell axes;
  * a cone is summed as the vector sum of its atoms' ferromagnetic or rotating components; basis
    functions as the moments they combine into per operator.

Each reflection line carries the call's options (chirality, magnetic domain D, t, 'T'/'N').
Run: /usr/bin/python3 tools/gen_sfac_magnetic_fixtures.py   (python3-cctbx, numpy)
"""
import math
import os

import numpy
from cctbx import sgtbx, uctbx

from cctbx_helpers import cctbx_version

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "sfac_magnetic_cases.txt")
TWO_PI = 2.0 * math.pi
DEG = math.pi / 180.0

# <j0> coefficients (A, a, B, b, C, c, D) of two ions, as the species tables hold them.
J0 = {
    "MFE3": (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044),
    "MMN2": (0.4220, 17.6840, 0.5948, 6.0050, 0.0043, -0.6090, -0.0219),
}


def basis_c(cell):
    """Columns a, b, c in the suite's frame C, from cctbx's orthogonalisation (a along x)."""
    O = numpy.array(uctbx.unit_cell(cell).orthogonalization_matrix(), float).reshape(3, 3)
    av, bv, cv = O[:, 0], O[:, 1], O[:, 2]
    astar = numpy.cross(bv, cv)
    ez = cv / numpy.linalg.norm(cv)
    ex = astar / numpy.linalg.norm(astar)
    ey = numpy.cross(ez, ex)
    return numpy.vstack([ex, ey, ez]) @ O


def ops_of(symbol):
    """(R, t) of the reduced set of a group: no centrings, no inversion partners."""
    g = sgtbx.space_group_info(symbol).group()
    out = []
    for i in range(g.n_smx()):
        s = g(0, 0, i)
        R = numpy.array(s.r().as_double(), float).reshape(3, 3)
        t = numpy.array(s.t().as_double(), float)
        out.append((R, t))
    assert numpy.allclose(out[0][0], numpy.eye(3)) and numpy.allclose(out[0][1], 0)
    if g.is_centric():
        assert numpy.allclose(g(0, 1, 0).t().as_double(), 0)  # the centre at the origin
    return out, g.is_centric(), g.n_ltr()


def form_factor(ion, s2):
    A, a, B, b, C, c, D = J0[ion]
    return A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D


def axis_comp(Ac, cart):
    """Components along the unit vectors of the axes of a Cartesian vector."""
    L = numpy.linalg.norm(Ac, axis=0)
    return L * (numpy.linalg.inv(Ac) @ cart)


def sph(mod, phi, theta):
    p, t = phi * DEG, theta * DEG
    return mod * numpy.array([math.sin(t) * math.cos(p), math.sin(t) * math.sin(p), math.cos(t)])


class Case:
    def __init__(self, name, kernel, symbol, cell, jbt, hel=0, isy=0, nvk=0, minusk="N", nbas=0):
        self.name, self.kernel, self.symbol, self.cell = name, kernel, symbol, cell
        self.jbt, self.hel, self.isy, self.nvk, self.minusk, self.nbas = jbt, hel, isy, nvk, minusk, nbas
        if symbol == "none":
            self.ops, self.centric, self.nlat = [], False, 1
        else:
            self.ops, self.centric, self.nlat = ops_of(symbol)
        self.cen = 2 if self.centric else 1
        self.centre_tr = 1
        self.tr = [1] * len(self.ops)
        self.mats = {}   # (o, m) -> (M, phase)
        self.kvec = {}   # v -> (k, equiv)
        self.atoms = []
        self.basis = {}  # (o, Q, set) -> (re, im)
        self.ci = {}
        self.refl = []
        self.Ac = basis_c(cell)

    def default_mats(self, nsets=1):
        for o, (R, _) in enumerate(self.ops, 1):
            for m in range(1, nsets + 1):
                self.mats[(o, m)] = (numpy.linalg.det(R) * R * self.tr[o - 1], 0.0)

    # Each atom: label, ion, nt, mag, vek, x, slots 4..18.
    def atom(self, label, ion, x, biso=0.0, occ=1.0, slots6=(0,) * 7, beta=(0,) * 6, nt=1, mag=1, vek=0):
        s = [0.0] * 19
        s[1:4] = x
        s[4], s[5] = biso, occ
        s[6:13] = slots6
        s[13:19] = beta
        self.atoms.append(dict(label=label, ion=ion, nt=nt, mag=mag, vek=vek, s=s))

    def moments_of(self, a):
        """R, I along the unit axis vectors."""
        s = a["s"]
        if self.kernel == "helix":
            mr, mi, psi, phi, th = s[6], s[7], s[8] * DEG, s[9] * DEG, s[10] * DEG
            e1 = numpy.array([math.cos(phi) * math.cos(th), math.sin(phi) * math.cos(th), -math.sin(th)])
            e2 = numpy.array([-math.sin(phi), math.cos(phi), 0.0])
            u = math.cos(psi) * e1 + math.sin(psi) * e2
            v = -math.sin(psi) * e1 + math.cos(psi) * e2
            return axis_comp(self.Ac, mr * u), axis_comp(self.Ac, mi * v)
        if self.jbt < 0:
            return axis_comp(self.Ac, sph(s[6], s[7], s[8])), axis_comp(self.Ac, sph(s[9], s[10], s[11]))
        return numpy.array(s[6:9]), numpy.array(s[9:12])

    def sigma(self, k):
        eq = self.kvec.get(k, (None, 0))[1] if k >= 1 else 0
        return 1.0 if (k > self.nvk // 2 and eq == 0) else -1.0

    def takes_part(self, a, k):
        if a["nt"] in (0, 2):
            return False
        v = a["vek"]
        if v == 0 or abs(v) == k:
            return True
        if v > 0:
            return False
        partner = self.nvk // 2 + abs(v) if self.minusk == "Y" else abs(v) + 1
        return partner == k

    def s2_of(self, h):
        q = numpy.linalg.inv(self.Ac).T @ numpy.asarray(h, float)
        return float(q @ q) / 4.0

    def value(self, h, k, chir=False, D=None, opt="-", t=None):
        """(F2, F_M along the unit axis vectors) of one call."""
        h = numpy.asarray(h, float)
        s2 = self.s2_of(h)
        hp = h.copy()
        Dm = numpy.eye(3) if D is None else numpy.array(D, float).reshape(3, 3)
        on_moments = D is not None and opt != "T"
        if D is not None and opt == "T":
            hp = Dm.T @ h
        if self.kernel == "cone":
            return self.cone_value(h, k, s2)
        ajbt = abs(self.jbt)
        eps = -1.0 if chir else 1.0
        sg = self.sigma(k)
        if self.kernel == "helix":
            cen_e = 1 if (ajbt == 10 and self.centre_tr == -1) else self.cen
            kap = 0.5
            kapi = 0.5 * sg * eps
            p = 0.1348 if (ajbt == 10 and cen_e == 2) else 0.2696
        else:
            cen_e = 1 if (ajbt in (10, 15) and self.centre_tr == -1) else self.cen
            eq = self.kvec.get(k, (None, 0))[1] if k >= 1 else 1  # entry 0: the prepared mark
            kap = 1.0 if self.nvk == 0 else (0.5 if (self.hel == 1 or eq == 0) else 1.0)
            kapi = sg * eps * kap
            p = 0.1348 if (ajbt in (10, 15) and cen_e == 2) else 0.2696
        F = numpy.zeros(3, complex)
        for a in self.atoms:
            if not self.takes_part(a, k):
                continue
            s = a["s"]
            x = numpy.array(s[1:4])
            if t is not None:
                x = Dm @ x + numpy.array(t)
            w = p * form_factor(a["ion"], s2) * s[5] * math.exp(-s[4] * s2)
            beta = numpy.array([[s[13], s[16], s[17]], [s[16], s[14], s[18]], [s[17], s[18], s[15]]])
            if self.kernel == "basis":
                F += w * self.basis_sum(a, hp, x, sg, eps, kap, Dm if on_moments else numpy.eye(3))
                continue
            R, I = self.moments_of(a)
            for o, (Rop, top) in enumerate(self.ops, 1):
                g = hp @ Rop if o > 1 else hp
                tau = hp @ top if o > 1 else 0.0
                M, ph = self.mats[(o, a["mag"])]
                if on_moments:
                    M = M @ Dm
                T = math.exp(-(g @ beta @ g))
                phi = TWO_PI * (g @ x + tau + sg * (s[12] + ph))
                if cen_e == 1:
                    F += w * T * (M @ (kap * R - 1j * kapi * I)) * numpy.exp(1j * phi)
                else:
                    F += w * T * cen_e * kap * math.cos(phi) * (M @ R)
        return self.perp2(hp, s2, F, real_only=(cen_e != 1 and self.kernel == "basis")), F * self.nlat

    def basis_sum(self, a, hp, x, sg, eps, kap, De):
        F = numpy.zeros(3, complex)
        s = a["s"]
        coef = [s[6], s[7], s[8], s[9], s[10], s[11], s[13], s[14], s[15]]
        for o, (Rop, top) in enumerate(self.ops, 1):
            g = hp @ Rop if o > 1 else hp
            tau = hp @ top if o > 1 else 0.0
            S = numpy.zeros(3, complex)
            for Q in range(1, self.nbas + 1):
                c = self.ci.get(Q, 0)
                aq = kap * coef[Q - 1] * ((1 - c) - 1j * sg * c)
                re, im = self.basis[(o, Q, a["mag"])]
                S += aq * (numpy.array(re) - 1j * eps * sg * numpy.array(im))
            F += (De @ S) * numpy.exp(1j * TWO_PI * (g @ x + tau + sg * s[12]))
        return F

    def cone_value(self, h, k, s2):
        H = numpy.round(h - numpy.array(self.kvec.get(k, ((0, 0, 0), 0))[0]) if k else h)
        first = self.atoms[0]["s"]
        n = sph(1.0, first[9], first[10])
        e1 = numpy.cross(n, [0.0, 0.0, 1.0]) if abs(n[2]) < 0.9 else numpy.cross(n, [1.0, 0.0, 0.0])
        e1 /= numpy.linalg.norm(e1)
        e2 = numpy.cross(n, e1)
        sg = self.sigma(k)
        F = numpy.zeros(3, complex)
        for a in self.atoms:
            s = a["s"]
            w = 0.2696 * form_factor(a["ion"], s2) * s[5] * math.exp(-s[4] * s2)
            ph = TWO_PI * (H @ numpy.array(s[1:4]))
            if k == 0:
                F += w * s[6] * math.cos(s[7] * DEG) * n * numpy.exp(1j * ph)
            else:
                # The rotating component: (e1 + i e2) / 2 of amplitude Mom sin Phic.
                F += w * s[6] * math.sin(s[7] * DEG) * 0.5 * (e1 + 1j * e2) * numpy.exp(1j * (ph + TWO_PI * sg * s[8]))
        # The vector is Cartesian here already.
        q = numpy.linalg.inv(self.Ac).T @ numpy.asarray(h, float)
        e = q / numpy.linalg.norm(q)
        Fp = F - e * (e @ F)
        return float(numpy.real(numpy.vdot(Fp, Fp))), numpy.zeros(3, complex)

    def perp2(self, hp, s2, F, real_only=False):
        if real_only:
            F = F.real + 0j
        L = numpy.linalg.norm(self.Ac, axis=0)
        Fc = self.Ac @ (F / L)
        q = numpy.linalg.inv(self.Ac).T @ hp
        e = q / numpy.linalg.norm(q)
        Fp = Fc - e * (e @ Fc)
        return float(numpy.real(numpy.vdot(Fp, Fp))) * self.nlat ** 2

    def add(self, h, k, chir=False, D=None, opt="-", t=None):
        f2, F = self.value(h, k, chir, D, opt, t)
        self.refl.append((h, k, self.s2_of(h), chir, D, opt, t, f2, F))

    def write(self, out):
        w = out.write
        w("case %s %s\n" % (self.name, self.kernel))
        w("phase %d %d %d %d %d %s %d %d\n" % (self.jbt, self.hel, self.isy, self.cen, self.nvk, self.minusk,
                                               self.nlat, self.nbas))
        w("cell %s\n" % " ".join("%.6f" % v for v in self.cell))
        w("centre %d\n" % self.centre_tr)
        for o, (R, t) in enumerate(self.ops, 1):
            w("op %s %s %d\n" % (" ".join("%d" % v for v in R.flatten()), " ".join("%.6f" % v for v in t),
                                 self.tr[o - 1]))
        for (o, m), (M, ph) in sorted(self.mats.items()):
            w("mat %d %d %s %.6f\n" % (o, m, " ".join("%d" % round(v) for v in M.flatten()), ph))
        for v, (kv, eq) in sorted(self.kvec.items()):
            w("kvec %d %.6f %.6f %.6f %d\n" % (v, kv[0], kv[1], kv[2], eq))
        for (o, Q, st), (re, im) in sorted(self.basis.items()):
            w("basis %d %d %d %s %s\n" % (o, Q, st, " ".join("%.6f" % v for v in re), " ".join("%.6f" % v for v in im)))
        for Q, c in sorted(self.ci.items()):
            w("ci %d %d\n" % (Q, c))
        for ion, c in J0.items():
            w("ion %s %s\n" % (ion, " ".join("%.4f" % v for v in c)))
        for a in self.atoms:
            w("atom %s %s %d %d %d %s\n" % (a["label"], a["ion"], a["nt"], a["mag"], a["vek"],
                                           " ".join("%.6f" % v for v in a["s"][1:19])))
        for (h, k, s2, chir, D, opt, t, f2, F) in self.refl:
            Dv = D if D is not None else (1, 0, 0, 0, 1, 0, 0, 0, 1)
            tv = t if t is not None else (0.0, 0.0, 0.0)
            w("refl %s %d %.8e %d %s %s %d %s %.8e %s\n" % (
                " ".join("%.6f" % v for v in h), k, s2, 1 if chir else 0, opt, " ".join("%d" % v for v in Dv),
                1 if t is not None else 0, " ".join("%.6f" % v for v in tv), f2,
                " ".join("%.8e %.8e" % (c.real, c.imag) for c in F)))
        w("end\n")


def reflections(c, hkls, k=0, kv=(0, 0, 0), sign=1, **kw):
    for h in hkls:
        c.add(tuple(numpy.array(h, float) + sign * numpy.array(kv, float)), k, **kw)


def cases():
    out = []
    base = [(1, 0, 0), (0, 1, 1), (1, 1, 0), (1, 0, 2), (2, 1, 1), (0, 0, 2), (1, 2, 3), (2, 0, 1)]

    c = Case("ferro_p222", "moment", "P 2 2 2", (5.1, 6.2, 7.3, 90, 90, 90), 1)
    c.default_mats()
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.5, 0.5, 2.0, 0, 0, 0, 0))
    c.atom("Fe2", "MFE3", (0.41, 0.13, 0.77), 0.2, 0.8, (0.0, -1.0, 1.0, 0, 0, 0, 0), beta=(0.002, 0.003, 0.001, 0.0004, 0, 0))
    reflections(c, base)
    out.append(c)

    c = Case("afm_half_k", "moment", "P 1 21/m 1", (5.3, 5.9, 7.1, 90, 101.5, 90), 1, nvk=1)
    c.default_mats()
    c.kvec[1] = ((0.0, 0.0, 0.5), 1)
    c.atom("Mn1", "MMN2", (0.25, 0.25, 0.12), 0.3, 1.0, (2.0, 0.0, -1.5, 0, 0, 0, 0.1))
    reflections(c, base, 1, (0, 0, 0.5))
    reflections(c, base[:4], 1, (0, 0, 0.5), -1)
    out.append(c)

    c = Case("complex_moment_p1", "moment", "P 1", (4.9, 5.6, 6.4, 90.0, 90.0, 103.0), 1, nvk=2)
    c.default_mats()
    c.kvec[1] = ((0.31, 0.0, 0.12), 0)
    c.kvec[2] = ((0.0, 0.5, 0.0), 1)
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.5, 0.5, 2.0, -0.7, 1.1, 0.3, 0.13), vek=1)
    c.atom("Fe2", "MFE3", (0.61, 0.83, 0.17), 0.2, 0.9, (0.0, 1.0, 0.5, 1.2, 0.0, -0.4, 0.31), vek=0)
    c.atom("Mn3", "MMN2", (0.31, 0.53, 0.67), 0.1, 1.0, (1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0), vek=2)
    reflections(c, base, 1, (0.31, 0.0, 0.12))
    reflections(c, base[:4], 2, (0.0, 0.5, 0.0))
    # Chirality, domains on the moments, on the indices and with translations.
    D2 = (0, 1, 0, 1, 0, 0, 0, 0, -1)
    for h in base[:3]:
        hh = tuple(numpy.array(h, float) + numpy.array((0.31, 0.0, 0.12)))
        c.add(hh, 1, chir=True)
        c.add(hh, 1, D=(-1, 0, 0, 0, -1, 0, 0, 0, 1), opt="N")
        c.add(hh, 1, D=(-1, 0, 0, 0, -1, 0, 0, 0, 1), opt="T")
        c.add(hh, 1, D=(-1, 0, 0, 0, -1, 0, 0, 0, 1), opt="N", t=(0.1, 0.25, 0.5))
        c.add(hh, 1, D=(1, 0, 0, 0, 1, 0, 0, 0, 1), opt="T", chir=True)
    del D2
    out.append(c)

    c = Case("spherical_mono", "moment", "P 1 2 1", (5.3, 5.9, 7.1, 90, 112.0, 90), -1, nvk=1)
    c.default_mats()
    c.kvec[1] = ((0.2, 0.0, 0.3), 0)
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (2.5, 30.0, 60.0, 1.5, 120.0, 80.0, 0.2))
    c.atom("Mn2", "MMN2", (0.61, 0.33, 0.87), 0.2, 1.0, (1.5, -45.0, 20.0, 0.0, 0.0, 0.0, 0.0))
    reflections(c, base, 1, (0.2, 0.0, 0.3))
    out.append(c)

    c = Case("minus_k", "moment", "P 2 2 2", (5.1, 6.2, 7.3, 90, 90, 90), 1, nvk=4, minusk="Y")
    c.default_mats()
    c.kvec[1] = ((0.2, 0.0, 0.0), 0)
    c.kvec[2] = ((0.0, 0.3, 0.0), 0)
    c.kvec[3] = ((-0.2, 0.0, 0.0), 0)
    c.kvec[4] = ((0.0, -0.3, 0.0), 0)
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.5, 0.5, 2.0, 0.2, -0.3, 0.1, 0.1), vek=-1)
    c.atom("Fe2", "MFE3", (0.41, 0.63, 0.17), 0.4, 1.0, (0.5, 1.5, 0.0, 0.0, 0.0, 0.0, 0.0), vek=2)
    for kk, kv in ((1, (0.2, 0, 0)), (2, (0, 0.3, 0)), (3, (-0.2, 0, 0)), (4, (0, -0.3, 0))):
        reflections(c, base[:4], kk, kv)
    out.append(c)

    c = Case("centric_10", "moment", "P 1 21/c 1", (5.3, 5.9, 7.1, 90, 101.5, 90), 10)
    c.default_mats()
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.5, 0.5, 2.0, 0.3, 0.4, 0.5, 0.0))
    c.atom("O1", "MFE3", (0.31, 0.13, 0.57), 0.4, 1.0, (0, 0, 0, 0, 0, 0, 0), nt=2)
    reflections(c, base)
    out.append(c)

    c = Case("centre_time_reversed", "moment", "P 1 21/c 1", (5.3, 5.9, 7.1, 90, 101.5, 90), 10)
    c.centre_tr = -1
    c.tr = [1, -1]
    c.default_mats()
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.5, 0.5, 2.0, 0.3, 0.4, 0.5, 0.0))
    reflections(c, base)
    out.append(c)

    c = Case("c_centred", "moment", "C 2 2 2", (7.1, 8.3, 5.2, 90, 90, 90), 1)
    c.default_mats()
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.5, 0.5, 2.0, 0, 0, 0, 0))
    reflections(c, [(1, 1, 0), (2, 0, 1), (1, 3, 2), (0, 2, 2), (3, 1, 1)])
    out.append(c)

    c = Case("hexagonal", "moment", "P 6", (5.5, 5.5, 4.1, 90, 90, 120), 1, nvk=1)
    c.default_mats()
    c.kvec[1] = ((0.0, 0.0, 0.5), 1)
    c.atom("Fe1", "MFE3", (0.3333, 0.6667, 0.21), 0.4, 1.0, (1.5, 0.5, 2.0, 0.0, 0.0, 0.0, 0.0))
    reflections(c, base, 1, (0, 0, 0.5))
    out.append(c)

    for name, mr, mi in (("circular_helix", 2.0, 2.0), ("elliptic_helix", 2.5, 1.2)):
        c = Case(name, "helix", "P 2 2 2", (5.1, 6.2, 7.3, 90, 90, 90), 1, hel=2, nvk=2)
        c.default_mats(2)
        c.kvec[1] = ((0.0, 0.0, 0.21), 0)
        c.kvec[2] = ((0.0, 0.0, -0.21), 0)
        c.mats[(2, 2)] = (-c.mats[(2, 2)][0], 0.25)
        c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (mr, mi, 20.0, 30.0, 60.0, 0.0, 0.1), mag=1)
        c.atom("Fe2", "MFE3", (0.61, 0.33, 0.87), 0.3, 0.9, (mr, mi, -40.0, 30.0, 60.0, 0.0, 0.35), mag=2,
               beta=(0.002, 0.001, 0.003, 0, 0.0005, 0))
        reflections(c, base, 1, (0, 0, 0.21))
        reflections(c, base[:4], 2, (0, 0, -0.21))
        for h in base[:3]:
            hh = tuple(numpy.array(h, float) + numpy.array((0, 0, 0.21)))
            c.add(hh, 1, chir=True)
            c.add(hh, 1, D=(0, 1, 0, 1, 0, 0, 0, 0, 1), opt="N", t=(0.5, 0.0, 0.25))
            c.add(hh, 1, D=(-1, 0, 0, 0, 1, 0, 0, 0, -1), opt="T")
        out.append(c)

    c = Case("helix_centric_10", "helix", "P 1 21/c 1", (5.3, 5.9, 7.1, 90, 101.5, 90), 10, hel=2, nvk=1)
    c.default_mats()
    c.kvec[1] = ((0.15, 0.0, 0.0), 0)
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (2.0, 1.0, 10.0, 20.0, 70.0, 0.0, 0.05))
    reflections(c, base, 1, (0.15, 0, 0))
    out.append(c)

    c = Case("basis_p21", "basis", "P 1 21 1", (5.3, 5.9, 7.1, 90, 104.0, 90), 1, isy=-2, nvk=1, nbas=3)
    c.kvec[1] = ((0.0, 0.0, 0.37), 0)
    rng = numpy.random.RandomState(7)
    for o in (1, 2):
        for Q in (1, 2, 3):
            c.basis[(o, Q, 1)] = (tuple(numpy.round(rng.uniform(-1, 1, 3), 3)), tuple(numpy.round(rng.uniform(-1, 1, 3), 3)))
    c.ci = {1: 0, 2: 1, 3: 0}
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 0.5, 0, 0, 0, 0.15))
    c.atom("Mn2", "MMN2", (0.61, 0.33, 0.87), 0.2, 0.8, (0.4, 0.9, -1.1, 0, 0, 0, 0.0))
    reflections(c, base, 1, (0, 0, 0.37))
    for h in base[:3]:
        hh = tuple(numpy.array(h, float) + numpy.array((0, 0, 0.37)))
        c.add(hh, 1, chir=True)
        c.add(hh, 1, D=(-1, 0, 0, 0, 1, 0, 0, 0, -1), opt="N")
        c.add(hh, 1, D=(-1, 0, 0, 0, 1, 0, 0, 0, -1), opt="T")
    out.append(c)

    c = Case("basis_nine", "basis", "P 2 2 2", (5.1, 6.2, 7.3, 90, 90, 90), 1, isy=-2, nvk=1, nbas=9)
    c.kvec[1] = ((0.0, 0.23, 0.0), 0)
    for o in range(1, 5):
        for Q in range(1, 10):
            c.basis[(o, Q, 1)] = (tuple(numpy.round(rng.uniform(-1, 1, 3), 3)), tuple(numpy.round(rng.uniform(-1, 1, 3), 3)))
    c.ci = {Q: Q % 2 for Q in range(1, 10)}
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (0.3, -0.7, 0.5, 0.9, -0.2, 0.4, 0.05), beta=(0.6, -0.3, 0.8, 0, 0, 0))
    reflections(c, base, 1, (0, 0.23, 0))
    out.append(c)

    c = Case("basis_centric_10", "basis", "P 1 21/c 1", (5.3, 5.9, 7.1, 90, 101.5, 90), 10, isy=-2, nbas=2)
    for o in (1, 2):
        for Q in (1, 2):
            c.basis[(o, Q, 1)] = (tuple(numpy.round(rng.uniform(-1, 1, 3), 3)), tuple(numpy.round(rng.uniform(-1, 1, 3), 3)))
    c.ci = {1: 0, 2: 1}
    c.atom("Fe1", "MFE3", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 0, 0, 0, 0, 0.0))
    reflections(c, base)
    out.append(c)

    for name, phic in (("cone", 35.0), ("flat_cone", 90.0)):
        c = Case(name, "cone", "none", (5.1, 6.2, 7.3, 90, 95, 90), 5, nvk=1)
        c.kvec[1] = ((0.0, 0.0, 0.2), 0)
        c.atom("Fe1", "MFE3", (0.0, 0.0, 0.0), 0.3, 1.0, (2.0, phic, 0.0, 20.0, 35.0, 0, 0))
        c.atom("Fe2", "MFE3", (0.5, 0.5, 0.0), 0.3, 1.0, (2.0, phic, 0.25, 0.0, 0.0, 0, 0))
        c.atom("Fe3", "MFE3", (0.0, 0.5, 0.5), 0.3, 1.0, (2.0, phic, 0.5, 0.0, 0.0, 0, 0))
        reflections(c, base)
        reflections(c, base, 1, (0, 0, 0.2))
        out.append(c)
    return out


def main():
    with open(OUT, "w") as f:
        f.write("# Magnetic structure-factor references: tools/gen_sfac_magnetic_fixtures.py %s, numpy %s\n"
                % (cctbx_version(), numpy.__version__))
        for c in cases():
            c.write(f)


if __name__ == "__main__":
    main()
