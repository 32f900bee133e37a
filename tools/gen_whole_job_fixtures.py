#!/usr/bin/python3
"""Writes the data files and expected values of the whole-job tests (refinement/tests/
kv_whole_job_test.cpp): patterns and integrated intensities of known structures, computed
here from independent pieces and counted with Poisson noise, that kv2k refines from shifted
starting values (the control files beside the data, written by hand) back to the values that
made them.

Sources: |F|^2 of cctbx's direct summation (xray.structure.structure_factors, neutron
scattering lengths of cctbx.eltbx.neutron, Sears 1992, converted from fm to 1e-12 cm; X-ray
form factors of cctbx's it1992 table with f' and f'' of cctbx.eltbx.sasaki), magnetic
interaction vectors summed here in numpy (the <j0> form factor of periodictable, the
magnetic scattering constant from scipy's CODATA values),
cctbx's unique reflections and multiplicities (miller.build_set, multiplicities), cctbx's
cell volumes, periodictable's atomic weights; numpy positions, Lorentz factors and peak
shapes of the profiles the control files name:

- constant wavelength (profile 5): 2theta = 2 asin(lambda / 2d) + Zero, Lorentz factor
  1 / (2 sin^2 theta cos theta), pseudo-Voigt peaks of unit area with
  FWHM^2 = U tan^2 theta + V tan theta + W and eta = Eta0, counted within Wdt FWHM;
- time of flight (profile 9, one bank): T = Zero + Dtt1 d + Dtt2 d^2, Lorentz factor
  sin(theta_bank) d^4, back-to-back exponentials (alpha = alph0 + alph1/d,
  beta = beta0 + beta1/d^4) convoluted with a Gaussian of variance Sig-0 + Sig-1 d^2 + Sig-2 d^4,
  in closed form with scipy.special.erfcx;
- energy dispersive (profile 5): E = Zero + StE1/d, Lorentz factor d^2, pseudo-Voigt peaks
  with FWHM^2 = U E^2 + V E + W;
- the polynomial background B0 (the other terms zero).

The weight fractions of a mixture are W_j = S_j Z_j M_j V_j / sum_i S_i Z_i M_i V_i from the
generating scales S, the formula units Z, the formula weights M (periodictable) and the cell
volumes V (cctbx).

Jobs (folders of refinement/tests/data/whole_jobs/):
- tof_pbso4: PbSO4 by time of flight, one bank at 145 deg, 9000 to 23000 us;
- two_phases: PbSO4 and NaCl with neutrons at 1.5 A;
- sequential: two PbSO4 patterns (the second cell 0.1 % larger), read in sequence;
- sxtal: integrated neutron intensities (F^2 with sigma) of PbSO4;
- energy: PbSO4 by energy-dispersive X-rays, 20 to 80 keV at 2theta 10 deg;
- profile_matching: a PbSO4 pattern fitted with free intensities (cell, zero, widths), its
  tolerances from a Pawley fit of the same data in scipy;
- magnetic: a tetragonal antiferromagnet with k = (0, 0, 1/2), its nuclear and magnetic
  phases sharing scale and cell, with neutrons at 2.4 A.

Run with Debian's /usr/bin/python3 from any directory (the noise has fixed seeds, so a run
writes the same files again):

    /usr/bin/python3 tools/gen_whole_job_fixtures.py
"""
import math
import os

import numpy as np
import periodictable
from cctbx import adptbx, crystal, miller, xray
from cctbx.eltbx import sasaki
from cctbx.array_family import flex
from scipy import constants, optimize

from tof_shapes import omega

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "whole_jobs")

# PbSO4: the neutron refinement of examples/pbso4/reference.tsv (coordinates and B).
PBSO4 = dict(
    group="P n m a", cell=(8.47167, 5.39244, 6.95241, 90, 90, 90), z=4, formula={"Pb": 1, "S": 1, "O": 4},
    atoms=[("Pb", "Pb", (0.18757, 0.25, 0.16725), 1.457), ("S", "S", (0.06520, 0.25, 0.68341), 0.479),
           ("O1", "O", (-0.09246, 0.25, 0.59484), 1.921), ("O2", "O", (0.19366, 0.25, 0.54263), 1.347),
           ("O3", "O", (0.08066, 0.02685, 0.80884), 1.350)])
NACL = dict(group="F m -3 m", cell=(5.6402,) * 3 + (90,) * 3, z=4, formula={"Na": 1, "Cl": 1},
            atoms=[("Na", "Na", (0.0, 0.0, 0.0), 1.10), ("Cl", "Cl", (0.5, 0.5, 0.5), 0.95)])


