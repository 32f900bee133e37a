#!/usr/bin/python3
"""Golden listings of the run set-up's whole-job test (refinement/tests/data/setup_golden/):
the .out, .sum, .sym and .rpa texts that the set-up writes for the hand-made control files in
refinement/tests/data/pcr/setup_*.pcr, the phase loop left out.

Each fixture below states the control file's values again (they are not read from it) and the
observed data's range; the data, resolution and histogram files that the newer fixtures name
(refinement/tests/data/setup_*.dat, .xy, .irf, .his) are written here too; the functions of this script choose the lines the set-up writes from
those values, item by item, and every line is written by gfortran with the layout of its
format, so the test checks both the choice of lines and their exact layout. Reals go to the
Fortran program as the bits of their single-precision values, texts as literals.

Run with Debian's python3 and gfortran installed:
    /usr/bin/python3 tools/gen_setup_listing_fixtures.py
The output is byte-identical when re-run.
"""
import os
import struct
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_golden")
f32 = np.float32

UNITS = {"out": 7, "sum": 8, "sym": 3, "rpa": 2}


class R:
    """A single-precision real."""

    def __init__(self, v):
        self.v = f32(v)


class S:
    """A text of a fixed width (blank-padded), as the state's fixed-width fields are."""

    def __init__(self, text, width):
        self.text, self.width = text, width


class Listing:
    def __init__(self):
        self.writes = []

    def w(self, units, fmt, *items):
        for u in units:
            self.writes.append((UNITS[u], fmt, items, False))

    def buffered(self, units, fmt, *items):
        """An internal write into the 132-character buffer, then the buffer written whole."""
        for u in units:
            self.writes.append((UNITS[u], fmt, items, True))

    def fortran(self):
        body = []
        for unit, fmt, items, buffered in self.writes:
            args = ", ".join(item_text(i) for i in items)
            if buffered:
                body.append("  buf = ' '")
                body.append("  write(buf, %s) %s" % (quote(fmt), args))
                body.append("  write(%d, '(a)') buf" % unit)
            else:
                body.append("  write(%d, %s) %s" % (unit, quote(fmt), args))
        opens = "\n".join("  open(%d, file='job.%s', status='replace')" % (u, n) for n, u in UNITS.items())
        closes = "\n".join("  close(%d)" % u for u in UNITS.values())
        return "program golden\n  implicit none\n  character(len=132) :: buf\n%s\n%s\n%s\nend program golden\n" % (
            opens, "\n".join(body), closes)


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def item_text(i):
    if isinstance(i, R):
        bits = struct.unpack("<i", struct.pack("<f", float(i.v)))[0]
        return "transfer(%d, 1.0)" % bits
    if isinstance(i, S):
        return "%s // repeat(' ', %d)" % (quote(i.text), i.width - len(i.text)) if len(i.text) < i.width else quote(
            i.text[: i.width])
    if isinstance(i, int):
        return str(i)
    return quote(i)


def title(fx):
    t = fx["title"]
    return (t[4:] if t.startswith("COMM") else t).rstrip()


def buffer132(text):
    return S(text, 132)


# ---- the items of the run conditions -------------------------------------------------------------

def data_file_line(L, fx, p):
    name = fx["data_code"][p - 1] + fx.get("data_ext", [""] * 9)[p - 1]
    L.buffered(["out", "sum"], "(a,a,t40,a,f7.4)", " => DAT file code: ", name, " -> Relative contribution:",
               R(fx["w_pat"][p - 1]))


def job_lines(L, fx, pc):
    job, integ = pc["job"], fx["cry"] != 0 or pc.get("int", 0) != 0
    if abs(job) == 0:
        pc["xray"] = 1
        L.w(["out", "sum"], "(a)", buffer132(
            " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)" if integ else
            " => Global Refinement of X-ray powder diffraction data"))
        if pc["uni"] == 2:
            L.w(["out", "sum"], "(a)", buffer132(" => Energy Dispersive X-ray data"))
    elif abs(job) == 1:
        L.w(["out", "sum"], "(a)", buffer132(
            " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping Ratios"
            if integ else " => Global Refinement of neutron powder data "))
        if job < 0:
            L.w(["out", "sum"], "(a)", buffer132(" => Neutron Time-Of-Flight data"))


GEOMETRY = {0: "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)", 3: "    Synchrotron Debye-Scherrer Geometry"}
ABSCISSA = {1: " => Abcisa variable is T.O.F. in microsecs", 2: " => Abcisa variable is Energy in Kev"}
WEIGHTS = {0: " => Conventional weights: w=1.0/Variance(yobs)"}
# The schemes 1 and 2 of integrated data.
INTEGRATED_WEIGHTS = {1: " => Same weights for all reflections will be applied, using average variance",
                      2: " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"}
AXIAL_NOTE = ["    This function is convoluted with asymmetry due to axial ", "    divergence as formulated by: ",
              "    B. van Laar and W.B. Yelon, J. Appl. Cryst. 17, 47(1984).", "    and using the method of:",
              "    L.W. Finger, D.E. Cox and A.P. Jephcoat, J. Appl. Cryst. 27, 892 (1994).",
              "    The peak-shape module was adapted from the published function PROFVAL of:",
              "    L.W. Finger, J. Appl. Cryst. 31, 111 (1998)."]
