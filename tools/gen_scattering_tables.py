#!/usr/bin/python3
"""Writes the built-in scattering tables of murv_scattering_tables (murvlib/tables/):

  murv_scattering_tables_elements.cpp   108 rows of Element_Info
  murv_scattering_tables_anomalous.cpp  98 rows of Anomalous_Coeff
  murv_scattering_tables_magnetic.cpp   117, 96, 96 and 38 rows of Magnetic_Form_Coeff
  murv_scattering_tables_xray.cpp       214 rows of Xray_Form_Coeff

and murvlib/tests/data/scattering_source_rows.tsv, the source's own values for every row
taken from a source, against which the tests check the tables.

Rows whose values are fixed are read from murvlib/tests/data/scattering_printed_rows.tsv
and written exactly as given there (element rows 1, 5-8, 25, 26, 64, 70, 104-108;
anomalous rows 1-3, 26, 29, 42, 92, 97, 98; magnetic <j0> rows 1, 15, 20, 26 and 96-117,
<j2> rows 26, 36, 37, 96, <j4> rows 26, 96, <j6> rows 9, 19; X-ray rows 1, 10, 13, 24, 54,
89, 211-214). The other rows come from these sources (Debian packages python3-cctbx,
python3-periodictable, python3-xraylib):

Element table, rows 2-103 (the element of atomic number = row):
  - name: periodictable's element name, first letter capitalised (it spells Aluminum,
    Sulfur, Cesium);
  - atomic weight: periodictable's standard atomic weight (mass of the longest-lived
    isotope for the elements without a stable one);
  - covalent radius: cctbx.eltbx.covalent_radii (Cordero et al. 2008); 0 in the rows
    YB, AT, RN, FR, RA, AC, PA, NP, PU, AM, CM, BK, CF and ES onwards;
  - van der Waals radius: cctbx.eltbx.van_der_waals_radii; 0 from ES onwards;
  - atomic volume (cm^3/mol): periodictable's atomic weight over its density, to one decimal
    (for RA the density of xraylib's ElementDensity, periodictable having none); 0 in the rows
    TC, PM, AT, RN, FR, AC, PU, CM, BK, CF and ES onwards;
  - oxidation states and ionic radii: the charged species of cctbx.eltbx.icsd_radii for the
    element in the table's order (cations by increasing charge, then anions), the first five;
    none from ES onwards;
  - neutron values: bound coherent scattering length (real part, fm / 10 = 1e-12 cm) and
    absorption cross-section from cctbx.eltbx.neutron (Sears, Neutron News 3 (1992) 26),
    the incoherent cross-section from periodictable's neutron table (the same compilation);
    RA, PA, NP, PU, AM and CM, which cctbx lacks, take all three from periodictable; all three
    are 0 in PO, AT, RN, FR, AC, BK, CF and ES onwards.
Anomalous-dispersion table, rows 4-96 except 26, 29, 42 and 92: f' and f'' at the Cr, Fe,
  Cu, Mo and Ag K-alpha1 wavelengths (2.28988, 1.93631, 1.54059, 0.70932, 0.55942 A) from
  cctbx.eltbx.sasaki, to three decimals; the rows that Sasaki's table lacks (84 Po to 91 Pa,
  93 Np to 96 Cm) from xraylib's Fi and Fii at the energy 12.398419843320026 / lambda keV
  (f'' = -Fii, xraylib giving it with the opposite sign).
Magnetic tables: <j0> rows 2-95 and the <j2>, <j4> and <j6> rows not fixed, from
  periodictable's magnetic form-factor coefficients (Brown, International Tables for
  Crystallography C, 4.4.5) of the ion named by the key (element and charge digit).
X-ray table, rows 2-211 except those fixed: cctbx.eltbx.xray_scattering.it1992 (International
  Tables for Crystallography C, Table 6.1.1.4) under the label of the key (cv -> Cval,
  siv -> Sival, fe+3 -> Fe3+); Z is the element's atomic number.

Every cctbx look-up is checked to return the label asked for (cctbx falls back to a shorter
label otherwise). Reals are written as the shortest decimal that gives the same single-precision
value, so the files are byte-identical when the script is run again.

Usage: /usr/bin/python3 tools/gen_scattering_tables.py   (from the project root)
"""
import os

