#!/usr/bin/python3
"""Reference values of the structure-factor module's tests (refinement/tests/data/):

  sfac_form_factors.tsv   X-ray form factors f0(s) of every row of the suite's X-ray table
                          that cctbx knows, from cctbx.eltbx.xray_scattering.it1992 (the
                          International Tables 1992 coefficients) and, for the neutral atoms,
                          xraylib's FF_Rayl (Hubbell's tabulation, an independent set); the
                          neutron lengths of every element from periodictable's b_c.
  sfac_nuclear_cases.txt  structures with their reflections and, per reflection, F(h), F(-h)
                          and the phase from cctbx's direct summation
                          (structure_factors(algorithm="direct")) or, for electrons, gemmi's
                          StructureFactorCalculatorX with the Mott-Bethe conversion.
  sfac_p1_atoms.txt       the 100-atom P1 structure of the kernel benchmark.

and the reference of the powder pattern calculator's structure-factor module
(pattern_calculator/tests/data/):

  calc_sfac_cases.txt     structures with, per reflection, F(h) and F(-h) from cctbx's direct
                          summation with cctbx's own tables: "it1992" for X-rays (the rows the
                          suite's X-ray table was made from, checked to agree), "neutron" for
                          neutrons (F in 1e-12 cm, as the module's lengths), and for X-rays at a wavelength the suite's f' and f'' at
                          the nearest anode line. cctbx's occupancy is the module's times
                          M/m, the general over the site multiplicity.

cctbx and gemmi get the suite's own coefficient rows and scattering lengths (read from
murvlib/tables/murv_scattering_tables_*.cpp), so the tests judge the kernel, not the tables.

Run: /usr/bin/python3 tools/gen_sfac_fixtures.py
(python3-cctbx, python3-gemmi, python3-xraylib, python3-periodictable, numpy)
"""
import math
import os
import re

import numpy
import gemmi
import periodictable
import xraylib
from cctbx import crystal, miller, sgtbx, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

from cctbx_helpers import cctbx_version

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "murvlib", "tables")
OUT = os.path.join(ROOT, "refinement", "tests", "data")


# ---- the suite's tables --------------------------------------------------------------------

def xray_rows():
    """symbol (4 chars) -> (Z, a[4], b[4], c) as the suite stores them."""
    text = open(os.path.join(TABLES, "murv_scattering_tables_xray.cpp")).read()
    rows = {}
    order = []
    f = r"(-?[0-9.eE+-]+)f"
    pat = re.compile(r'\{"(.{4})", (\d+), \{%s, %s, %s, %s\}, \{%s, %s, %s, %s\}, %s\}' % ((f,) * 9))
    for m in pat.finditer(text):
        sym = m.group(1)
        v = [float(x) for x in m.groups()[2:]]
        rows[sym] = (int(m.group(2)), v[0:4], v[4:8], v[8])
        order.append(sym)
    assert len(order) == 214, len(order)
    return rows, order


def element_lengths():
    """symbol (2 chars, upper) -> coherent length of the suite's element table."""
    text = open(os.path.join(TABLES, "murv_scattering_tables_elements.cpp")).read()
    out = {}
    for line in text.splitlines():
        m = re.match(r'\s*\{"(..)", "[^"]*", (\d+), .*\}, (-?[0-9.eE+-]+)f, (-?[0-9.eE+-]+)f, (-?[0-9.eE+-]+)f\},', line)
        if m:
            out[m.group(1)] = (int(m.group(2)), float(m.group(3)))
    assert len(out) == 108, len(out)
    return out


def anomalous_rows():
    """Z -> (f'[5], f''[5])."""
    text = open(os.path.join(TABLES, "murv_scattering_tables_anomalous.cpp")).read()
    f = r"(-?[0-9.]+)f"
    pat = re.compile(r'\{"(..)", \{%s, %s, %s, %s, %s\}, \{%s, %s, %s, %s, %s\}\}' % ((f,) * 10))
    out = {}
    for z, m in enumerate(pat.finditer(text), start=1):
        v = [float(x) for x in m.groups()[1:]]
        out[z] = (v[0:5], v[5:10])
    return out


XRAY, XRAY_ORDER = xray_rows()
LENGTHS = element_lengths()
ANOM = anomalous_rows()