PROFILES = {
    5: ("(a/a/a)", [" => Pseudo-Voigt function (ETA variable)",
                    "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                    "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"]),
    7: ("(10(a/))", [" => T-C-H Pseudo-Voigt function "] + AXIAL_NOTE),
    9: ("(a/a/a/a)", [" => T.O.F Profile Function #1 ", "    Decay double Exponential convoluted with pseudo-Voigt:",
                      "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
                      "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "]),
}
PROFILES[10] = PROFILES[9]


def background_kind(L, pc):
    nba = pc["nba"]
    if nba == 0:
        L.w(["out"], "(a)", " => Background refined by polynomial function")
    elif nba <= -6:
        L.w(["out"], "(a,i4,a)", " => Background interpolated by cubic splines between the ", -nba, " points given")
    elif nba == -2:
        L.w(["out"], "(a)", " => Background adjusted by Fourier filtering ")
    elif nba >= 2:
        L.w(["out"], "(a,i4,a)", " => Background linearly interpolated between the ", nba, " points given")


def pattern_conditions(L, fx, p, pc):
    L.w(["out", "sum"], "(/a,i3/)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", p)
    job_lines(L, fx, pc)
    if pc.get("cor", 0) != 0:
        L.w(["out", "sum"], "(a)", " => Intensities corrections in file *.cor")
    if fx["cry"] != 0:
        return  # a run on integrated intensities lists nothing more of the pattern here
    if pc.get("xray") and pc["ilo"] in GEOMETRY:
        L.w(["out", "sum"], "(a)", GEOMETRY[pc["ilo"]])
    if pc["uni"] in ABSCISSA:
        L.w(["out", "sum"], "(a)", ABSCISSA[pc["uni"]])
    L.w(["out"], "(a/)", " => Title:" + title(fx))
    L.w(["out"], "(a,i4/a,i4/a,i4)", " => Number of phases: ", fx["nph"], " => Number of excluded regions: ",
        len(pc["excluded"]), " => Number of scattering factors supplied: ", len(pc.get("species", [])))
    if pc.get("nor") == 1:
        L.w(["out"], "(a)", " => March-Dollase model for preferred orientation")
    if pc["iwg"] == 3:
        a, b, _, d, _, f = pc["wght"]
        L.w(["out"], "(a)", " => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]")
        L.w(["out"], "(a)", "    with P = f*max(0,yobs)+(1-f)*ycal")
        L.w(["out"], "(/a)", "    User=gigen weighting coefficients:   a        b        d        f")
        L.w(["out"], "(a,4f9.4)", "    WGHT                            ", R(a), R(b), R(d), R(f))
    elif pc.get("int", 0) and pc["iwg"] in INTEGRATED_WEIGHTS:
        L.w(["out"], "(a)", INTEGRATED_WEIGHTS[pc["iwg"]])
    else:
        L.w(["out"], "(a)", WEIGHTS[pc["iwg"]])
    if pc.get("int", 0):
        return  # integrated data: no asymmetry, background or profile lines
    L.w(["out"], "(a)", " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)")
    background_kind(L, pc)
    L.w(["out", "sum"], "(a,i4,a)", " => The ", pc["npr"], "th default profile function was selected")
    fmt, lines = PROFILES[pc["npr"]]
    L.w(["out"], fmt, *lines)


def run_output_options(L, fx):
    if fx.get("mat", 0) != 0 and fx["refined"] >= 2:
        L.w(["out"], "(a)", " => Output Correlation Matrix")
    if fx["pcr"] != 0:
        L.w(["out"], "(a)", " => Generate new input file *.PCR")


def output_options(L, fx):
    if fx["cry"] != 0:
        run_output_options(L, fx)
        return
    for pc in fx["patterns"]:
        if pc.get("int", 0):
            continue
        if pc.get("ipr", 0) != 0:
            L.w(["out"], "(a)", " => Output Obs and Calc intensities on last cycle")
        if pc["ppl"] == 1:
            L.w(["out"], "(a)", " => Generate line printer plot")
        elif pc["ppl"] == 2:
            L.w(["out"], "(a)", " => Generate bacground file *.bac")
        if pc["prf"] != 0:
            L.w(["out"], "(a)", " => Generate file *.PRF for plot")
        if pc["ioc"] != 0:
            L.w(["out"], "(a)", " => Output Integrated Intensities")
        if pc.get("ls1", 0) != 0:
            L.w(["out"], "(a)", " => Print reflection list")
    run_output_options(L, fx)
    for p, pc in enumerate(fx["patterns"], 1):
        if pc.get("int", 0):
            continue
        assert pc["ins"] in (0, 10)
        text = {0: " => Data supplied in free format for pattern:",
                10: " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:"}[pc["ins"]]
        L.w(["out", "sum"], "(/'%s',i3)" % text, p)
        if pc.get("ls2", 0) == 1:
            L.w(["out"], "(a)", " => Print corrected data")
        elif abs(pc.get("ls2", 0)) == 4:
            L.w(["out"], "(a)", " => Plot pattern at each cycle")
        if pc.get("ana", 0) == 1:
            L.w(["sum"], "(a)", " => Analysis of refinement at the end")
        if pc["uni"] >= 1:
            L.w(["out", "sum"], "(a,i2)", " => Absorption correction type:", pc["iabscor"])
        else:
            L.w(["out", "sum"], "(a,2f8.5)", " => Wavelengths: ", R(pc["lambda1"]), R(pc["lambda2"]))
            L.w(["out"], "(a,f8.4)", " => Alpha2/Alpha1 ratio: ", R(pc["ratio"]))
            L.w(["out", "sum"], "(a,f8.4)", " => Cos(Monochromator angle)= ", R(pc["cthm"]))
            L.w(["out"], "(a,f8.3,a)", " => Asymmetry correction for angles lower than ", R(pc["asylim"]), " degrees")
            L.w(["out", "sum"], "(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", R(pc["mur"]), R(pc["mur2"]))
            if pc["mur"] > 1e-6 and pc["iabscor"] == 2:
                L.w(["out", "sum"], "(a)", " => AC : Cylinder Debye-Scherrer (Hewat formula)")
        L.w(["out", "sum"], "(a,f8.2)", " => Base of peaks: 2.0*HW*", R(pc["wdt"]))


def cycles(L, fx):
    # One cycle for a pattern calculation and for the global searches.
    one = fx["cry"] >= 2 or any(abs(pc["job"]) not in (0, 1, 4) for pc in fx["patterns"])
    L.w(["out"], "(/a,i4)", " => Number of cycles: ", 1 if one else fx["ncy"])
    if fx["cry"] != 0:
        L.w(["out"], "(a,a,f5.2/a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", R(fx["relax"][0]),
            " => for anisotropic temperature factors: ", R(fx["relax"][1]))
    else:
        L.w(["out"], "(a,a,f5.2/a,f5.2/a,f5.2/a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ",
            R(fx["relax"][0]), " => for anisotropic temperature factors: ", R(fx["relax"][1]),
            " => for halfwidth/strain/size parameters: ", R(fx["relax"][2]),
            " => for lattice constants and propagation vectors: ", R(fx["relax"][3]))
    if abs(fx["cry"]) < 2:
        L.w(["out"], "(a,f6.1)", " => EPS-value for convergence: ", R(fx["eps"]))


def background_points(L, pc, p):
    nba, pts = pc["nba"], pc.get("points", [])
    if abs(nba) >= 6:
        items = [" => Background ==> ", "    Position   Intensity"]
        for x, h, c in pts:
            items += [R(x), R(h), R(c)]
        L.w(["out"], "(a/a/20(3f12.2/))", *items)
        L.w(["out"], "(a)", " ")
    if pc["excluded"] and nba >= 1 and any(c != 0 for _, _, c in pts):
        for lo, hi in pc["excluded"]:
            for x, h, _ in pts:
                if lo <= x <= hi:
                    L.w(["out"], "(2(a,f12.2))", " => Background height fixed to", R(h),
                        " at point (in excluded region): ", R(x))
    items = [" => Excluded regions for Pattern#", p, "    From     to"]
    for lo, hi in pc["excluded"]:
        items += [R(lo), R(hi)]
    L.w(["out"], "(/a,i3/a/20(2f12.4/))", *items)


def banner(L, p):
    L.w(["out"], "(/a)", " =>--------------------------->")
    L.w(["out"], "(a,i3)", " =>------->  PATTERN number:", p)
    L.w(["out"], "(a)", " =>--------------------------->")


def rows6(L, values, codes):
    """Rows of six coefficients (6F12.5), each followed by the row of their codes (6F12.2)."""
    for k in range(0, len(values), 6):
        L.w(["out"], "(6f12.5)", *[R(v) for v in values[k:k + 6]])
        L.w(["out"], "(6f12.2)", *[R(v) for v in codes[k:k + 6]])


def laue(L, pc, p):
    """The integrated-intensity set-up of a pattern with Uni 10, after its banner."""
    banner(L, p)
    lz = pc["laue"]
    L.w(["out"], "(/a,i4)", " => Number of Integrated intensity files to be read: ", len(lz["files"]))
    for k, name in enumerate(lz["files"], 1):
        L.w(["out"], "(a,i4,a)", "      -> File #", k, ":" + name)
    L.w(["out"], "(/a,2f9.5,a)", " => Calculated intensities to be generated in the sinTheta/Lambda range: ",
        R(lz["stl"][0]), R(lz["stl"][1]), " reciprocal angstroms")
    L.w(["out"], "(a,f9.5,a)", " => The width for indexing is Delta(sinTheta/Lambda): ", R(lz["delta"]),
        " reciprocal angstroms")
    inc = lz["inc"]
    if inc == 0:
        L.w(["out"], "(/a)", " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths")
    elif inc == 1:
        L.w(["out"], "(/a)", " => Modelling of incident spectrum with exponential of Chebychev polynomials")
        L.w(["out"], "(a)", "           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)")
        L.w(["out"], "(3f20.5)", *[R(v) for v in lz["lambdas"]])
        L.w(["out"], "(a)", " -> Chebychev coefficients and refinement codes:  ")
        rows6(L, lz["flux"], [0.0] * 60)
    elif inc == 2:
        waves = [w for w, _ in lz["histogram"]]
        L.w(["out"], "(/a)", " => Modelling of incident spectrum with FIXED Histogram")
        L.w(["out"], "(a)", "    The histogram is stored in file: " + lz["histogram_file"])
        L.w(["out"], "(a,i5,2(a,f10.5),a)", "    It contains ", len(waves), " points between Lambda_min =",
            R(waves[0]), " and lambda_max =", R(waves[-1]), " angstroms")
    else:
        L.w(["out"], "(/a)", "=> Histogram coefficients for interpolating the incident spectrum ")
        L.w(["out"], "(a)", "    Wavelength       Flux             Code ")
        for w, f, c in lz["histogram"]:
            L.w(["out"], "(2f15.5,f15.2)", R(w), R(f), R(c))
    absm = lz["abs"]
    if absm == 0:
        L.w(["out"], "(/a)", " => No absorption correction (Transmission factor A=1)")
    elif absm == 1:
        a = lz["abs_coef"]
        L.w(["out"], "(a)", "!")
        L.w(["out"], "(a)", " => Coefficients for modelling the absorption correction")
        L.w(["out"], "(a)", " -> A, B, C, D coefficients (exponential) and codes")
        L.w(["out"], "(4f12.5)", *[R(v) for v in a[0:4]])
        L.w(["out"], "(4f12.2)", *[R(0.0)] * 4)
        L.w(["out"], "(a)", " -> Absorption Chebychev coefficients for horizontal variable ")
        rows6(L, a[4:16], [0.0] * 12)
        L.w(["out"], "(a)", " -> Absorption Chebychev coefficients for vertical variable ")
        rows6(L, a[16:28], [0.0] * 12)
        L.w(["out"], "(a)", " ")
    elif absm == 2:
        L.w(["out"], "(/a)", " =>  Absorption Coefficients for pseudo-spherical correction ")
        rows6(L, lz["abs_coef"], [0.0] * 6)
    if lz["det"] == 0:
        L.w(["out"], "(/a)", " => No Efficiency correction (just use 1/cos(Nu))")
    elif lz["det"] == 1:
        L.w(["out"], "(/a)", " => Detector Efficiency correction coefficients and codes")
        if pc["job"] in (0, 2):
            L.w(["out"], "(a)", " -> The First coefficient is the synchrotron polarisation: rho ")
        rows6(L, lz["eff"], [0.0] * 12)


def instrument(L, pc, p):
    banner(L, p)
    L.w(["out"], "(a/a,2f10.4)", " => Global parameters and codes ==>", " => Zero-point: ", R(pc["zero"]),
        R(pc["zero_code"]))
    if pc["nba"] == 0:
        L.w(["out"], "(a/a,f8.3,a)", " => Background parameters and codes ==>",
            " => Origin of polynomial at 2theta/TOF/E(KeV): ", R(pc["bkpos"]), "  ")
        L.w(["out"], "(6g12.5)", *[R(v) for v in pc["coef"][0:6]])
        L.w(["out"], "(6f12.2)", *[R(v) for v in pc["codes"][0:6]])
    elif pc["nba"] == -2:
        L.w(["out", "sum"], "(a,f8.2)", " => Window for Fourier filtering :", R(pc["window"]))
    if pc["uni"] == 1:
        L.w(["out"], "(a,2f10.3/a,2f10.3/a,f10.3)", " => D-spacing to T.O.F. coefficient dtt1 and code: ",
            R(pc["dtt1"]), R(pc["dtt1_code"]), " => D-spacing to T.O.F. coefficient dtt2 and code: ", R(pc["dtt2"]),
            R(0.0), " => T.O.F. 2theta average detector angle      : ", R(pc["bank"]))
        if pc["npr"] == 10:
            z, d1, d2, xc, wc = pc["thermal"]
            L.w(["out"], "(5(a,2f10.3/))", " => T.O.F. Zero for Thermal spectrum and code : ", R(z), R(0.0),
                " => D-spacing to T.O.F. coefficient 1 and code: ", R(d1), R(0.0),
                " => D-spacing to T.O.F. coefficient 2 and code: ", R(d2), R(0.0),
                " => Cross-over position in s=1/d      and code: ", R(xc), R(0.0),
                " => Width of the cross-over region    and code: ", R(wc), R(0.0))
    elif pc["uni"] == 2:
        L.w(["out"], "(a,2f10.3/a,2f10.3/a,f10.3)", " =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ",
            R(pc["dtt1"]), R(pc["dtt1_code"]), " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", R(pc["dtt2"]),
            R(0.0), " => X-rays Energy Dispersive 2theta detector angle: ", R(pc["bank"]))
    elif pc["cos2t"]:
        L.w(["out"], "(a,2f8.2/a,2f8.2)", " => Perpendicular Displacement parameter and code: ", R(0.0), R(0.0),
            " => Parallel      Displacement parameter and code: ", R(0.0), R(0.0))
    else:
        L.w(["out"], "(a,2f8.2/a,2f8.2)", " => Displacement peak-shift parameter and code: ", R(0.0), R(0.0),
            " => Transparency peak-shift parameter and code: ", R(0.0), R(0.0))


def data_range(L, pc):
    # What the observed-pattern reader writes first.
    L.w(["out"], "(/a/)", " => Reading Intensity data  =>>")
    for line in pc.get("reader_lines", []):
        L.w(["out"], "(a)", line)
    if pc["iwg"] == 3:
        L.w(["out"], "(/a)", " => File for modifying variances => " + pc["wgt_file"])
        L.w(["out"], "(a)", " => Variances are modified according to Var= Var(statistics) - fact * corr ")
        L.w(["out"], "(a)", "    Where corr is interpolated between the SQUARES of the given values ")
        L.w(["out"], "(a)", " => Header: " + pc["wgt_header"])
        L.w(["out"], "(a,f10.4)", "    Multiplier factor: ", R(pc["wgt_fact"]))
        L.w(["out"], "(a)", "    Scattering variable: 2Theta ")
    for u in ("sum", "out"):
        if pc["uni"] == 1:
            L.w([u], "(a)", " ==> T.O.F. range, and number of points:")
            L.w([u], "(2(a,f14.6)/a,i6)", "    TOFmin: ", R(pc["thmin"]), "  TOFmax: ", R(pc["thmax"]),
                "    No. of points: ", pc["npts"])
        elif pc["uni"] == 2:
            L.w([u], "(a)", " ==> Energy range, and number of points:")
            L.w([u], "(2(a,f14.6)/a,i6)", "   Emin: ", R(pc["thmin"]), "  Emax: ", R(pc["thmax"]),
                "    No. of points: ", pc["npts"])
        else:
            L.w([u], "(a)", " ==> Angular range, step and number of points:")
            L.w([u], "(3(a,f14.6),a,i6)", "     2Thmin: ", R(pc["thmin"]), "  2Thmax: ", R(pc["thmax"]), "  Step: ",
                R(pc["step"]), "  No. of points: ", pc["npts"])


def irf_listing(L, fx, pc):
    """The resolution block of a time-of-flight pattern of Res 5 without lookup lists."""
    assert pc["uni"] == 1 and pc["res"] == 5
    irf = pc["irf"]
    L.w(["out"], "(a)", " => Instrumental Resolution read from file: " + irf["file"])
    L.w(["out"], "(a/)", " => Title of data: " + fx["irf_title"])
    L.w(["out"], "(a,i4,a,i4)", " => The resolution function is IRESOL:", pc["res"], " for profile function #", pc["npr"])
    L.w(["out"], "(a)", "    Input resolution parameters:")
    L.w(["out"], "(/a)", "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i")
    L.w(["out"], "(4f14.5)", *[R(v) for v in irf["d2tof"]])
    L.w(["out"], "(/a)", "        Sig2_i        Sig1_i        Sig0_i")
    L.w(["out"], "(3f14.5)", *[R(v) for v in irf["sigma"]])
    L.w(["out"], "(/a)", "      Gamma2_i      Gamma1_i      Gamma0_i")
    L.w(["out"], "(3f14.5)", *[R(v) for v in irf["gamma"]])
    L.w(["out"], "(/a)", "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i")
    L.w(["out"], "(4f14.5/)", *[R(v) for v in irf["alfbe"]])


def rpa_header(L, fx):
    n = len(fx["patterns"])
    L.w(["rpa"], "(a,a)", "TITL ", title(fx))
    L.w(["rpa"], "(a,a)", "FILES => PCR-file : ", "job")
    L.w(["rpa"], "(a,20a)", "FILES => DAT-files: ", *[S(c, 512) for c in fx["data_code"][:n]])
    L.w(["rpa"], "(a,a)", "DATE & TIME ", S("    Date: 28/12/2026  Time: 03:00:00.000", 70))
    L.w(["rpa"], "(a)", "REM   NPHASE    IDUM   IASG    NRELL   ICRYG ")
    L.w(["rpa"], "(a,5(i5,3x))", "GLB1 ", fx["nph"], 0, 0, 0, fx["cry"])
    L.w(["rpa"], "(a)", "REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI")
    for pc in fx["patterns"]:
        L.w(["rpa"], "(a,6(i5,3x))", "GLB1 ", pc["job"], pc["npr"], abs(pc["nba"]), len(pc["excluded"]), 0, 0)
    L.w(["rpa"], "(a)", "REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ")
    for pc in fx["patterns"]:
        L.w(["rpa"], "(a,6(i5,3x))", "GLB2 ", pc["iwg"], pc["ilo"], pc["res"], 0, pc["uni"], 0)
    L.w(["rpa"], "(a,a)", "REM  ", " IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF")
    for pc in fx["patterns"]:
        L.w(["rpa"], "(a,10(i4,2x))", "OUT1 ", pc.get("ipr", 0), pc["ppl"], pc["ioc"], fx.get("mat", 0), fx["pcr"],
            pc.get("ls1", 0), pc.get("ls2", 0), 0, 0, pc["prf"])
    L.w(["rpa"], "(a,a)", "REM  ", " instr  JCIL  JSY  jlkh  jfou ISHOR ianaly")
    for pc in fx["patterns"]:
        L.w(["rpa"], "(a,7(i4,2x))", "OUT2 ", pc["ins"], fx["rpa"], fx["sym"], 0, 0, 0, 0)
    L.w(["rpa"], "(a)", "REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ")
    L.w(["rpa"], "(a,6(i4,2x))", "OUT1 ", 0, fx["pcr"], 0, fx["rpa"], fx["sym"], 0)
    L.w(["rpa"], "(a)", "REM    IOT   IPL   IPC  LST1  LST2  LST3  ")
    for pc in fx["patterns"]:
        L.w(["rpa"], "(a,10(i4,2x))", "OUT2 ", pc.get("ipr", 0), pc["ppl"], pc["ioc"], pc.get("ls1", 0),
            pc.get("ls2", 0), 0)
    L.w(["rpa"], "(a)", "REM  PL_PRF INSTR  JLKH JFOU  IANALY")
    for pc in fx["patterns"]:
        L.w(["rpa"], "(a,10(i4,2x))", "OUT3 ", pc["prf"], pc["ins"], 0, 0, 0)


def listing(fx):
    L = Listing()
    pats = fx["patterns"]
    for p in range(1, len(pats) + 1):
        data_file_line(L, fx, p)
    L.w(["sum"], "(a)", " => Title:" + title(fx))
    for p, pc in enumerate(pats, 1):
        pattern_conditions(L, fx, p, pc)
    L.w(["out"], "(/a/)", " ==> INPUT/OUTPUT OPTIONS:")
    if fx["sym"] == 1:
        L.w(["sym"], "(1x,a)", title(fx))
    if fx["rpa"] >= 1:
        rpa_header(L, fx)
    output_options(L, fx)
    cycles(L, fx)
    for pc in pats:
        if pc.get("sent0", 0.0) > 0 and pc["ilo"] in (0, 3, -1) and pc.get("xray"):
            L.w(["out"], "(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=",
                R(pc["sent0"]))
    for p, pc in enumerate(pats, 1):
        if not pc.get("int", 0):
            background_points(L, pc, p)
    for pc in pats:
        if pc.get("species"):
            L.w(["out"], "(a)", " => Scattering factors ==>")
            items = []
            for name, dfp, dfpp, coef in pc["species"]:
                items += [S(name, 4), R(dfp), R(dfpp)] + [R(v) for v in coef]
            L.w(["out"], "(' -> For ',a,' Dfp=',f10.6,' Dfpp=',f10.6/'    Coefficients: ',9f10.6)", *items)
    for pc in pats:
        if pc["res"] != 0:
            irf_listing(L, fx, pc)
    L.w(["out"], "(a,i5)", " => Number of Least-Squares parameters varied: ", fx["refined"])
    for p, pc in enumerate(pats, 1):
        if pc.get("int", 0) and pc["uni"] != 10:
            continue
        if pc["uni"] == 10:
            laue(L, pc, p)
            continue
        instrument(L, pc, p)
        data_range(L, pc)
        if fx["rpa"] >= 1:
            L.w(["rpa"], "(a,i8,i4,f12.2)", "DATT ", 0, 0, R(0.0))
    return L


# ---- the fixtures -------------------------------------------------------------------------------

def pbso4():
    """setup_pbso4.pcr on objcryst-fox's neutron pattern (10 to 155.95 by 0.05 degrees)."""
    pts = [(10.0, 210.0, 0.0), (30.0, 200.0, 21.0), (60.0, 190.0, 31.0), (90.0, 185.0, 41.0), (120.0, 180.0, 51.0),
           (150.0, 170.0, 61.0)]
    thmin, step, thmax = f32(10.0), f32(0.05), f32(155.95)
    npts = int(f32(f32(thmax - thmin) / step) + f32(1.5))
    # As the control-file reader leaves them: Ls2 4 for the pattern of the range line.
    pattern = dict(job=1, npr=5, nba=6, iwg=0, ilo=0, res=0, uni=0, ins=0, prf=1, ioc=1, ppl=0, iabscor=0, ls2=4,
                   lambda1=1.909, lambda2=1.909, ratio=0.0, cthm=0.0, asylim=50.0, mur=0.0, mur2=0.0, wdt=8.0,
                   excluded=[(0.0, 10.0)], points=pts, zero=-0.085, zero_code=11.0, cos2t=True,
                   thmin=thmin, thmax=thmax, step=step, npts=npts)
    return dict(name="pbso4", title="PbSO4 at room temperature, neutrons 1.909 A", nph=1, cry=0, pcr=1, rpa=1, sym=1,
                ncy=10, eps=0.1, relax=(1.0, 1.0, 1.0, 1.0), refined=7, data_code=["pat1"], w_pat=[1.0],
                patterns=[pattern])


def xray():
    """setup_xray.pcr on setup_xray.dat (41 points, 10 to 12 by 0.05 degrees), with the
    intensity corrections of setup_xray.cor and the variance curve of setup_xray.wgt."""
    thmin, step, thmax = f32(10.0), f32(0.05), f32(12.0)
    npts = int(f32(f32(thmax - thmin) / step) + f32(1.5))
    fe = [11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369]
    # Iabscor 2: the cylinder correction the reader chooses for a positive muR.
    pattern = dict(job=0, npr=7, nba=0, iwg=3, ilo=0, res=0, uni=0, ins=0, prf=0, ioc=0, ppl=1, iabscor=2, cor=2,
                   nor=1, ipr=1, ls1=1, ls2=1, ana=1, wght=(0.1, 0.2, 0.0, 0.03, 0.0, 0.3333),
                   # The reader takes 2nd-muR as muR when it is given as 0.
                   lambda1=1.54056, lambda2=1.54439, ratio=0.5, cthm=0.91, asylim=40.0, mur=0.5, mur2=0.5, wdt=8.0,
                   sent0=4.0,
                   excluded=[], zero=0.01, zero_code=11.0, cos2t=False, bkpos=11.0,
                   coef=[150.0, -2.5, 0.75, 0.0, 0.0, 0.0], codes=[21.0, 31.0, 41.0, 0.0, 0.0, 0.0],
                   species=[("fe", -1.1, 3.2, fe), ("O", 0.0, 0.0, [0.0] * 9)],
                   wgt_file="pat1.wgt", wgt_header="Variance correction curve", wgt_fact=0.5,
                   thmin=thmin, thmax=thmax, step=step, npts=npts)
    return dict(name="xray", title="COMMX-ray pattern with corrected intensities and variances", nph=1, cry=0, pcr=0,
                rpa=0, sym=0, mat=1, ncy=8, eps=0.2, relax=(0.9, 0.8, 0.7, 0.6), refined=4, data_code=["pat1"],
                w_pat=[1.0], patterns=[pattern])


def tof():
    """setup_tof.pcr on setup_tof.xy (100 points, 1000 to 1990 microseconds) with the
    Fourier-filtered background read from setup_tof.bac."""
    # As the reader and the set-up leave them: Prf 3 for time of flight, Ls2 4 for the pattern
    # of the range line, Ppl 2 for the Fourier filtering (read with the background model line, before the output options).
    pattern = dict(job=-1, npr=9, nba=-2, iwg=0, ilo=0, res=0, uni=1, ins=10, prf=3, ioc=0, ppl=2, iabscor=3, ls2=4,
                   wdt=7.5, excluded=[], zero=2.5, zero_code=11.0, cos2t=True, window=15.0,
                   dtt1=6000.0, dtt1_code=21.0, dtt2=-1.5, bank=145.0,
                   # What the X,Y,sigma reader lists of the file's heading.
                   reader_lines=[" => Heading of input data file X,Y,sigma", "",
                                 " -> TITLE time-of-flight test pattern", " -> INSTRUMENT test bank",
                                 " -> ! first comment", " -> ! second comment", " -> ! third comment"],
                   thmin=f32(1000.0), thmax=f32(1990.0), step=f32(10.0), npts=100)
    return dict(name="tof", title="Time-of-flight neutrons, Fourier-filtered background", nph=1, cry=0, pcr=1, rpa=0,
                sym=0, ncy=6, eps=0.1, relax=(1.0, 1.0, 1.0, 1.0), refined=2, data_code=["pat1"], w_pat=[1.0],
                patterns=[pattern])


def counts(n, base, centres, height, width, lo, step):
    """Integer counts of Gaussian peaks on a flat background at lo + i*step."""
    out = []
    for i in range(n):
        x = lo + i * step
        out.append(int(round(base + sum(height * np.exp(-((x - c) / width) ** 2) for c in centres))))
    return out


def free_block(comment, lo, step, hi, y):
    rows = [comment, "%10.4f%10.4f%10.4f" % (lo, step, hi)]
    rows += ["".join("%8d" % v for v in y[k:k + 10]) for k in range(0, len(y), 10)]
    return rows


def two_banks():
    """setup_two_banks.pcr: two neutron patterns read one after the other from one free-format
    file (setup_banks.dat, two blocks), written here."""
    r1, r2 = (10.0, 0.1, 40.0), (60.0, 0.05, 80.0)
    n1 = int(f32(f32(f32(r1[2]) - f32(r1[0])) / f32(r1[1])) + f32(1.5))
    n2 = int(f32(f32(f32(r2[2]) - f32(r2[0])) / f32(r2[1])) + f32(1.5))
    text = free_block("! Nickel, bank 1 (low angles)", *r1, counts(n1, 300, [25.2, 29.2], 900.0, 0.3, r1[0], r1[1]))
    text += free_block("! Nickel, bank 2 (high angles)", *r2,
                       counts(n2, 150, [65.0, 77.3], 500.0, 0.4, r2[0], r2[1]))
    common = dict(job=1, nba=0, iwg=0, ilo=0, res=0, uni=0, ins=0, prf=1, lambda1=1.594, lambda2=1.594, ratio=0.0,
                  cthm=0.0, mur=0.0, mur2=0.0, cos2t=True, zero_code=0.0, codes=[0.0] * 6)
    # Ls2 4: the control-file reader gives it to the pattern of the range line (pattern 1).
    p1 = dict(common, npr=5, ioc=1, ppl=0, ls2=4, asylim=50.0, wdt=8.0, excluded=[(0.0, 12.0)], zero=0.02, bkpos=40.0,
              coef=[300.0, -2.0, 0.5, 0.0, 0.0, 0.0], thmin=f32(r1[0]), thmax=f32(r1[2]), step=f32(r1[1]), npts=n1)
    p2 = dict(common, npr=7, ioc=0, ppl=1, asylim=40.0, wdt=6.0, excluded=[], zero=-0.01, bkpos=90.0,
              coef=[150.0, 1.0, 0.0, 0.0, 0.0, 0.0], thmin=f32(r2[0]), thmax=f32(r2[2]), step=f32(r2[1]), npts=n2)
    return dict(name="two_banks", title="Nickel, two detector banks of one neutron data file", nph=1, cry=0, pcr=1,
                rpa=1, sym=0, ncy=8, eps=0.1, relax=(1.0, 1.0, 1.0, 1.0), refined=0, data_code=["banks", "banks"],
                # The reader gives a data-file name without a dot the extension ".dat".
                data_ext=[".dat", ".dat"],
                w_pat=[0.6, 0.4], patterns=[p1, p2], files={"setup_banks.dat": text})


def xy_file(heading, x, y):
    rows = ["XYDATA"] + heading
    rows += ["%10.2f%12.2f%10.3f" % (x[i], y[i], np.sqrt(y[i])) for i in range(len(x))]
    return rows


def tof_ed():
    """setup_tof_ed.pcr: a time-of-flight pattern (Job -1, Npr 10) with a resolution file of
    Res 5 (setup_tofbank.irf), and an energy-dispersive X-ray pattern (Job 0, Uni 2), each on an
    X,Y,sigma file written here."""
    tof_head = ["TITLE backscattering bank", "INSTRUMENT test diffractometer", "! t in microseconds",
                "! counts per channel", "! sigma from counts"]
    ed_head = ["TITLE energy scan, fixed angle", "DETECTOR germanium", "! E in keV", "! counts", "! sigma"]
    tx = [2000.0 + 10.0 * i for i in range(100)]
    ex = [10.0 + 0.1 * i for i in range(300)]
    ty = [int(round(400 + 800 * np.exp(-((t - 2300.0) / 20.0) ** 2) + 500 * np.exp(-((t - 2650.0) / 25.0) ** 2)))
          for t in tx]
    ey = [int(round(120 + 600 * np.exp(-((e - 21.4) / 0.2) ** 2) + 300 * np.exp(-((e - 30.3) / 0.25) ** 2)))
          for e in ex]
    irf = ["Time-of-flight bank 1, backscattering", "! conversion and peak shape of the bank", "TWOTH 145.0",
           "D2TOF 6000.0 -2.0 1.2", "SIGMA 40.0 20.0 1.5", "GAMMA 0.5 0.2 0.0", "ALFBE 0.08 0.03 0.1 0.02", "END"]
    # As the reader leaves them: Ioc 1 with a resolution file; Iabscor 2 of a new job where the
    # wavelength line's muR is 0.
    p1 = dict(job=-1, npr=10, nba=0, iwg=0, ilo=0, res=5, uni=1, ins=10, prf=1, ioc=1, ppl=0, ls2=4, iabscor=0,
              wdt=7.5,
              excluded=[], zero=0.5, zero_code=0.0, cos2t=True, bkpos=2500.0, coef=[400.0, 5.0, 0, 0, 0, 0],
              codes=[0.0] * 6,
              # Dtt1 and Dtt2 of the control file plus those of the resolution file; its bank angle.
              dtt1=f32(f32(1.5) + f32(6000.0)), dtt1_code=0.0, dtt2=f32(f32(-0.5) + f32(-2.0)), bank=145.0,
              thermal=(0.5, 6100.0, -1.0, 0.35, 2.5),
              irf=dict(file="tofbank.irf", d2tof=(6000.0, -2.0, 145.0, 1.2), sigma=(40.0, 20.0, 1.5),
                       gamma=(0.5, 0.2, 0.0), alfbe=(0.08, 0.03, 0.1, 0.02)),
              reader_lines=[" => Heading of input data file X,Y,sigma", ""] + [" -> " + h for h in tof_head],
              thmin=f32(tx[0]), thmax=f32(tx[-1]), step=f32(10.0), npts=len(tx))
    p2 = dict(job=0, npr=5, nba=0, iwg=0, ilo=0, res=0, uni=2, ins=10, prf=1, ioc=1, ppl=0, iabscor=2, wdt=5.0,
              excluded=[], zero=0.0, zero_code=0.0, cos2t=False, bkpos=25.0, coef=[120.0, -1.0, 0, 0, 0, 0],
              codes=[0.0] * 6, dtt1=42.0, dtt1_code=0.0, dtt2=0.1, bank=10.5,
              reader_lines=[" => Heading of input data file X,Y,sigma", ""] + [" -> " + h for h in ed_head],
              thmin=f32(round(ex[0], 2)), thmax=f32(round(ex[-1], 2)), step=f32(0.1), npts=len(ex))
    return dict(name="tof_ed", title="Nickel: time of flight with a resolution file, and energy-dispersive X-rays",
                nph=1, cry=0, pcr=1, rpa=0, sym=0, ncy=10, eps=0.2, relax=(0.8, 0.8, 0.8, 0.8), refined=0,
                data_code=["tofbank", "edscan"], data_ext=[".dat", ".dat"], w_pat=[0.75, 0.25], patterns=[p1, p2],
                irf_title="Time-of-flight bank 1, backscattering",
                files={"setup_tofbank.xy": xy_file(tof_head, tx, ty), "setup_edscan.xy": xy_file(ed_head, ex, ey),
                       "setup_tofbank.irf": irf})


def powder_scan(name, title, lo, step, hi, centres):
    """A free-format X-ray scan and the range the reader gives it."""
    n = int(f32(f32(f32(hi) - f32(lo)) / f32(step)) + f32(1.5))
    rows = free_block("! " + title, lo, step, hi, counts(n, 80, centres, 700.0, 0.1, lo, step))
    return {name: rows}, dict(thmin=f32(lo), thmax=f32(hi), step=f32(step), npts=n)


def laue_run():
    """setup_laue.pcr: an X-ray powder pattern and four Laue patterns (Uni 10, integrated):
    spectrum models 1 (Chebychev), 5 (a histogram of five points), 2 (a fixed histogram read from
    spec.his) and 0; absorption models 1 and 2; detector efficiency on a neutron (Job 1) and an
    X-ray (Job 0) pattern. The codes are all 0."""
    files, rng = powder_scan("setup_laue_cw.dat", "Nickel powder, Cu K-alpha", 20.0, 0.05, 40.0, [30.5, 35.4])
    his = [(0.60, 40.0), (0.80, 95.0), (1.00, 160.0), (1.40, 210.0), (1.90, 150.0), (2.60, 70.0)]
    files["setup_laue_spec.his"] = (["TITLE white-beam flux", "XY lambda flux", "! wavelength (A), flux"] +
                                    ["%8.3f %10.2f" % v for v in his])
    p1 = dict(job=0, npr=5, nba=0, iwg=0, ilo=0, res=0, uni=0, ins=0, prf=1, ioc=0, ppl=0, ls2=4, iabscor=2,
              lambda1=1.54056, lambda2=1.54056, ratio=0.0, cthm=0.0, asylim=60.0, mur=0.0, mur2=0.0, wdt=8.0,
              excluded=[], zero=0.0, zero_code=0.0, cos2t=False, bkpos=40.0, coef=[80.0, 0.5, 0, 0, 0, 0],
              codes=[0.0] * 6, **rng)
    flux = [0.0] * 60
    for k in range(10):
        flux[6 * k] = k + 1.0
    flux[1], flux[8], flux[59] = 0.1, 0.2, -0.5
    laue1 = dict(files=["lx1a.int", "lx1b.int"], stl=(0.05, 0.75), delta=0.01, inc=1, lambdas=(0.5, 3.5, 1.0),
                 flux=flux, abs=1, det=1,
                 abs_coef=[0.9, 0.1, 0.2, 0.3] + [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5,
                                                  0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.1, 1.2, 1.3],
                 eff=[0.95, 0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.02])
    laue2 = dict(files=["lx2.int"], stl=(0.02, 0.60), delta=0.005, inc=5,
                 histogram=[(0.5, 100.0, 0.0), (1.0, 200.0, 0.0), (1.5, 180.0, 0.0), (2.0, 150.0, 0.0),
                            (3.0, 60.0, 0.0)],
                 abs=2, abs_coef=[0.1, 0.2, 0.3, 0.4, 0.5, 0.6], det=1, eff=[0.9, 0, 0.1, 0, 0, 0] + [0.0] * 6)
    laue3 = dict(files=["lx3.int"], stl=(0.02, 0.60), delta=0.01, inc=2, histogram_file="spec.his", histogram=his,
                 abs=0, det=0)
    # A Delta(sinTheta/Lambda) of 0 is read as 0.01.
    laue4 = dict(files=["lx4.int"], stl=(0.01, 0.50), delta=0.01, inc=0, abs=0, det=0)
    pats = [p1]
    for job, iwg, lz in ((1, 0, laue1), (0, 1, laue2), (1, 2, laue3), (0, 0, laue4)):
        pats.append(dict(job=job, npr=0, nba=0, iwg=iwg, ilo=0, res=0, uni=10, ins=0, int=1, excluded=[], laue=lz))
    return dict(name="laue", title="Nickel powder and four Laue patterns: spectrum, absorption and efficiency models",
                nph=1, cry=0, pcr=1, rpa=0, sym=0, ncy=5, eps=0.1, relax=(1.0, 1.0, 1.0, 1.0), refined=0,
                data_code=["cw", "lx1", "lx2", "lx3", "lx4"], data_ext=[".dat", ".int", ".int", ".int", ".int"],
                # The reader divides the weights by their sum.
                w_pat=[0.2] * 5, patterns=pats, files=files)


def cry_run(cry, name, title, data_code, data_ext, ncy, pcr, refined):
    """A run on integrated intensities (Cry 1) or a global search (Cry 2 Monte Carlo, Cry 3
    annealing) with one X-ray powder pattern of setup_cryscan.dat. The control-file reader reads no
    instrument or background line for such a run and sets Npr, Nba, Nex, Res and Ste to 0, so the
    pattern's block lists a new job's values (background origin 40)."""
    files, rng = powder_scan("setup_cryscan.dat", "Iron oxide, X-ray scan", 15.0, 0.04, 35.0, [21.3, 30.1])
    pc = dict(job=0, npr=0, nba=0, iwg=0, ilo=0, res=0, uni=0, ins=0, excluded=[], zero=0.0, zero_code=0.0,
              cos2t=False, bkpos=40.0, coef=[0.0] * 6, codes=[0.0] * 6, **rng)
    # Cry 1 marks the pattern as integrated data: no pattern block, no data read.
    pc["int"] = 1 if cry == 1 else 0
    return dict(name=name, title=title, nph=1, cry=cry, pcr=pcr, rpa=0, sym=0, ncy=ncy, eps=0.1,
                relax=(1.0, 1.0, 1.0, 1.0), refined=refined, data_code=[data_code], data_ext=[data_ext], w_pat=[1.0],
                patterns=[pc], files=files)


def cry1():
    return cry_run(1, "cry1", "Integrated intensities of a powder pattern, run mode 1", "cryscan", ".dat", 5, 1, 0)


def cry2():
    # The single-pattern layout: the data file is the one of the command line.
    return cry_run(2, "cry2", "COMMMonte Carlo search on a powder pattern", "cryscan", "", 5, 1, 1)


def cry3():
    # The single-pattern layout too, with the annealing block in place of the Monte Carlo one.
    return cry_run(3, "cry3", "Simulated annealing on a powder pattern", "cryscan", "", 5, 1, 1)


FIXTURES = [pbso4, xray, tof, two_banks, tof_ed, laue_run, cry1, cry2, cry3]


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in FIXTURES:
        fx = make()
        for name, rows in fx.get("files", {}).items():
            with open(os.path.join(ROOT, "refinement", "tests", "data", name), "w") as f:
                f.write("\n".join(rows) + "\n")
        source = listing(fx).fortran()
        with built_program(source, "golden", ("-ffree-line-length-none",)) as exe:
            work = os.path.dirname(exe)
            subprocess.run([exe], check=True, cwd=work)
            for ext in UNITS:
                with open(os.path.join(work, "job." + ext)) as f:
                    text = f.read()
                target = os.path.join(OUT, "%s.%s" % (fx["name"], ext))
                if text:
                    with open(target, "w") as g:
                        g.write(text)
                elif os.path.exists(target):
                    os.remove(target)


if __name__ == "__main__":
    main()
