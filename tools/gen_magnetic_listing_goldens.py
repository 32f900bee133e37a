#!/usr/bin/python3
"""Writes the golden main-listing, summary and .rpa records of the magnetic results listing.

One atom "Fe1" of a monoclinic magnetic phase (5, 6, 7 A, beta 95 deg) in each of the five
moment descriptions: Cartesian and spherical (both with imaginary components), basis-function
coefficients, multi-helix and user-defined. Slot s (6..15) starts at 0.5 + s/8 (the spherical
angle slots at 10 s, MagPh at 0.25) and is driven by parameter s - 5 with the least-squares
shift 1/64, relaxation and multiplier 1 and variance (s/1024)^2, so values, shifts and sigmas
are exact binary fractions. numpy computes the derived quantities: the modulus of the real
and imaginary moments and their sigmas (gradient propagation), and the components of the
spherical moments along the unit cell axes (frame with c along z and b in the y-z plane) with
their sigmas (Jacobian by central differences). gfortran then writes every record with the
formats of the listing, so the golden text is the compiler's reading of those formats.

Run with Debian's /usr/bin/python3 from any directory (needs gfortran):

    /usr/bin/python3 tools/gen_magnetic_listing_goldens.py

Output: refinement/tests/data/magnetic/<case>.out, .sum and .rpa.
"""
import math
import os
import shutil
import subprocess

import numpy as np

from gfortran_helpers import built_program
from gen_moment_conversion_fixtures import jacobian, modulus, spherical_components

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "magnetic")
CELL = (5.0, 6.0, 7.0, 90.0, 95.0, 90.0)
LAB = "'Fe1   '"


def lit(x):
    return f"{float(x):.9e}"


def fmt_items(items):
    out = []
    for it in items:
        if isinstance(it, str):
            out.append("'" + it.replace("'", "''") + "'")
        elif isinstance(it, (int, np.integer)):
            out.append(str(int(it)))
        else:
            out.append(lit(it))
    return ", ".join(out)


class Prog:
    def __init__(self):
        self.lines = []

    def w(self, unit, fmt, *items):
        body = fmt_items(items)
        f = fmt.replace("'", "''")
        self.lines.append(f"  write({unit},'{f}') {body}" if items else f"  write({unit},'{f}')")


def slot_values(spher):
    v, d, s = {}, {}, {}
    for k in range(6, 16):
        v0 = 10.0 * k if spher and k in (7, 8, 10, 11) else 0.5 + k / 8.0
        if k == 12:
            v0 = 0.25
        v[k], d[k], s[k] = v0 + 1.0 / 64.0, 1.0 / 64.0, k / 1024.0
    return v, d, s


def imod(v, first):
    R = [v[first], v[first + 1], v[first + 2]]
    return modulus(CELL, R)


def imod_sigma(v, s, first):
    R = np.array([v[first], v[first + 1], v[first + 2]])
    C = np.diag([s[first] ** 2, s[first + 1] ** 2, s[first + 2] ** 2])
    g = jacobian(lambda r: modulus(CELL, r), R, [1e-6] * 3)[0]
    return float(np.sqrt(g @ C @ g))


def sph(v, s, first):
    x = np.array([v[first], v[first + 1], v[first + 2]])
    C = np.diag([s[first] ** 2, s[first + 1] ** 2, s[first + 2] ** 2])
    m = spherical_components(CELL, x)
    J = jacobian(lambda y: spherical_components(CELL, y), x, [1e-6, 1e-5, 1e-5])
    sig = np.sqrt(np.abs(np.einsum("ik,kl,il->i", J, C, J)))
    return m, sig


def trunc(x):
    return int(np.float32(x))


def nint(x):
    return int(math.floor(x + 0.5)) if x >= 0 else -int(math.floor(-x + 0.5))