def cctbx_label(sym):
    """The it1992 label of a suite symbol ("fe+3" -> "Fe3+", "o-1" -> "O1-"), or None."""
    s = sym.strip()
    m = re.match(r"([a-z]+)([+-]\d)?$", s)
    if not m:
        return None
    el = m.group(1).capitalize()
    lab = el if not m.group(2) else el + m.group(2)[1] + m.group(2)[0]
    try:
        xray_scattering.it1992(lab, True)
    except Exception:
        return None
    return lab


# ---- form factors --------------------------------------------------------------------------

def same_coefficients(sym, g):
    z, a, b, c = XRAY[sym]
    ours = list(a) + list(b) + [c]
    theirs = list(g.array_of_a()) + list(g.array_of_b()) + [g.c()]
    return max(abs(x - y) for x, y in zip(ours, theirs)) <= 1e-4


def write_form_factors():
    s_values = [0.0, 0.1, 0.25, 0.4, 0.6, 0.8, 1.0, 1.5]
    rows, skipped = [], []
    for sym in XRAY_ORDER:
        lab = cctbx_label(sym)
        if lab is None:
            skipped.append(sym.strip())
            continue
        g = xray_scattering.it1992(lab, True).fetch()
        if not same_coefficients(sym, g):
            skipped.append(sym.strip())
            continue
        rows.append((sym, g))
    lines = ["# X-ray form factors and neutron lengths, written by tools/gen_sfac_fixtures.py %s" % cctbx_version(),
             "# xray SYMBOL S F0_CCTBX F0_XRAYLIB (nan: an ion, or hydrogen, whose bonded-atom factor xraylib lacks)",
             "# neutron SYMBOL B_PERIODICTABLE",
             "# rows left out (cctbx has no such label or other coefficients): %s" % " ".join(skipped)]
    for sym, g in rows:
        z = XRAY[sym][0]
        neutral = re.match(r"[a-z]+$", sym.strip()) is not None and z > 1
        for s in s_values:
            fx = xraylib.FF_Rayl(z, s) if neutral else float("nan")
            lines.append("xray %s %.2f %.6f %.6f" % (sym.replace(" ", "_"), s, g.at_stol(s), fx))
    for sym2, (z, b) in LENGTHS.items():
        if z < 1 or z > 92:
            continue
        el = periodictable.elements[z]
        if el.symbol.upper() != sym2.strip():
            continue  # the rows of deuterium and the special species
        bc = el.neutron.b_c
        if bc is None:
            continue
        lines.append("neutron %s %.5f" % (sym2.replace(" ", "_"), bc / 10.0))
    open(os.path.join(OUT, "sfac_form_factors.tsv"), "w").write("\n".join(lines) + "\n")


# ---- structure factors ---------------------------------------------------------------------

class Case:
    """A structure for the kernel: group, cell, radiation, atoms (label, suite type, x, y, z,
    B, occupancy, betas or None) and the reflections to list."""

    def __init__(self, name, hm, cell, radiation, atoms, d_min, anom_col=0, limit=None):
        self.name, self.hm, self.cell, self.radiation = name, hm, cell, radiation
        self.atoms, self.d_min, self.anom_col, self.limit = atoms, d_min, anom_col, limit


def scatterer_data(case, typ):
    """(a[4], b[4], c, f', f'', Z) of a suite type for the case's radiation."""
    if case.radiation == "neutron":
        z, b = LENGTHS[typ.upper().ljust(2)[:2]]
        return [0.0] * 4, [0.0] * 4, 0.0, b, 0.0, z
    z, a, bb, c = XRAY[typ.lower().ljust(4)]
    fp, fpp = (0.0, 0.0)
    if case.radiation == "xray" and case.anom_col:
        fp, fpp = ANOM[z][0][case.anom_col - 1], ANOM[z][1][case.anom_col - 1]
    return a, bb, c, fp, fpp, z


def scatterer(label, site, biso, occ, scattering_type, betas, fp=0.0, fdp=0.0):
    """A cctbx scatterer; betas (the suite's b11 ... b23, or None) become u_star = beta / (2 pi^2)."""
    s = xray.scatterer(label=label, site=site, u=biso / (8 * math.pi ** 2), occupancy=occ,
                       scattering_type=scattering_type, fp=fp, fdp=fdp)
    if betas is not None:
        s.u_star = tuple(bv / (2 * math.pi ** 2) for bv in betas)
        s.flags.set_use_u_iso(False)
        s.flags.set_use_u_aniso(True)
    return s