def structure(ph, cell=None, xray_lambda=None):
    cs = crystal.symmetry(unit_cell=cell or ph["cell"], space_group_symbol=ph["group"])
    sc = flex.xray_scatterer()
    for label, el, site, b in ph["atoms"]:
        sc.append(xray.scatterer(label=label, site=site, u=adptbx.b_as_u(b), scattering_type=el))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    if xray_lambda is None:
        xs.scattering_type_registry(table="neutron")
        return xs
    xs.scattering_type_registry(table="it1992")
    for s in xs.scatterers():
        fp = sasaki.table(s.scattering_type).at_angstrom(xray_lambda)
        s.fp, s.fdp = fp.fp(), fp.fdp()
    return xs


def reflections(ph, dmin, dmax, cell=None, xray_lambda=None):
    """(h, |F|^2, multiplicity, d) of the unique reflections with dmin <= d <= dmax: neutrons
    in 1e-24 cm^2, or X-rays in electrons^2 with f' and f'' at xray_lambda (a centric
    structure, so that F(h) and F(-h) have the same modulus)."""
    xs = structure(ph, cell, xray_lambda)
    ms = miller.build_set(xs, anomalous_flag=False, d_min=dmin)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    f2 = flex.norm(f.data()) / (100.0 if xray_lambda is None else 1.0)  # fm^2 -> (1e-12 cm)^2
    out = []
    for h, F2, m, d in zip(ms.indices(), f2, ms.multiplicities().data(), ms.d_spacings().data()):
        if d <= dmax and F2 > 1e-10:
            out.append((tuple(h), F2, m, d))
    return out


def pseudo_voigt(dx, H, eta, wdt):
    t = (dx / H) ** 2
    out = np.zeros_like(dx)
    sel = t <= wdt ** 2
    out[sel] = ((1 - eta) * 0.93943727 * np.exp(-4 * np.log(2) * t[sel]) + eta * 0.63661975 / (1 + 4 * t[sel])) / H
    return out


def cw_pattern(phases, lam, zero, x, wdt):
    """sum over phases (ph, scale, U, V, W, eta, cell) of the calculated profile at x (2theta)."""
    yc = np.zeros_like(x)
    for ph, scale, U, V, W, eta, cell in phases:
        dmin = lam / (2 * math.sin(math.radians(min(x[-1] + 2, 179.0) / 2)))
        for h, F2, m, d in reflections(ph, dmin, 100.0, cell):
            th = math.asin(lam / (2 * d))
            L = 1 / (2 * math.sin(th) ** 2 * math.cos(th))
            H = math.sqrt(U * math.tan(th) ** 2 + V * math.tan(th) + W)
            yc += scale * F2 * m * L * pseudo_voigt(x - (2 * math.degrees(th) + zero), H, eta, wdt)
    return yc


def counts(yc, seed):
    return np.random.default_rng(seed).poisson(yc).astype(np.int64)


def mass(formula):
    return sum(n * periodictable.elements.symbol(el).mass for el, n in formula.items())


def write_free(path, x0, step, y, title):
    """The free format of the neutron example: start, step, end and title, then ten counts a line."""
    with open(path, "w") as f:
        f.write("%8.3f %7.3f %8.3f  %s\n" % (x0, step, x0 + step * (len(y) - 1), title))
        for i in range(0, len(y), 10):
            f.write("".join("%8d" % v for v in y[i:i + 10]) + "\n")


def write_xy_sigma(path, x, y, yc, title):
    """The X, Y, sigma format: six comment lines, then x, count and sigma a line. sigma is that of
    the counting law at the point (the root of the expected count): the root of the observed
    count would bias a least-squares background low by about one count."""
    with open(path, "w") as f:
        f.write(title + "\n")
        f.write("cctbx |F|^2, Poisson counts\n")
        f.write("columns: x, counts, sigma of the counting law\n!\n!\n!\n")
        for xi, yi, ci in zip(x, y, yc):
            f.write("%10.2f %10d %10.4f\n" % (xi, yi, math.sqrt(ci)))
        # The end line the reader stops at (a file without it still reads, but leaves the
        # format finder's end-of-file code, which the set-up takes for a code error).
        f.write("%10.2f %10d %10.4f\n" % (0, 0, 0))