def restraints(p, unit):
    n, S, chi2, S2 = 3, np.float32(0.75), np.float32(1.25), np.float32(1500.0)
    sm = np.float32(np.float32(n) * chi2) * S
    p.w(unit, "(/,a,/,a,i2,a,g12.3,4x,a,f12.5,/,a,g12.3,/,a,g12.3)", " => Restraints(mag):",
        "         Sum{W(Mobs-Mcal)**2}/", n, " =", S, " SM/S2 =", sm / S2, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
        "    S2=     Sum{w(yobs-ycal)**2} =", S2)
    p.w(unit, "(a,i2,a,f10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", n, "}=", 0.125)


def lab_items():
    return ["Fe1   "]


def cartesian(p):
    v, d, s = slot_values(False)
    M, sM = imod(v, 6), imod_sigma(v, s, 6)
    I, sI = imod(v, 9), imod_sigma(v, s, 9)
    p.w(7, "(2(/,/,a))", " => Magnetic moment parameters, shifts, and standard deviations",
        " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas")
    p.w(8, "(/,a,/,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
        "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas")
    vds = lambda k: [v[k], d[k], s[k]]
    p.w(7, "(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)", *lab_items(), *vds(6), *vds(7), *vds(8), M, sM, *vds(12))
    p.w(7, "(9x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)", *vds(9), *vds(10), *vds(11), I, sI, *vds(12),
        "-> Imaginary components")
    p.w(8, "(1x,a,1x,3(f7.3,'(',i3,')',1x),2x,2(f7.4,'(',i4,')',3x))", *lab_items(), v[6], trunc(1000 * s[6]), v[7],
        trunc(1000 * s[7]), v[8], trunc(1000 * s[8]), M, trunc(10000 * sM), v[12], trunc(10000 * s[12]))
    p.w(2, "(a,a,5f10.5)", "MOMR ", *lab_items(), v[6], v[7], v[8], M, v[12])
    p.w(2, "(a,5f10.5)", "SIGM     ", s[6], s[7], s[8], sM, s[12])
    p.w(8, "(6x,3(f7.3,'(',i3,')',1x),2x,f7.4,'(',i4,')',a)", v[9], trunc(1000 * s[9]), v[10], trunc(1000 * s[10]),
        v[11], trunc(1000 * s[11]), I, trunc(10000 * sI), "-> Imag. components")
    p.w(2, "(a,a,4f10.5)", "MOMI ", *lab_items(), v[9], v[10], v[11], I)
    p.w(2, "(a,4f10.5)", "SIGM     ", s[9], s[10], s[11], sI)


def spherical(p):
    v, d, s = slot_values(True)
    p.w(7, "(/,/,a,/,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
        " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas ")
    p.w(8, "(/,a,/,/,a,/,a,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
        "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
        "          Mx      sMx      My      sMy      Mz      sMz")
    vds = lambda k: [v[k], d[k], s[k]]
    p.w(7, "(1x,a,2x,3(3f8.3,1x),3f7.4)", *lab_items(), *vds(6), *vds(7), *vds(8), *vds(12))
    p.w(7, "(9x,3(3f8.3,1x),a)", *vds(9), *vds(10), *vds(11), "-> Imaginary components")
    m, sg = sph(v, s, 6)
    p.w(8, "(1x,a,1x,3(f8.3,'(',f6.3,')',1x),2x,f7.4,'(',i4,')')", *lab_items(), v[6], s[6], v[7], s[7], v[8], s[8],
        v[12], trunc(10000 * s[12]))
    p.w(8, "(1x,a,1x,3(f8.3,'(',f6.3,')',1x))", "    ", m[0], sg[0], m[1], sg[1], m[2], sg[2])
    p.w(2, "(a,a,4f10.5)", "SPHR ", *lab_items(), v[6], v[7], v[8], v[12])
    p.w(2, "(a,4f10.5)", "SIGM     ", s[6], s[7], s[8], s[12])
    mi, si = sph(v, s, 9)
    p.w(8, "(8x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components')", v[9], s[9], v[10], s[10], v[11], s[11])
    p.w(8, "(6x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components',/)", mi[0], si[0], mi[1], si[1], mi[2], si[2])
    p.w(2, "(a,a,3f10.5)", "SPHI ", *lab_items(), v[9], v[10], v[11])
    p.w(2, "(a,3f10.5)", "SIGM     ", s[9], s[10], s[11])