import numpy as np
import periodictable as pt
import xraylib
from cctbx.eltbx import covalent_radii, icsd_radii, neutron, sasaki, van_der_waals_radii, xray_scattering

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLES = os.path.join(ROOT, "murvlib", "tables")
DATA = os.path.join(ROOT, "murvlib", "tests", "data")

SYMBOLS = ("H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE BR "
           "KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO ER "
           "TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK CF ES FM MD "
           "NO LR KU HA BS ZE D").split()
NO_COVALENT = set("YB AT RN FR RA AC PA NP PU AM CM BK CF".split())
NO_VOLUME = set("TC PM AT RN FR AC PU CM BK CF".split())
NO_NEUTRON = set("PO AT RN FR AC BK CF".split())
NEUTRON_FROM_PERIODICTABLE = set("RA PA NP PU AM CM".split())
WAVELENGTHS = (2.28988, 1.93631, 1.54059, 0.70932, 0.55942)
KEV_ANGSTROM = 12.398419843320026

J0_KEYS = ("MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1 MMN2 "
           "MMN3 MMN4 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 MCU0 MCU1 MCU2 "
           "MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 MCE2 MND2 MND3 "
           "MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 MYB3 MU3 MU4 "
           "MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 MO1 JCE2 JCE2 JPR3 "
           "JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1 MMN5").split()
J2_KEYS = [k[1:] for k in J0_KEYS[:95]] + ["MN5"]
J6_KEYS = J2_KEYS[57:95]

XRAY_KEYS = ("h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl "
             "cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe "
             "fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb "
             "rb+1 sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 "
             "pd+4 ag ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 "
             "ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 "
             "er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 "
             "au au+1 au+3 hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th "
             "th+4 pa u u+3 u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d").split()

assert len(SYMBOLS) == 108 and len(J0_KEYS) == 117 and len(J2_KEYS) == 96 and len(J6_KEYS) == 38
assert len(XRAY_KEYS) == 214 and len(set(XRAY_KEYS)) == 214


# ---- number texts -----------------------------------------------------------------------------

def real(x):
    """A C++ float literal: a text (a printed value) as it stands, a number as the shortest
    decimal that gives the same single-precision value."""
    if isinstance(x, str):
        t = x
        float(t)
    else:
        t = np.format_float_positional(np.float32(x), unique=True, trim="0")
    if "." not in t and "e" not in t:
        t += ".0"
    return t + "f"