def write_expected(folder, head, rows):
    with open(os.path.join(OUT, folder, "expected.tsv"), "w") as f:
        f.write("".join("# " + l + "\n" for l in head))
        f.write("# Written by tools/gen_whole_job_fixtures.py.\n# name\tvalue\tesd\n")
        for name, v in rows:
            f.write("%s\t%.6g\t0\n" % (name, v))


def atom_rows(ph):
    """The refined coordinates of the control files: x, z of the atoms on 4c, x, y, z of O3."""
    rows = []
    for label, el, site, b in ph["atoms"]:
        rows += [("X_%s_ph1" % label, site[0]), ("Z_%s_ph1" % label, site[2])]
        if label == "O3":
            rows.append(("Y_O3_ph1", site[1]))
    return rows


def cell_rows(cell, ph=1):
    return [("Cell_%s_ph%d_pat1" % (n, ph), v) for n, v in zip("ABC", cell[:3])]


def tof_pbso4():
    zero, dtt1, dtt2, bank = 5.0, 7000.0, -1.5, 145.0
    sig2, sig1, sig0 = 2.0, 40.0, 5.0
    alph0, alph1, beta0, beta1 = 0.0, 0.6, 0.03, 0.005
    scale, b0 = 40.0, 40.0
    x = 9000.0 + 5.0 * np.arange(2801)
    yc = np.full_like(x, b0)
    for h, F2, m, d in reflections(PBSO4, 1.20, 4.0):
        T = zero + dtt1 * d + dtt2 * d * d
        L = math.sin(math.radians(bank / 2)) * d ** 4
        yc += scale * F2 * m * L * omega(x - T, alph0 + alph1 / d, beta0 + beta1 / d ** 4,
                                            sig0 + sig1 * d * d + sig2 * d ** 4)
    y = counts(yc, 1201)
    write_xy_sigma(os.path.join(OUT, "tof_pbso4", "tof.dat"), x, y, yc,
                   "PbSO4 time of flight, one bank at 145 deg: tools/gen_whole_job_fixtures.py")
    write_expected("tof_pbso4", ["PbSO4 by time of flight (tof.pcr on tof.dat): the generating values."],
                   [("Zero_pat1", zero), ("Bck_0_pat1", b0), ("Scale_ph1_pat1", scale)] +
                   cell_rows(PBSO4["cell"]) + [("Sig-1_ph1_pat1", sig1), ("Beta0_ph1_pat1", beta0)] +
                   atom_rows(PBSO4))
    print("tof_pbso4: max %d counts" % y.max())


def two_phases():
    lam, zero, wdt, b0 = 1.5, 0.03, 8.0, 120.0
    U, V, W, eta = 0.10, -0.25, 0.25, 0.30
    s1, s2 = 0.8, 1.2
    x = 10.0 + 0.05 * np.arange(2801)
    yc = b0 + cw_pattern([(PBSO4, s1, U, V, W, eta, None), (NACL, s2, U, V, W, eta, None)], lam, zero, x, wdt)
    y = counts(yc, 1202)
    write_free(os.path.join(OUT, "two_phases", "mix.dat"), 10.0, 0.05, y,
               "PbSO4 + NaCl, neutrons 1.5 A: tools/gen_whole_job_fixtures.py")
    w = []
    for ph, s in ((PBSO4, s1), (NACL, s2)):
        w.append(s * ph["z"] * mass(ph["formula"]) * structure(ph).unit_cell().volume())
    # Not the background: with the counts as their own variances (the free format's rule) a
    # least-squares background comes out about one count low.
    write_expected("two_phases", ["PbSO4 and NaCl (mix.pcr on mix.dat): the generating values and the weight",
                                  "fractions (%) of the generating scales."],
                   [("Zero_pat1", zero), ("Scale_ph1_pat1", s1), ("Scale_ph2_pat1", s2)] + cell_rows(PBSO4["cell"]) +
                   [("Cell_A_ph2_pat1", NACL["cell"][0]), ("U-Cagl_ph1_pat1", U), ("V-Cagl_ph1_pat1", V),
                    ("W-Cagl_ph1_pat1", W), ("EtaPV_ph1_pat1", eta)] + atom_rows(PBSO4) +
                   [("Fract_ph1", 100 * w[0] / sum(w)), ("Fract_ph2", 100 * w[1] / sum(w))])
    print("two_phases: max %d counts, fractions %.3f %.3f" % (y.max(), 100 * w[0] / sum(w), 100 * w[1] / sum(w)))