def basis(p):
    v, d, s = slot_values(False)
    p.w(7, "(/,5(a,/))", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
        " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
        "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
        "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
        "          MPhas     dMPhas   sMPhas")
    p.w(8, "(/,/,a,/)", " ==>  COEFFICIENTS OF BASIS VECTORS: ")
    p.w(8, "(a)", "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients")
    p.w(8, "(6x,9(a,i1,a,i1,a))", "  C", 1, ":", 0, "  ", "  C", 2, ":", 1, "  ", "  C", 3, ":", 0, "  ")
    p.w(8, "(a)", " ")
    order = [6, 7, 8, 9, 10, 11, 13, 14, 15, 12]
    items = lab_items()
    for k in order:
        items += [v[k], d[k], s[k]]
    p.w(7, "(3x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", *items)
    items = lab_items()
    for n in range(1, 10):
        k = order[n - 1]
        items += ["C", n, "=", v[k], "(", nint(10000 * s[k]), ")"]
    items += ["Phase/2pi=", v[12], "(", nint(10000 * s[12]), ")"]
    grp = "3(1x,a,i1,a,f9.4,a,i4,a)"
    p.w(8, f"(3x,a,{grp},/,9x,{grp},/,9x,{grp},/,10x,a,f9.4,a,i4,a)", *items)


def helix(p):
    v, d, s = slot_values(True)
    p.w(7, "(/,/,a,/,a,/,a)", " => Magnetic moment parameters, shifts, and standard deviations",
        "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
        "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas")
    p.w(8, "(/,/,a,/,a,/,a)", " => Magnetic moment parameters and standard deviations",
        "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
        "             sMr       sMi      sChi      sPhi    sTheta     sPhas")
    slots = [6, 7, 8, 9, 10, 12]
    items = lab_items()
    for k in slots:
        items += [v[k], d[k], s[k]]
    p.w(7, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", *items)
    p.w(8, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4))", *lab_items(), *[v[k] for k in slots], *[s[k] for k in slots])


def user(p):
    v, d, s = slot_values(False)
    p.w(7, "(/,5(a,/))", " =>   User-defined Magnetic Parameters :",
        " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
        "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
        "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
        "              P15      dP15      sP15")
    p.w(8, "(/,a,/,/,4(a,/))", " ==>  User-defined Magnetic Parameters",
        " Name       P6       P7        P8        P9       P10       P11",
        "           sP6      sP7       sP8       sP9      sP10      sP11",
        "           P12      P13       P14       P15                    ",
        "          sP12     sP13      sP14      sP15     ")
    items = lab_items()
    for k in range(6, 16):
        items += [v[k], d[k], s[k]]
    p.w(7, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", *items)
    items = lab_items() + [v[k] for k in range(6, 12)] + [s[k] for k in range(6, 12)]
    items += [v[k] for k in range(12, 16)] + [s[k] for k in range(12, 16)]
    p.w(8, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4),/,9x,4(1x,f9.4),/,9x,4(1x,f9.4))", *items)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in (("cartesian", cartesian), ("spherical", spherical), ("basis", basis), ("helix", helix),
                       ("user", user)):
        p = Prog()
        body(p)
        restraints(p, 7)
        restraints(p, 8)
        src = ["program golden", "  implicit none",
               "  open(7, file='g.out', status='replace')", "  open(8, file='g.sum', status='replace')",
               "  open(2, file='g.rpa', status='replace')"] + p.lines + \
              ["  close(7)", "  close(8)", "  close(2)", "end program golden", ""]
        with built_program("\n".join(src), "golden", ["-ffree-line-length-none"]) as exe:
            tmp = os.path.dirname(exe)
            subprocess.run([exe], check=True, cwd=tmp)
            for ext in ("out", "sum", "rpa"):
                shutil.copy(os.path.join(tmp, "g." + ext), os.path.join(OUT, f"{name}.{ext}"))


if __name__ == "__main__":
    main()