def read_printed():
    rows = {}
    with open(os.path.join(DATA, "scattering_printed_rows.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            r = line.rstrip("\n").split("\t")
            rows[(r[0], int(r[1]))] = r[2:]
    return rows


PRINTED = read_printed()
SOURCE_ROWS = []  # (table, row, values...) as the source gives them, for the tests


def source(table, row, *values):
    SOURCE_ROWS.append([table, str(row)] + [repr(float(v)) if not isinstance(v, str) else v for v in values])


def exact(lookup, label):
    t = lookup(label)
    assert t.label() == label, (label, t.label())
    return t


# ---- element table ----------------------------------------------------------------------------

def ions_of(symbol):
    out = []
    for e in icsd_radii.table_iterator():
        lab = e.label()
        el = lab.rstrip("0123456789+-")
        if el == symbol and lab != symbol:
            q = int(lab[len(el):-1])
            out.append((-q if lab.endswith("-") else q, e.radius()))
    return out[:5]


def density_of(z):
    d = pt.elements[z].density
    return d if d is not None else xraylib.ElementDensity(z)


def neutron_of(sym, el):
    if sym in NO_NEUTRON or el.number >= 99:
        return 0.0, 0.0, 0.0
    inc = el.neutron.incoherent
    if sym in NEUTRON_FROM_PERIODICTABLE:
        return el.neutron.b_c / 10.0, inc, el.neutron.absorption
    t = exact(neutron.neutron_news_1992_table, el.symbol)
    return t.bound_coh_scatt_length().real / 10.0, inc, t.abs_cross_sect()


def element_row(row, sym):
    el = pt.elements[row]
    z = row
    name = el.name.capitalize()
    weight = el.mass
    late = z >= 99
    cov = 0.0 if (sym in NO_COVALENT or late) else exact(covalent_radii.table, el.symbol).radius()
    vdw = 0.0 if late else van_der_waals_radii.vdw.table[el.symbol]
    vol = 0.0 if (sym in NO_VOLUME or late) else round(weight / density_of(z), 1)
    ions = [] if late else ions_of(el.symbol)
    ox = [q for q, _ in ions] + [0] * (5 - len(ions))
    ir = [r for _, r in ions] + [0.0] * (5 - len(ions))
    b, inc, ab = neutron_of(sym, el)
    b = float(np.round(b, 6))
    source("element", row, sym, name, z, weight, cov, vdw, vol, *ox, *ir, b, inc, ab)
    return [sym, name, str(z), real(weight), real(cov), real(vdw), real(vol)] + [str(q) for q in ox] + \
           [real(r) for r in ir] + [real(b), real(inc), real(ab)]


def element_rows():
    out = []
    for row, sym in enumerate(SYMBOLS, 1):
        p = PRINTED.get(("element", row))
        if p is not None:
            assert p[0] == sym
            out.append([p[0], p[1], p[2]] + [real(v) for v in p[3:7]] + p[7:12] + [real(v) for v in p[12:]])
        else:
            out.append(element_row(row, sym))
    return out


def cpp_elements(rows):
    lines = []
    for r in rows:
        sym = (r[0] + " ")[:2]
        lines.append('    {"%s", "%s", %s, %s, %s, %s, %s, {%s}, {%s}, %s, %s, %s},' %
                     (sym, r[1], r[2], r[3], r[4], r[5], r[6], ", ".join(r[7:12]), ", ".join(r[12:17]), r[17], r[18], r[19]))
    return lines


# ---- anomalous dispersion ---------------------------------------------------------------------

def anomalous_row(z, sym):
    el = pt.elements[z]
    try:
        t = exact(sasaki.table, el.symbol)
        vals = [t.at_angstrom(w) for w in WAVELENGTHS]
        fp = [v.fp() for v in vals]
        fpp = [v.fdp() for v in vals]
        origin = "sasaki"
    except (AssertionError, RuntimeError, ValueError):
        fp = [xraylib.Fi(z, KEV_ANGSTROM / w) for w in WAVELENGTHS]
        fpp = [-xraylib.Fii(z, KEV_ANGSTROM / w) for w in WAVELENGTHS]
        origin = "xraylib"
    source("anomalous", z, sym, origin, *fp, *fpp)
    return [sym] + [real("%.3f" % round(v, 3)) for v in fp + fpp]


def anomalous_rows():
    out = []
    syms = [s.lower() for s in SYMBOLS[:97]] + ["ze"]
    for row, sym in enumerate(syms, 1):
        p = PRINTED.get(("anomalous", row))
        if p is not None:
            assert p[0] == sym
            out.append([p[0]] + [real(v) for v in p[1:]])
        else:
            out.append(anomalous_row(row, sym))
    return out


# ---- magnetic form factors ----------------------------------------------------------------------

def ion_of_key(key):
    el = key.rstrip("0123456789")
    charge = int(key[len(el):])
    return pt.elements.symbol(el.capitalize()), charge


def magnetic_rows(table, keys):
    out = []
    for row, key in enumerate(keys, 1):
        p = PRINTED.get((table, row))
        if p is not None:
            assert p[0] == key, (table, row, p[0], key)
            out.append([p[0]] + [real(v) for v in p[1:]])
            continue
        el, charge = ion_of_key(key[1:] if table == "j0" else key)
        coeff = getattr(el.magnetic_ff[charge], table)
        assert coeff is not None and len(coeff) == 7, (table, key)
        source(table, row, key, *coeff)
        out.append([key] + [real(v) for v in coeff])
    return out


def cpp_magnetic(name, rows):
    lines = ["const std::array<Magnetic_Form_Coeff, %d> %s{{" % (len(rows), name)]
    for r in rows:
        lines.append('    {"%s", {%s}},' % ((r[0] + "    ")[:4], ", ".join(r[1:])))
    lines.append("}};")
    return lines


# ---- X-ray form factors -------------------------------------------------------------------------

def it1992_label(key):
    if key == "cv":
        return "Cval"
    if key == "siv":
        return "Sival"
    el = key.rstrip("0123456789+-")
    lab = el.capitalize()
    if len(key) > len(el):
        lab += key[len(el) + 1:] + key[len(el)]
    return lab


def xray_rows():
    out = []
    for row, key in enumerate(XRAY_KEYS, 1):
        p = PRINTED.get(("xray", row))
        if p is not None:
            assert p[0] == key
            out.append([p[0], p[1]] + [real(v) for v in p[2:]])
            continue
        el = key.rstrip("0123456789+-v") if key in ("cv", "siv") else key.rstrip("0123456789+-")
        z = pt.elements.symbol(el.capitalize()).number
        fit = exact(lambda lab: xray_scattering.it1992(lab, True), it1992_label(key)).fetch()
        a, b, c = list(fit.array_of_a()), list(fit.array_of_b()), fit.c()
        source("xray", row, key, z, *a, *b, c)
        out.append([key, str(z)] + [real(v) for v in a + b + [c]])
    return out


# ---- output -----------------------------------------------------------------------------------

HEADER = """// Generated by tools/gen_scattering_tables.py: %s
// Do not edit; run the script instead.
#include "murvlib/murv_scattering_tables.h"

namespace murv::scattering_rows {

"""


def write_cpp(name, what, body):
    with open(os.path.join(TABLES, name), "w") as f:
        f.write(HEADER % what)
        f.write("\n".join(body) + "\n\n}  // namespace murv::scattering_rows\n")


def main():
    el = element_rows()
    write_cpp("murv_scattering_tables_elements.cpp",
              "the element table (rows 1-105 by atomic number, then BS, ZE, D).",
              ["const std::array<Element_Info, 108> element_rows{{"] + cpp_elements(el) + ["}};"])
    an = anomalous_rows()
    write_cpp("murv_scattering_tables_anomalous.cpp",
              "f' and f'' at the Cr, Fe, Cu, Mo and Ag K-alpha1 lines (rows h to bk, then ze).",
              ["const std::array<Anomalous_Coeff, 98> anomalous_rows{{"] +
              ['    {"%s", {%s}, {%s}},' % ((r[0] + " ")[:2], ", ".join(r[1:6]), ", ".join(r[6:11])) for r in an] +
              ["}};"])
    body = []
    for table, keys, name in (("j0", J0_KEYS, "magnetic_j0_rows"), ("j2", J2_KEYS, "magnetic_j2_rows"),
                              ("j4", J2_KEYS, "magnetic_j4_rows"), ("j6", J6_KEYS, "magnetic_j6_rows")):
        body += cpp_magnetic(name, magnetic_rows(table, keys)) + [""]
    write_cpp("murv_scattering_tables_magnetic.cpp", "the <j0>, <j2>, <j4> and <j6> coefficient tables.", body[:-1])
    xr = xray_rows()
    write_cpp("murv_scattering_tables_xray.cpp", "the X-ray form-factor coefficients (a1-a4, b1-b4, c).",
              ["const std::array<Xray_Form_Coeff, 214> xray_rows{{"] +
              ['    {"%s", %s, {%s}, {%s}, %s},' % ((r[0] + "   ")[:4], r[1], ", ".join(r[2:6]), ", ".join(r[6:10]), r[10])
               for r in xr] + ["}};"])
    with open(os.path.join(DATA, "scattering_source_rows.tsv"), "w") as f:
        f.write("# table row key values...: the source's values of every row taken from a source "
                "(tools/gen_scattering_tables.py)\n")
        for r in SOURCE_ROWS:
            f.write("\t".join(r) + "\n")


main()