def sequential():
    lam, zero, wdt, b0 = 1.5, 0.0, 8.0, 100.0
    U, V, W, eta = 0.10, -0.25, 0.25, 0.30
    rows = []
    for n, (grow, scale) in enumerate(((1.0, 1.0), (1.001, 0.9)), 1):
        cell = tuple(v * grow for v in PBSO4["cell"][:3]) + (90, 90, 90)
        x = 10.0 + 0.05 * np.arange(2801)
        yc = b0 + cw_pattern([(PBSO4, scale, U, V, W, eta, cell)], lam, zero, x, wdt)
        y = counts(yc, 1203 + n)
        name = "seq%d" % n
        write_free(os.path.join(OUT, "sequential", name + ".dat"), 10.0, 0.05, y,
                   "PbSO4 %d of 2, neutrons 1.5 A: tools/gen_whole_job_fixtures.py" % n)
        rows += [(k + "@" + name, v) for k, v in [("Scale_ph1_pat1", scale)] + cell_rows(cell) + atom_rows(PBSO4)]
    write_expected("sequential", ["Two PbSO4 patterns refined in sequence (seq.pcr on seq1.dat, then on seq2.dat",
                                  "from the first one's result; the second cell 0.1 % larger): the generating",
                                  "values of each, named as in the job's .seq file after '@'."], rows)


def sxtal():
    scale = 2.5
    xs = structure(PBSO4)
    ms = miller.build_set(xs, anomalous_flag=False, d_min=0.5 / 0.7)
    f2 = flex.norm(ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()) / 100.0
    rng = np.random.default_rng(1205)
    with open(os.path.join(OUT, "sxtal", "sx1.int"), "w") as f:
        f.write("PbSO4 single crystal, neutrons 1.0 A: tools/gen_whole_job_fixtures.py (cctbx F^2, noise)\n")
        f.write("(3i4,2f12.4,i4)\n")
        f.write("  1.0000   0   0   0.0000   0.0000   0   0   0\n")
        n = 0
        for h, v in zip(ms.indices(), f2):
            if v < 1e-6:
                continue  # a reflection the group extinguishes
            obs = scale * v
            sigma = math.sqrt((0.03 * obs) ** 2 + 0.05 ** 2)
            f.write("%4d%4d%4d%12.4f%12.4f%4d\n" % (h + (obs + rng.normal(0, sigma), sigma, 1)))
            n += 1
    # The names of a run mode other than 0 lose their "_ph1" (and the pattern with it).
    rows = [(name.replace("_ph1", ""), v) for name, v in atom_rows(PBSO4)]
    rows += [("Biso_%s" % label, b) for label, el, site, b in PBSO4["atoms"]] + [("Scale1", scale)]
    write_expected("sxtal", ["PbSO4 from integrated neutron intensities (sx.pcr on sx1.int: F^2 of cctbx",
                             "times 2.5, with a normal error of 3 % and 0.05): the generating values."], rows)
    print("sxtal: %d reflections" % n)


def ed_pattern(x, b0, zero, ste1, U, V, W, eta, scale, wdt):
    """The energy-dispersive profile of PbSO4 at x (keV) over the background b0. kv2k takes f' and
    f'' of every reflection at the anode line its Lambda1 stands for: with Lambda1 0.5 A, silver
    K-alpha1 (0.55942 A; Sasaki's table, as in cctbx)."""
    yc = np.full_like(x, b0)
    for h, F2, m, d in reflections(PBSO4, ste1 / 82.0, ste1 / 18.0, xray_lambda=0.55942):
        E0 = ste1 / d
        H = math.sqrt(W + V * E0 + U * E0 * E0)
        yc += scale * F2 * m * d * d * pseudo_voigt(x - (zero + E0), H, eta, wdt)
    return yc


def energy_dispersive():
    zero, ste1, b0 = 0.05, 71.0, 50.0
    U, V, W, eta = 4.0e-5, 0.0, 0.02, 0.3
    scale, wdt = 4.0e-4, 8.0
    x = 20.0 + 0.02 * np.arange(3001)
    yc = ed_pattern(x, b0, zero, ste1, U, V, W, eta, scale, wdt)
    y = counts(yc, 1206)
    write_free(os.path.join(OUT, "energy", "ed.dat"), 20.0, 0.02, y,
               "PbSO4 energy-dispersive X-rays: tools/gen_whole_job_fixtures.py")
    write_expected("energy", ["PbSO4 by energy-dispersive X-rays (ed.pcr on ed.dat, energies in keV): the",
                              "generating values. Eta, U and W of an energy-dispersive pattern have no symbolic",
                              "name: they are parameters 15, 16 and 17 of the control file's codes."],
                   [("Zero_pat1", zero), ("Scale_ph1_pat1", scale), ("Par15", eta), ("Par16", U), ("Par17", W)] +
                   cell_rows(PBSO4["cell"]) + atom_rows(PBSO4))
    print("energy: max %d counts" % y.max())