def structure(case):
    cs = crystal.symmetry(unit_cell=case.cell, space_group_symbol=case.hm)
    sc = flex.xray_scatterer()
    custom = {}
    for lab, typ, x, y, z, biso, occ, betas in case.atoms:
        a, b, c, fp, fpp, zz = scatterer_data(case, typ)
        st = typ.lower()
        if case.radiation == "neutron":
            custom[st] = xray_scattering.gaussian(fp)
            fp = 0.0
        else:
            custom[st] = xray_scattering.gaussian(a, b, c)
        sc.append(scatterer(lab, (x, y, z), biso, occ, st, betas, fp, fpp))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    xs.scattering_type_registry(custom_dict=custom)
    return xs


def reflections(case, xs):
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=True, d_min=case.d_min)
    idx = list(ms.indices())
    idx.sort(key=lambda h: (xs.unit_cell().d_star_sq(h), h))
    if case.limit:
        idx = idx[::max(1, len(idx) // case.limit)][:case.limit]
    return miller.set(xs, flex.miller_index(idx), anomalous_flag=True)


def f_calc(xs, hkls):
    """F of every index and of its opposite by cctbx's direct summation: {h: F}."""
    both = list(hkls) + [tuple(-i for i in h) for h in hkls]
    ms = miller.set(xs, flex.miller_index(both), anomalous_flag=True)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return dict(zip(fc.indices(), fc.data()))


def electron_values(case, hkls):
    """F(h) and F(-h) from gemmi's X-ray calculator with the Z subtracted, times Mott-Bethe."""
    for lab, typ, *_ in case.atoms:
        z, a, b, c = XRAY[typ.lower().ljust(4)]
        gemmi.Element(typ.capitalize()).it92.set_coefs(a + b + [c])
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*case.cell)
    st.spacegroup_hm = case.hm
    for lab, typ, x, y, z, biso, occ, betas in case.atoms:
        site = gemmi.SmallStructure.Site()
        site.label = lab
        site.element = gemmi.Element(typ.capitalize())
        site.fract = gemmi.Fractional(x, y, z)
        site.u_iso = biso / (8 * math.pi ** 2)
        site.occ = occ
        st.add_site(site)
    st.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorX(st.cell)
    calc.addends.subtract_z()
    out = []
    for h in hkls:
        v = []
        for hh in (h, tuple(-i for i in h)):
            f = calc.calculate_sf_from_small_structure(st, list(hh))
            v.append(f * calc.mott_bethe_factor())
        out.append(v)
    return out


def suite_occupancy(xs, i, occ):
    """The suite's Occ: the occupancy times site multiplicity over the general multiplicity."""
    return occ * xs.site_symmetry_table().get(i).multiplicity() / xs.space_group().order_z()


def case_head_lines(case, xs):
    """The case, group, cell, radiation, species and atom lines of a case."""
    lines = ["case %s" % case.name, "group %s" % case.hm,
             "cell %s" % " ".join("%.5f" % v for v in case.cell), "radiation %s" % case.radiation]
    seen = []
    for lab, typ, *_ in case.atoms:
        if typ in seen:
            continue
        seen.append(typ)
        a, b, c, fp, fpp, z = scatterer_data(case, typ)
        co = []
        for k in range(4):
            co += [a[k], b[k]]
        lines.append("species %s %s %.6f %.6f %.6f %d" % (typ, " ".join("%.6g" % v for v in co), c, fp, fpp, z))
    for i, (lab, typ, x, y, z, biso, occ, betas) in enumerate(case.atoms):
        bt = betas if betas is not None else [0.0] * 6
        lines.append("atom %s %s %.6f %.6f %.6f %.5f %.6f %s" % (
            lab, typ, x, y, z, biso, suite_occupancy(xs, i, occ), " ".join("%.7f" % v for v in bt)))
    return lines


def write_cases(cases):
    lines = ["# Structure factors by direct summation, written by tools/gen_sfac_fixtures.py %s" % cctbx_version(),
             "# case NAME / group HM / cell a b c alpha beta gamma / radiation neutron|xray|electron",
             "# species TYPE a1 b1 a2 b2 a3 b3 a4 b4 c f' f'' Z   (neutron: f' is the length)",
             "# atom LABEL TYPE x y z B Occ b11 b22 b33 b12 b13 b23   (Occ with the site multiplicity)",
             "# refl h k l stl2 ReF(h) ImF(h) ReF(-h) ImF(-h)   (whole cell)", ""]
    for case in cases:
        xs = structure(case)
        lines += case_head_lines(case, xs)
        ms = reflections(case, xs)
        hkls = list(ms.indices())
        if case.radiation == "electron":
            vals = electron_values(case, hkls)
        else:
            d = f_calc(xs, hkls)
            vals = [(d[h], d[tuple(-i for i in h)]) for h in hkls]
        for h, (fp_, fm_) in zip(hkls, vals):
            stl2 = xs.unit_cell().d_star_sq(h) / 4.0
            lines.append("refl %d %d %d %.8f %.6f %.6f %.6f %.6f" % (
                h[0], h[1], h[2], stl2, fp_.real, fp_.imag, fm_.real, fm_.imag))
        lines.append("end")
        lines.append("")
    open(os.path.join(OUT, "sfac_nuclear_cases.txt"), "w").write("\n".join(lines))


def p1_atoms(n=100, seed=20261228, dmin=1.3):
    """n atoms of the benchmark cell at least dmin apart (seeded), cycling four elements."""
    cell = (10.5, 11.3, 12.1, 92.0, 97.0, 104.0)
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol="P 1")
    uc = cs.unit_cell()
    rng = numpy.random.default_rng(seed)
    sites = []
    while len(sites) < n:
        s = tuple(float(v) for v in rng.random(3))
        if all(uc.distance(s, t) >= dmin for t in sites):
            sites.append(s)
    types = ["O", "SI", "FE", "PB"]
    atoms = [("A%d" % (i + 1), types[i % 4], s[0], s[1], s[2], 8 * math.pi ** 2 * 0.02, 1.0, None)
             for i, s in enumerate(sites)]
    return cell, atoms


