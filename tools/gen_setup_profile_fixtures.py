#!/usr/bin/python3
"""Expected profile blocks of the run set-up (refinement/tests/data/setup_profile_blocks.txt),
written by gfortran from the block layouts.

Each case states a phase in one pattern the way the C++ test (kv_setup_profile_test.cpp)
builds it: phase slot s holds the value v(s) and the codeword c(s) below (binary fractions, so
both sides hold the same single-precision numbers), the cell is CELL, and the case's controls
(profile function, data kind, scale factors, domains, orientation axes, further parameters)
choose the statements. The Fortran program writes the statements of the block with the block's
formats; the test runs the set-up's block and compares the lines up to the cell-constraint
line. The file holds per case a line "== <name> <number of lines>" and the lines.

Run with Debian's python3 and gfortran installed:
    /usr/bin/python3 tools/gen_setup_profile_fixtures.py
The output is identical when re-run.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_profile_blocks.txt")

CELL = [5.125, 6.25, 7.5, 90.0, 97.5, 90.0]
SCALE_SLOTS = [1, 2, 3, 4, 5, 12] + list(range(20, 35)) + [36, 37, 38]


def v(s):
    """Value of phase slot s (slot 1 a small scale factor, for the G edit descriptor)."""
    if s == 1:
        return 3.0 / 256.0
    return ((s * 13) % 37 - 18) / 8.0


def c(s):
    """Codeword of phase slot s: 0 for every third slot, else 10 (s + 2) +- 0.5."""
    if s % 3 == 0:
        return 0.0
    return 10.0 * (s + 2) + (0.5 if s % 2 else -0.5)


def lit(x):
    if isinstance(x, str):
        return "'" + x.replace("'", "''") + "'"
    if isinstance(x, bool):
        raise TypeError(x)
    if isinstance(x, int):
        return str(x)
    return repr(float(x)) + "e0"


class Case:
    def __init__(self, name):
        self.name = name
        self.statements = []

    def w(self, fmt, *items):
        self.statements.append((fmt, list(items)))


CW_VALUES = ("(/' => Overall scale factor: ',G14.6/' => ETA (p-Voigt) OR M (Pearson VII): ',F8.4/"
             "' => Overall temperature factor: ',F12.5/' => Halfwidth U,V,W: ',3F12.5/' => X and Y parameters: ',2F12.4/"
             "' => Direct cell parameters: ',6F9.4/' => Preferred orientation parameters: ',2F8.4/"
             "' => Asymmetry parameters     : ',4F12.5/' => Strain parameters        : ',3F12.5/"
             "' => Size   parameters        : ',2F12.5)")
CW_CODES = ("(/' => Overall scale factor: ',F8.3/' => ETA (p-Voigt) OR M (Pearson VII): ',F8.3/"
            "' => Overall temperature factor: ',F8.3/' => Halfwidth U,V,W: ',3F8.3/' => X and Y parameters: ',2F8.3/"
            "' => Direct cell parameters: ',6F8.3/' => Preferred orientation parameters: ',2F8.3/"
            "' => Asymmetry parameters     : ',4F8.3/' => Strain parameters        : ',3F8.3/"
            "' => Size   parameters        : ',2F8.3)")
TOF_VALUES = ("(/' => Overall scale factor: ',G14.6/' => T.O.F. Extinction parameter: ',F8.4/"
              "' => Overall temperature factor: ',F12.5/' => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3F12.5/"
              "' => T.O.F. <Unused> Xt,Yt parameters: ',2F12.4/"
              "' => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2F12.5/"
              "' => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3F12.5/"
              "' => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2F12.5/"
              "' => Direct cell parameters: ',6F9.4/' => Preferred orientation parameters: ',2F8.4/"
              "' => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4F12.5/"
              "' => Strain parameters s2,s1,s0: ',3F12.5/)")
TOF_CODES = ("(/' => Codeword - Overall scale factor: ',G13.6/' => Codeword  - T.O.F. Extinction parameter: ',F8.4/"
             "' => Codeword  - Overall temperature factor: ',F12.5/"
             "' => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ',3F12.5/"
             "' => Codewords - T.O.F. <Unused> Xt,Yt parameters: ',2F12.4/"
             "' => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ',2F12.5/"
             "' => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ',3F12.5/"
             "' => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ',2F12.5/"
             "' => Codewords - Direct cell parameters: ',6F9.4/' => Codewords - Preferred orientation parameters: ',2F8.4/"
             "' => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ',4F12.5/"
             "' => Codewords - Strain parameters s2,s1,s0: ',3F12.5/)")


def vs(*slots):
    return [v(s) for s in slots]


def cs(*slots):
    return [c(s) for s in slots]


def domain_fractions(k, ndom, get):
    """The fraction lines of ndom domains, fraction j being slot SCALE_SLOTS[j] (values or codes)."""
    fr = [get(s) for s in SCALE_SLOTS[1:]]
    if ndom < 7:
        k.w("(/A,5F8.3)", " => Domain Fractions ( 1: 5): ", *fr[0:ndom - 1])
    elif ndom < 25:
        k.w("(/A,6F8.3)", " => Domain Fractions ( 1: 6): ", *fr[0:6])
        for g, text in ((1, "                     ( 7:12): "), (2, "                     (13:18): "),
                        (3, "                     (19:24): ")):
            if 6 * g < ndom:
                k.w("(A,6F8.3)", text, *fr[6 * g:min(6 * g + 6, ndom - 1)])


def block(name, npr=5, uni=0, lambda2=False, strain_zero=True, nor=0, naxes=0, nsteps=0, axes=(),
          irf=0, ndom=0, nsf=0, jbt=0, furth=0, limit=None, names=()):
    """The statements of the profile block of phase 1 in pattern 1 with these controls."""
    k = Case(name)
    integrated = abs(irf) == 4
    values = {s: v(s) for s in range(1, 120)}
    if irf == 4:
        k.w("(/A,I3)", " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", 1)
    else:
        k.w("(/A,I3)", " =>-------> PROFILE PARAMETERS FOR PATTERN:", 1)
    if integrated:
        if ndom == 0:
            k.w("(/A,6G14.6)", " => Scale factors ( 1: 6) : ", *vs(*SCALE_SLOTS[0:6]))
            for lo, text in ((7, " => Scale factors ( 7:12) :"), (13, " => Scale factors (13:18) :"),
                             (19, " => Scale factors (19:24) :")):
                if nsf >= lo:
                    k.w("(/A,6G14.6)", text, *vs(*SCALE_SLOTS[lo - 1:lo + 5]))
        else:
            k.w("(/A)", " ==> Scale and Domain Fractions:")
            k.w("(/A,F8.3)", " => Scale factor : ", v(1))
            domain_fractions(k, ndom, v)
        k.w("(/A,7F14.4/A,6F14.4/A,F14.4/)", " => Extinction  parameters: ", *vs(13, 14, 15, 16, 17, 18, 19),
            " => Direct cell parameters: ", *CELL, " => Lambda/2    parameters: ", v(35))
    elif uni == 1:
        k.w(TOF_VALUES, *vs(1, 17, 2, 3, 4, 5, 15, 16, 34, 51, 46, 47, 48, 49, 50), *CELL,
            *vs(12, 13, 14, 35, 36, 37, 18, 19, 20))
        if npr == 10:
            k.w("(A,4F10.4)", " => Thermal alpha0t,beta0t,alpha1t,beta1t (thermal-neutron peak shape): ",
                *vs(60, 61, 62, 63))
    else:
        k.w(CW_VALUES, *vs(1, 17, 2, 3, 4, 5, 15, 16), *CELL, *vs(12, 13, 14, 35, 36, 37, 18, 19, 20, 34, 51))
    if lambda2:
        k.w("(A,3F10.5)", " => U2,V2,W2 for lambda(2) :", *vs(43, 44, 45))
    if npr == 11:
        k.w("(A,3F10.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", *vs(46, 47, 48))
        k.w("(A,2F10.5)", " => Split pV right EtaR0 and Xr parameters: ", *vs(49, 50))
        k.w("(A,2F10.5)", " => Left and right Par (FWHM ~ Par/tanT):", *vs(41, 42))
    elif npr == 4:
        k.w("(A,2F10.5)", " => Further shape parameters :", *vs(41, 42))
    elif npr == 12 or (npr == 7 and uni == 0):
        k.w("(A,2F10.5)", " => Further shape parameters (S_L and D_L):", *vs(41, 42))
        k.w("(A/A)", "    S_L is source width/detector distance", "    D_L is detector width/detector distance")
    if nor in (2, 3):
        k.w("(A)", " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)")
        k.w("(I6,I6)", naxes, nsteps)
        k.w("(A)", "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)")
        for f in range(1, naxes + 1):
            k.w("(3F6.2,2(F12.4,F9.3))", *axes[f - 1], v(83 + 2 * f), c(83 + 2 * f), v(84 + 2 * f), c(84 + 2 * f))
    # The codewords.
    if integrated:
        if ndom == 0:
            k.w("(/A,I2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", 1)
            k.w("(/A,6F8.3)", " => Scale factors ( 1: 6): ", *cs(*SCALE_SLOTS[0:6]))
            for lo, text in ((7, " => Scale factors ( 7:12): "), (13, " => Scale factors (13:18): "),
                             (19, " => Scale factors (19:24): ")):
                if nsf > lo - 1:
                    k.w("(/A,6F8.3)", text, *cs(*SCALE_SLOTS[lo - 1:lo + 5]))
        else:
            k.w("(/A)", " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:")
            k.w("(/A,F8.3)", " => Scale factor : ", c(1))
            domain_fractions(k, ndom, c)
        k.w("(/A,7F8.3/)", " => Extinction parameters: ", *cs(13, 14, 15, 16, 17, 18, 19))
    else:
        k.w("(/A,I3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", 1)
        if uni == 1:
            k.w(TOF_CODES, *cs(1, 17, 2, 3, 4, 5, 15, 16, 34, 51, 46, 47, 48, 49, 50, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                               35, 36, 37, 18, 19, 20))
            if npr == 10:
                k.w("(A,4F10.4)", " => Codewords - T.O.F. Thermal alpha0t,beta0t,alpha1t,beta1t: ",
                    *cs(60, 61, 62, 63))
        else:
            strain = cs(18, 19, 20) if strain_zero else [0.0, 0.0, 0.0]
            k.w(CW_CODES, *cs(1, 17, 2, 3, 4, 5, 15, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 35, 36, 37), *strain,
                *cs(34, 51))
        if lambda2:
            k.w("(A,3F8.3)", " => CU2,CV2,CW2 for lambda(2) :", *cs(43, 44, 45))
        if npr == 11:
            k.w("(A,3F8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", *cs(46, 47, 48))
            k.w("(A,2F8.3)", " => Split pV right CEtaR0 and CXr parameters: ", *cs(49, 50))
            k.w("(A,2F8.3)", " => Left and right CPar (FWHM~Par/TanT):", *cs(41, 42))
        elif npr == 4:
            k.w("(A,2F8.3)", " => Further shape parameters :", *cs(41, 42))
    if furth:
        if jbt == 4:
            k.w("(//A//)", " => TLS parameters : ")
            for i in range(1, furth + 1):
                k.w("((2X,A,F12.4,F12.4))", names[i - 1].ljust(14), v(97 + i), c(97 + i))
        elif jbt == 6:
            if limit is None:
                k.w("(A)", " => Amplitudes of symmetry modes not constrained ")
            else:
                k.w("(A,2F8.4,A)", " => Amplitudes of symmetry modes limited to interval: (", -limit, limit, " )")
    if not strain_zero:  # Str 1 with Strain-Model 0: the generalized strain block
        k.w("(//A//)", " => Generalized Strain parameters and codes")
        k.w("(5G14.5/5F14.5)", *vs(18, 19, 20, 21, 22), *cs(18, 19, 20, 21, 22))
        k.w("(5G14.5/5F14.5)", *vs(23, 24, 25, 26, 27), *cs(23, 24, 25, 26, 27))
    k.w("(/A,A)", " => Cell constraints according to Laue symmetry: ", "2/m  ")
    return k


def harmonics(m):
    """Size model m: the model line, its description is checked elsewhere; here the numbers."""
    k = Case("harmonics%d" % m)
    tables = {
        15: ("    broadening for a monoclinic lattice (b-unique)",
             "    Y00        Y22+        Y22-       Y20         Y44+      Y44-", None,
             "    Y42+       Y42-        Y40", 6, 3),
        16: ("    broadening for a trigonal lattice (hexagonal setting)",
             "    Y00        Y20         Y40        Y43-        Y60       Y63", "       Y66+", None, 7, 0),
        17: ("    broadening for a cubic lattice", "    K00        K41         K61        K62         K81 ", None, None,
             5, 0),
        18: ("    broadening for an orthorhombic lattice ",
             "    Y00        Y20         Y22+       Y40         Y42+      Y44+", None, None, 6, 0),
        19: ("    broadening for a hexagonal lattice ",
             "    Y00        Y20         Y40        Y60         Y66+      Y66-", None, None, 6, 0),
        20: ("    broadening for a trigonal lattice (hexagonal setting)",
             "    Y00        Y20         Y40        Y43+        Y43- ", None, None, 5, 0),
        21: ("    broadening for a tetragonal lattice ",
             "    Y00        Y20         Y40        Y44+        Y44-      Y60", None, "    Y64+       Y64-", 6, 2),
        22: ("    broadening for a triclinic lattice ",
             "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", None, None, 6, 0),
    }
    second, label, tail, label2, n1, n2 = tables[abs(m)]
    first = (" => Coefficients of Cubic Harmonics for anisotropic size " if abs(m) == 17
             else " => Coefficients of Spherical Harmonics for anisotropic size ")
    if tail:
        k.w("(A/A/A,A)", first, second, label, tail)
    else:
        k.w("(A/A/A)", first, second, label)
    k.w("(%dF11.6)" % n1, *vs(*range(51, 51 + n1)))
    k.w("(%dF11.4)" % n1, *cs(*range(51, 51 + n1)))
    if n2:
        k.w("(A)", label2)
        k.w("(%dF11.6)" % n2, *vs(*range(57, 57 + n2)))
        k.w("(%dF11.4)" % n2, *cs(*range(57, 57 + n2)))
    return k


SHKL = {
    14: [("        S_400         S_220", 2, "(2F14.4/2F14.4)")],
    13: [("        S_400         S_220", 2, "(2F14.4/2F14.4)")],
    10: [("        S_400         S_004         S_112", 3, "(3F14.4/3F14.4)")],
    7: [("        S_400         S_004         S_112         S_211", 4, "(4F14.4/4F14.4)")],
    5: [("        S_400         S_004         S_220         S_202", 4, "(4F14.4/4F14.4)")],
    3: [("       S_400        S_040        S_004        S_220        S_202        S_022", 6, "(6F13.4/6F13.4)")],
    2: [("    S_400         S_040         S_004         S_220         S_202", 5, "(5F14.5/5F14.5)"),
        ("        S_022         S_121         S_301         S_103", 4, "(4F14.5/4F14.5)")],
    -2: [("        S_400         S_040         S_004         S_220         S_202", 5, "(5F14.5/5F14.5)"),
         ("        S_022         S_112         S_310         S_130", 4, "(4F14.5/4F14.5)")],
    1: [("    S_400         S_040         S_004         S_220         S_202", 5, "(5F14.5/5F14.5)"),
        ("    S_022         S_211         S_121         S_112         S_310", 5, "(5F14.5/5F14.5)"),
        ("    S_301         S_130         S_103         S_013         S_031", 5, "(5F14.5/5F14.5)")],
    -5: [],
}
LAUE = [" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R", " -3  ", " -3m1", " -31m", " 6/m ",
        "6/mmm", " m3  ", " m3m "]


def shkl(m):
    """The strain block of the codeword listing of Str 1 with Strain-Model m (CW, Npr 5)."""
    k = Case("shkl%d" % m)
    k.w("(//A,A)", " => Generalized S_HKL Strain parameters and codes for Laue Class ", LAUE[abs(m) - 1])
    slot = 18
    for head, n, fmt in SHKL[m]:
        k.w("(A)", head)
        k.w(fmt, *vs(*range(slot, slot + n)), *cs(*range(slot, slot + n)))
        slot += n
    return k


def general_strain_size():
    """Str 3 with Strain-Model 0: the generalized strain block, then the size block."""
    k = Case("general_strain_size")
    k.w("(//A//)", " => Generalized Strain parameters and codes")
    k.w("(5G14.5/5F14.5)", *vs(18, 19, 20, 21, 22), *cs(18, 19, 20, 21, 22))
    k.w("(5G14.5/5F14.5)", *vs(23, 24, 25, 26, 27), *cs(23, 24, 25, 26, 27))
    k.w("(//A//)", " => Generalized Size parameters and codes")
    k.w("(6G12.4/6F12.4)", *vs(51, 52, 53, 54, 55, 56), *cs(51, 52, 53, 54, 55, 56))
    return k


def additional_strain():
    """Strain-Model 9 with Npr 7: the additional strain line and the Lorentzian coefficient."""
    k = Case("additional_strain")
    k.w("(A/5G14.5/5G14.5)", " => Additional strain parameters and codes: ", *vs(21, 22, 23, 24, 25),
        *cs(21, 22, 23, 24, 25))
    k.w("(A)", " =>  Lorentzian strain coeff.+ code ")
    k.w("(2F14.5)", v(33), c(33))
    return k


def cases():
    out = [
        block("cw", npr=5, lambda2=True),
        block("cw_str1", npr=5, strain_zero=False),
        block("tof9", npr=9, uni=1),
        block("tof10", npr=10, uni=1),
        block("tof13", npr=13, uni=1),
        block("npr4", npr=4),
        block("npr7", npr=7),
        block("npr11", npr=11),
        block("npr12", npr=12),
        block("nor2", npr=5, nor=2, naxes=2, nsteps=0, axes=[(1.0, 0.0, 0.0), (0.0, 0.5, 1.0)]),
        block("nor3_none", npr=5, nor=3, naxes=0, nsteps=20),
        block("tls", npr=5, jbt=4, furth=3, names=["T11", "T22", "L33"]),
        block("modes_free", npr=5, jbt=6, furth=2),
        block("modes_limited", npr=5, jbt=6, furth=2, limit=0.5),
    ]
    for nsf in (6, 20):
        out.append(block("scales%d" % nsf, irf=4, nsf=nsf))
    for nd in (1, 7, 13, 24, 25):
        out.append(block("domains%d" % nd, irf=4, ndom=nd))
    out.append(block("domains9_irfm4", irf=-4, ndom=9))
    out += [harmonics(m) for m in (15, 16, 17, 18, 19, 20, 21, 22)]
    out += [shkl(m) for m in (14, 13, 10, 7, 5, 3, 2, -2, 1, -5)]
    out += [general_strain_size(), additional_strain()]
    return out


def fortran(all_cases):
    body = ["program blocks", "  implicit none"]
    for k in all_cases:
        body.append("  write(*,'(a)') '== %s'" % k.name)
        for fmt, items in k.statements:
            line = "  write(*,%s)" % lit(fmt)
            if items:
                line += " &\n    " + ", &\n    ".join(lit(x) for x in items)
            body.append(line)
    body.append("end program blocks")
    return "\n".join(body) + "\n"


def main():
    all_cases = cases()
    with built_program(fortran(all_cases), "blocks", flags=("-ffree-line-length-none",)) as exe:
        text = subprocess.run([exe], check=True, capture_output=True, text=True).stdout
    out, name, blk = [], None, []
    for line in text.split("\n")[:-1]:
        if line.startswith("== "):
            if name:
                out += ["== %s %d" % (name, len(blk))] + blk
            name, blk = line[3:], []
        else:
            blk.append(line)
    out += ["== %s %d" % (name, len(blk))] + blk
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