# A tetragonal antiferromagnet: Mn on 1a of P 4/m m m with O on 1b, the Mn moments along a,
# reversed from one cell to the next along c (k = (0, 0, 1/2)).
MNO = dict(group="P 4/m m m", cell=(3.1, 3.1, 4.2, 90, 90, 90), z=1, formula={"Mn": 1, "O": 1},
           atoms=[("Mn", "Mn", (0.0, 0.0, 0.0), 0.40), ("O", "O", (0.5, 0.5, 0.5), 0.60)])
# p = r_e gamma / 2 in 1e-12 cm per Bohr magneton (scipy's CODATA values).
P_MAG = 0.5 * constants.physical_constants["classical electron radius"][0] * 100 * 1e12 * \
    -constants.physical_constants["neutron mag. mom. to nuclear magneton ratio"][0]


def magnetic_satellites(cell, k, moment, b, dmin):
    """(v, |M_perp|^2, multiplicity, d) of the satellites v = G + k of a moment (along a, in Bohr
    magnetons) on the origin of a primitive orthogonal cell: |M_perp|^2 = (p f m T)^2 (1 - e_a^2)
    with the <j0> form factor of Mn2+ (periodictable) and T = exp(-B s^2); v and -v are one
    powder line of multiplicity 2."""
    a, bb, c = cell[:3]
    j0 = periodictable.elements[25].magnetic_ff[2].j0
    out, seen = [], set()
    top = [int(math.ceil(x / dmin)) + 1 for x in (a, bb, c)]
    for h in range(-top[0], top[0] + 1):
        for kk in range(-top[1], top[1] + 1):
            for l in range(-top[2], top[2] + 1):
                v = (h + k[0], kk + k[1], l + k[2])
                key = min(v, tuple(-x for x in v))
                q = np.array([v[0] / a, v[1] / bb, v[2] / c])
                d = 1 / np.linalg.norm(q)
                if key in seen or d < dmin:
                    continue
                seen.add(key)
                s2 = 1 / (4 * d * d)
                f = j0[0] * math.exp(-j0[1] * s2) + j0[2] * math.exp(-j0[3] * s2) + \
                    j0[4] * math.exp(-j0[5] * s2) + j0[6]
                m2 = (P_MAG * f * moment * math.exp(-b * s2)) ** 2 * (1 - (q[0] * d) ** 2)
                out.append((v, m2, 2, d))
    return out


def magnetic():
    lam, zero, wdt, b0 = 2.4, 0.0, 8.0, 100.0
    U, V, W, eta = 0.20, -0.30, 0.30, 0.30
    scale, moment, k = 40.0, 3.8, (0.0, 0.0, 0.5)
    x = 5.0 + 0.05 * np.arange(2301)
    dmin = lam / (2 * math.sin(math.radians(62.0)))
    yc = np.full_like(x, b0)
    lines = [(F2, m, d) for h, F2, m, d in reflections(MNO, dmin, 100.0)]
    lines += [(M2, m, d) for v, M2, m, d in magnetic_satellites(MNO["cell"], k, moment, MNO["atoms"][0][3], dmin)]
    for F2, m, d in lines:
        th = math.asin(lam / (2 * d))
        L = 1 / (2 * math.sin(th) ** 2 * math.cos(th))
        H = math.sqrt(U * math.tan(th) ** 2 + V * math.tan(th) + W)
        yc += scale * F2 * m * L * pseudo_voigt(x - (2 * math.degrees(th) + zero), H, eta, wdt)
    y = counts(yc, 1207)
    write_free(os.path.join(OUT, "magnetic", "mag.dat"), 5.0, 0.05, y,
               "Tetragonal antiferromagnet, k = (0 0 1/2), neutrons 2.4 A: tools/gen_whole_job_fixtures.py")
    write_expected("magnetic", ["The antiferromagnet (mag.pcr on mag.dat): nuclear and magnetic phase with one",
                                "scale and one cell; the generating values."],
                   [("Scale_ph1_pat1", scale), ("Rx_Mn_ph2", moment), ("Cell_A_ph1_pat1", MNO["cell"][0]),
                    ("Cell_C_ph1_pat1", MNO["cell"][2]), ("Zero_pat1", zero)])
    print("magnetic: max %d counts, p = %.6f" % (y.max(), P_MAG))