def write_p1(cell, atoms):
    lines = ["# The 100-atom P1 structure of the kernel benchmark (seeded), written by tools/gen_sfac_fixtures.py",
             "# cell, then LABEL TYPE x y z B; neutrons, lambda 1.909 A to 2theta 155.95 deg",
             "cell %s" % " ".join("%.4f" % v for v in cell)]
    for lab, typ, x, y, z, b, occ, _ in atoms:
        lines.append("%s %s %.6f %.6f %.6f %.5f" % (lab, typ, x, y, z, b))
    open(os.path.join(OUT, "sfac_p1_atoms.txt"), "w").write("\n".join(lines) + "\n")


# ---- the calculator's structure-factor module ----------------------------------------------

CALC_OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data", "calc_sfac_cases.txt")
ANODES = (2.28988, 1.93631, 1.54059, 0.70932, 0.55942)


def anode_column(lam):
    """The anode line (1-5) nearest lam, the earlier one on a tie."""
    best, col = 1000.0, 0
    for k, w in enumerate(ANODES, start=1):
        if abs(lam - w) < best:
            best, col = abs(lam - w), k
    return col


def calc_structure(case):
    """cctbx's structure of a calculator case: atoms (label, element, x, y, z, B, Occ of the
    module, betas or None); the occupancy given to cctbx is Occ times M/m."""
    cs = crystal.symmetry(unit_cell=case["cell"], space_group_symbol=case["group"])
    sc = flex.xray_scatterer()
    for lab, el, x, y, z, biso, occ, betas in case["atoms"]:
        sc.append(scatterer(lab, (x, y, z), biso, 1.0, el.capitalize(), betas))
    xs = xray.structure(crystal_symmetry=cs, scatterers=sc)
    order = xs.space_group().order_z()
    for i, (lab, el, x, y, z, biso, occ, betas) in enumerate(case["atoms"]):
        site_mult = xs.site_symmetry_table().get(i).multiplicity()
        xs.scatterers()[i].occupancy = occ * order / site_mult
    return xs


def calc_radiation(xs, case, radiation, lam):
    """Sets the scattering factors of radiation ("xray" or "neutron") on xs; for X-rays at a
    wavelength the suite's f' and f'' at the nearest anode line."""
    if radiation == "neutron":
        xs.scattering_type_registry(table="neutron", types_without_a_scattering_contribution=[])
        for sc in xs.scatterers():
            sc.fp, sc.fdp = 0.0, 0.0
        return
    for lab, el, *_ in case["atoms"]:
        sym = el.lower().ljust(4)
        g = xray_scattering.it1992(el.capitalize(), True).fetch()
        assert same_coefficients(sym, g), "the suite's row %s is not it1992's" % sym
    xs.scattering_type_registry(table="it1992")
    col = anode_column(lam) if lam else 0
    for i, (lab, el, *_) in enumerate(case["atoms"]):
        fp, fpp = (0.0, 0.0)
        if col:
            z = XRAY[el.lower().ljust(4)][0]
            fp, fpp = ANOM[z][0][col - 1], ANOM[z][1][col - 1]
        xs.scatterers()[i].fp = fp
        xs.scatterers()[i].fdp = fpp


def write_calculator_cases():
    cases = [
        dict(name="nacl", group="F m -3 m", cell=(5.6402, 5.6402, 5.6402, 90, 90, 90), d_min=0.9,
             runs=[("xray", 0.0), ("neutron", 0.0)],
             atoms=[("Na", "Na", 0.0, 0.0, 0.0, 1.10, 1.0 / 48, None),
                    ("Cl", "Cl", 0.5, 0.5, 0.5, 0.95, 1.0 / 48, None)]),
        dict(name="srtio3_template", group="P m -3 m", cell=(3.9, 3.9, 3.9, 90, 90, 90), d_min=0.8,
             runs=[("xray", 0.0), ("neutron", 0.0)],
             atoms=[("Sr", "Sr", 0.5, 0.5, 0.5, 0.44, 1.0, None),
                    ("Ti", "Ti", 0.0, 0.0, 0.0, 0.34, 1.0, None),
                    ("O", "O", 0.5, 0.0, 0.0, 0.53, 3.0, None)]),
        dict(name="bafe2as2", group="I 4/m m m", cell=(3.9625, 3.9625, 13.0168, 90, 90, 90), d_min=1.0,
             runs=[("xray", 1.54), ("neutron", 0.0)],
             atoms=[("Ba", "Ba", 0.0, 0.0, 0.0, 0.61, 1.0 / 16, None),
                    ("Fe", "Fe", 0.0, 0.5, 0.25, 0.42, 4.0 / 32, None),
                    ("As", "As", 0.0, 0.0, 0.3545, 0.51, 4.0 / 32, None),
                    ("X1", "O", 0.1312, 0.2447, 0.0811, 0.9, 1.0, None)]),
        dict(name="p212121", group="P 21 21 21", cell=(5.61, 7.13, 8.32, 90, 90, 90), d_min=1.2,
             runs=[("xray", 1.54), ("xray", 0.0), ("neutron", 0.0)],
             atoms=[("Fe1", "Fe", 0.1123, 0.2031, 0.3377, 0.62, 1.0, None),
                    ("S1", "S", 0.3611, 0.4452, 0.0913, 0.85, 1.0, None),
                    ("O1", "O", 0.6201, 0.0732, 0.2214, 1.10, 0.9, None),
                    ("O2", "O", 0.8312, 0.3321, 0.4561, 1.25, 1.0, None)]),
        dict(name="p21c_aniso", group="P 1 21/c 1", cell=(7.12, 5.43, 9.81, 90, 104.3, 90), d_min=1.1,
             runs=[("xray", 0.0), ("neutron", 0.0)],
             atoms=[("Cu1", "Cu", 0.2412, 0.1177, 0.3624, 0.0, 1.0, [0.0052, 0.0081, 0.0030, 0.0004, 0.0011, -0.0007]),
                    ("O1", "O", 0.4120, 0.3320, 0.1841, 0.72, 1.0, None),
                    ("C1", "C", 0.0812, 0.6091, 0.0633, 0.95, 1.0, None),
                    ("Cu2", "Cu", 0.0, 0.0, 0.0, 0.55, 0.5, None)]),
    ]
    lines = ["# Structure factors of the calculator's cases from cctbx's direct summation, written by",
             "# tools/gen_sfac_fixtures.py %s" % cctbx_version(),
             "# case NAME / group HM / cell a b c alpha beta gamma",
             "# atom LABEL ELEMENT x y z B Occ b11 b22 b33 b12 b13 b23   (Occ: the module's; betas 0 when isotropic)",
             "# run xray|neutron LAMBDA   (0: no wavelength)",
             "# refl h k l stl2 ReF(h) ImF(h) ReF(-h) ImF(-h)", ""]
    for case in cases:
        xs = calc_structure(case)
        lines += ["case %s" % case["name"], "group %s" % case["group"],
                  "cell %s" % " ".join("%.5f" % v for v in case["cell"])]
        for lab, el, x, y, z, biso, occ, betas in case["atoms"]:
            bt = betas if betas is not None else [0.0] * 6
            lines.append("atom %s %s %.6f %.6f %.6f %.5f %.9f %s" % (
                lab, el, x, y, z, biso, occ, " ".join("%.7f" % v for v in bt)))
        ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=case["d_min"])
        idx = sorted(ms.indices(), key=lambda h: (xs.unit_cell().d_star_sq(h), h))
        idx = idx[::max(1, len(idx) // 40)][:40]
        for radiation, lam in case["runs"]:
            calc_radiation(xs, case, radiation, lam)
            lines.append("run %s %.5f" % (radiation, lam))
            both = list(idx) + [tuple(-i for i in h) for h in idx]
            fc = miller.set(xs, flex.miller_index(both), anomalous_flag=True).structure_factors_from_scatterers(
                xs, algorithm="direct").f_calc()
            # cctbx's neutron lengths are in fm, the module's in 1e-12 cm.
            unit = 0.1 if radiation == "neutron" else 1.0
            f = dict(zip(fc.indices(), [unit * v for v in fc.data()]))
            for h in idx:
                fp_, fm_ = f[h], f[tuple(-i for i in h)]
                lines.append("refl %d %d %d %.8f %.6f %.6f %.6f %.6f" % (
                    h[0], h[1], h[2], xs.unit_cell().d_star_sq(h) / 4.0, fp_.real, fp_.imag, fm_.real, fm_.imag))
        lines += ["end", ""]
    open(CALC_OUT, "w").write("\n".join(lines))


def main():
    write_calculator_cases()
    write_form_factors()
    pbso4 = Case("pbso4_neutron", "P n m a", (8.4797, 5.3984, 6.9588, 90, 90, 90), "neutron", [
        ("Pb", "PB", 0.1879, 0.25, 0.1672, 1.48, 1.0, None),
        ("S", "S", 0.0654, 0.25, 0.6845, 0.42, 1.0, None),
        ("O1", "O", 0.9083, 0.25, 0.5953, 2.07, 1.0, None),
        ("O2", "O", 0.1935, 0.25, 0.5433, 1.36, 1.0, None),
        ("O3", "O", 0.0812, 0.0271, 0.8089, 1.32, 1.0, None)], d_min=1.2)
    acentric = Case("p212121_xray_anomalous", "P 21 21 21", (5.61, 7.13, 8.32, 90, 90, 90), "xray", [
        ("Fe1", "fe+3", 0.1123, 0.2031, 0.3377, 0.62, 1.0, None),
        ("S1", "s", 0.3611, 0.4452, 0.0913, 0.85, 1.0, None),
        ("O1", "o", 0.6201, 0.0732, 0.2214, 1.10, 0.9, None),
        ("O2", "o", 0.8312, 0.3321, 0.4561, 1.25, 1.0, None)], d_min=1.3, anom_col=3)
    c2c = Case("c2c_xray_aniso", "C 1 2/c 1", (9.75, 8.92, 5.26, 90, 105.6, 90), "xray", [
        ("Ca1", "ca", 0.0, 0.3012, 0.25, 0.0, 1.0, [0.0021, 0.0030, 0.0082, 0.0, 0.0009, 0.0]),
        ("Si1", "si", 0.2861, 0.0931, 0.2294, 0.0, 1.0, [0.0018, 0.0024, 0.0071, -0.0002, 0.0007, 0.0003]),
        ("O1", "o", 0.1156, 0.0871, 0.1422, 0.0, 1.0, [0.0031, 0.0039, 0.0112, 0.0004, 0.0016, -0.0006]),
        ("O2", "o", 0.3614, 0.2502, 0.3187, 0.0, 1.0, [0.0035, 0.0028, 0.0120, -0.0007, 0.0011, 0.0009])],
        d_min=1.2, anom_col=3)
    electron = Case("p212121_electron", "P 21 21 21", (5.02, 6.71, 7.43, 90, 90, 90), "electron", [
        ("C1", "c", 0.1021, 0.2234, 0.3117, 1.2, 1.0, None),
        ("N1", "n", 0.3332, 0.0915, 0.4419, 1.5, 1.0, None),
        ("O1", "o", 0.7183, 0.4102, 0.1821, 1.9, 1.0, None)], d_min=1.0, limit=80)
    cell, atoms = p1_atoms()
    write_p1(cell, atoms)
    p1 = Case("p1_neutron_100", "P 1", cell, "neutron", atoms, d_min=0.97592, limit=120)
    write_cases([pbso4, acentric, c2c, electron, p1])


if __name__ == "__main__":
    main()