def pawley_esds(x, y, sigma, lam, start, wdt):
    """Standard deviations of zero, cell, widths and background from a Pawley fit of the pattern
    (scipy's least_squares; every reflection's intensity solved linearly at each step, so the
    covariance includes the correlations with the intensities that the cycles of a
    profile-matching job leave out). start: zero, a, b, c, U, V, W, eta, B0."""
    xs = crystal.symmetry(unit_cell=PBSO4["cell"], space_group_symbol=PBSO4["group"])
    ms = miller.build_set(xs, anomalous_flag=False, d_min=lam / (2 * math.sin(math.radians(x[-1] / 2 + 1))))
    ms = ms.select(~ms.sys_absent_flags().data())
    hkl = np.array(list(ms.indices()), float)
    mult = np.array(list(ms.multiplicities().data()), float)

    def design(q):
        zero, a, b, c, U, V, W, eta, b0 = q
        d = 1 / np.sqrt((hkl[:, 0] / a) ** 2 + (hkl[:, 1] / b) ** 2 + (hkl[:, 2] / c) ** 2)
        cols = []
        for dk, m in zip(d, mult):
            s = lam / (2 * dk)
            if s >= 1:
                continue
            th = math.asin(s)
            H = math.sqrt(U * math.tan(th) ** 2 + V * math.tan(th) + W)
            cols.append(m / (2 * s * s * math.cos(th)) * pseudo_voigt(x - (2 * math.degrees(th) + zero), H, eta, wdt))
        return np.array(cols).T, b0

    def residual(q):
        A, b0 = design(q)
        Aw = A / sigma[:, None]
        I = np.linalg.lstsq(Aw, (y - b0) / sigma, rcond=None)[0]
        return (y - b0 - A @ I) / sigma

    fit = optimize.least_squares(residual, start, x_scale=np.maximum(np.abs(start), 1e-3) * 1e-3)
    J = fit.jac
    chi2 = np.sum(fit.fun ** 2) / (len(y) - len(start) - len(hkl))
    return np.sqrt(np.diag(np.linalg.inv(J.T @ J)) * max(chi2, 1.0))


def profile_matching():
    # Sharp peaks over a short range: free intensities of overlapping peaks converge slowly.
    lam, zero, wdt, b0 = 1.5, 0.04, 8.0, 100.0
    U, V, W, eta = 0.05, -0.10, 0.10, 0.30
    x = 10.0 + 0.05 * np.arange(1801)
    yc = b0 + cw_pattern([(PBSO4, 1.0, U, V, W, eta, None)], lam, zero, x, wdt)
    y = counts(yc, 1208)
    write_xy_sigma(os.path.join(OUT, "profile_matching", "pm.dat"), x, y, yc,
                   "PbSO4 for profile matching, neutrons 1.5 A: tools/gen_whole_job_fixtures.py")
    true = [zero, *PBSO4["cell"][:3], U, V, W, eta, b0]
    esd = pawley_esds(x, y, np.sqrt(yc), lam, np.array(true), wdt)
    names = ["Zero_pat1", "Cell_A_ph1_pat1", "Cell_B_ph1_pat1", "Cell_C_ph1_pat1", "U-Cagl_ph1_pat1",
             "V-Cagl_ph1_pat1", "W-Cagl_ph1_pat1", "EtaPV_ph1_pat1", "Bck_0_pat1"]
    with open(os.path.join(OUT, "profile_matching", "expected.tsv"), "w") as f:
        f.write("# PbSO4 by profile matching with constant scale (pm.pcr on pm.dat, no structure in the job): the\n"
                "# generating cell, zero, widths and background. The esd is that of a Pawley fit of the same data\n"
                "# (scipy, the intensities solved with the other parameters): the cycles' own esds leave out\n"
                "# the correlations with the extracted intensities.\n"
                "# Written by tools/gen_whole_job_fixtures.py.\n# name\tvalue\tesd\n")
        for n, v, e in zip(names, true, esd):
            f.write("%s\t%.6g\t%.2g\n" % (n, v, e))


def main():
    profile_matching()
    magnetic()
    energy_dispersive()
    tof_pbso4()
    two_phases()
    sequential()
    sxtal()


if __name__ == "__main__":
    main()
