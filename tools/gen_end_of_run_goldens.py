#!/usr/bin/python3
"""Writes the fixture and golden files of the end-of-run partition tests.

A two-phase constant-wavelength pattern (asymmetry on the low-angle peaks, shifted zero,
an excluded region that swallows one reflection, a second-wavelength reflection, one beyond
the end of the pattern) is written as a fixture text that the C++ test loads into the
refinement state as the cycles leave it (partition.fix). The observed integrated intensities
are then computed here with numpy in single precision, straight from the definition: each
reflection's share of the observed counts above background under its peak, S1 = sum dx Omega,
S3 = sum dx Omega (y - b)/(yc - b), S2 = sum (dx Omega/(yc - b))^2 var, with Iobs, Fo, Fc,
their deviations, the Bragg R, RF and intensity Chi2 of each phase and the weight fractions
(partition.tsv). The reflection files are written from those numbers by a gfortran program
with the edit descriptors of each layout (fou_F.txt for every Fou, hkl_H.txt for every Hkl,
and, with phase 2 made a profile-matching phase, its own reflection file and the .sav block).
The Fou +-2 files are read back with cctbx (any_reflection_file "=hklf3") and checked
against the numpy values.

Run with Debian's /usr/bin/python3 from any directory (needs numpy, gfortran, python3-cctbx):

    /usr/bin/python3 tools/gen_end_of_run_goldens.py

Output: refinement/tests/data/end_of_run/*.
"""
import math
import os
import subprocess
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "end_of_run")
f = np.float32

# ---- the fixture -------------------------------------------------------------------------------

THMIN, STEP, NPTS = f(20.0), f(0.025), 401
WDT = f(5.0)
ZERO, SYCOS, SYSIN = f(0.01), f(0.02), f(-0.01)
ASYLIM = f(23.0)
LAMBDA = 1.5406
EXCL = (f(29.1), f(29.3))

PHASES = {
    1: dict(scale=f(0.8), eta0=f(0.3), X=f(0.01), P=(f(0.04), f(0.01), f(0.0), f(0.0)), slot95=f(0.0),
            vol=f(300.0), vvar=f(0.04), svar=f(1.0e-4), atz=f(500.0), brind=f(1.0), name="Corundum-like phase",
            spgr="R -3 c", cell=(4.759, 4.759, 12.991, 90.0, 90.0, 120.0)),
    2: dict(scale=f(1.5), eta0=f(0.6), X=f(0.0), P=(f(0.0), f(0.0), f(0.0), f(0.0)), slot95=f(0.003),
            vol=f(120.0), vvar=f(0.01), svar=f(4.0e-4), atz=f(200.0), brind=f(0.9), name="Second phase",
            spgr="P m -3 m", cell=(4.932, 4.932, 4.932, 90.0, 90.0, 90.0)),
}

# (phase, wave code, h, k, l, mult, Tk, q, FF, corr, phi, misfit of the observed intensity)
REFLECTIONS = [
    (1, 1, 0, 1, 2, 6, 21.30, 41.5, 310.0, 1.0, 0.40, 0.12),
    (1, 1, 1, 0, 4, 6, 22.80, 36.2, 95.0, 0.97, 2.10, -0.20),
    (1, 1, 1, 1, 0, 6, 24.10, 32.8, 510.0, 1.0, 3.30, 0.05),
    (1, 1, 0, 0, 6, 2, 25.05, 30.7, 40.0, 1.02, 5.00, 0.30),
    (1, 2, 1, 1, 0, 6, 27.60, 25.9, 510.0, 1.0, 3.30, 0.05),
    (1, 1, 1, 1, 3, 12, 28.90, 23.8, 150.0, 1.0, 1.00, -0.10),  # inside the widened excluded region
    (2, 1, 1, 0, 0, 6, 21.50, 41.0, 220.0, 1.0, 0.00, -0.08),
    (2, 1, 1, 1, 0, 12, 24.30, 32.4, 180.0, 1.0, 3.14159, 0.15),
    (2, 1, 1, 1, 1, 8, 26.20, 28.0, 60.0, 0.99, 0.00, 0.02),
    (2, 1, 2, 0, 0, 6, 29.90, 22.1, 75.0, 1.0, 3.14159, -0.25),
    (2, 1, 2, 1, 0, 24, 30.50, 21.3, 90.0, 1.0, 0.00, 0.0),  # beyond the end of the pattern
]

C4LN2 = f(4.0 * math.log(2.0))
CG = f(2.0 * math.sqrt(math.log(2.0) / math.pi))
CL = f(2.0 / math.pi)
DEG = f(57.29578)


def width(tk):
    return f(f(0.08) + f(0.002) * f(tk - 20.0))


def dspacing(tk):
    return f(LAMBDA / (2.0 * math.sin(math.radians(tk / 2.0))))


def pv(u, eta, H):
    return f(f(f(f(1.0) - eta) * CG * np.exp(-C4LN2 * u) + eta * CL / (f(1.0) + f(4.0) * u)) / H)


def code_word(phase, wave, h, k, l):
    return phase * 2**27 + wave * 2**24 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128)


def position(r):
    ph, _, _, _, _, _, tk, *_ = r
    p = PHASES[ph]
    tk = f(tk)
    th = f(f(tk / f(2.0)) / DEG)
    c = f(np.cos(th))
    shift = f(p["slot95"] + f(SYCOS * c) + f(SYSIN * f(np.sin(f(f(2.0) * th)))))
    return f(f(tk + shift) + ZERO)


def omega(r, x_minus_t):
    ph, _, _, _, _, _, tk, *_ = r
    p = PHASES[ph]
    tk = f(tk)
    H = width(tk)
    eta = f(f(p["X"] * tk) + p["eta0"])
    u = f(f(x_minus_t * x_minus_t) / f(H * H))
    om = pv(u, eta, H)
    if tk <= ASYLIM:
        z = f(x_minus_t / H)
        fa = f(f(f(2.0) * z) * np.exp(-f(z * z)))
        fb = f(fa * f(f(f(4.0) * f(z * z)) - f(3.0)))
        tan1 = f(np.tan(f(f(tk / f(2.0)) / DEG)))
        tan2 = f(np.tan(f(tk / DEG)))
        P1, P2, P3, P4 = p["P"]
        a = f(f(f(1.0) - f(f(f(P1 * fa) + f(P2 * fb)) / tan1)) - f(f(f(P3 * fa) + f(P4 * fb)) / tan2))
        om = f(om * max(f(1.0e-4), a))
    return om, u


def build_pattern():
    x = np.array([f(THMIN + f(STEP * f(i))) for i in range(NPTS)], dtype=np.float32)
    bk = np.array([f(f(150.0) + f(f(2.0) * f(xi - f(20.0)))) for xi in x], dtype=np.float32)
    yc = np.zeros(NPTS, dtype=np.float32)
    yo = np.zeros(NPTS, dtype=np.float32)
    for r in REFLECTIONS:
        ph, wave, h, k, l, m, tk, q, ff, corr, phi, misfit = r
        p = PHASES[ph]
        ic = f(abs(f(f(f(p["scale"] * f(q)) * f(ff)) * f(corr))))
        T = position(r)
        H = width(f(tk))
        for i in range(NPTS):
            d = f(x[i] - T)
            if abs(d) > 8.0 * H:
                continue
            om, _ = omega(r, d)
            yc[i] = f(yc[i] + f(ic * om))
            yo[i] = f(yo[i] + f(f(ic * f(1.0 + misfit)) * om))
    wiggle = np.array([f(3.0 * math.sin(0.7 * i)) for i in range(NPTS)], dtype=np.float32)
    y = np.array([f(f(bk[i] + yo[i]) + wiggle[i]) for i in range(NPTS)], dtype=np.float32)
    var = np.array([f(max(1.0, float(y[i]))) for i in range(NPTS)], dtype=np.float32)
    kr = np.array([0 if EXCL[0] <= x[i] <= EXCL[1] else 1 for i in range(NPTS)], dtype=np.int32)
    return x, y, yc, bk, var, kr


# ---- the partition, from its definition ----------------------------------------------------------


def partition(x, y, yc, bk, var, kr):
    ymax = f(np.max(y))
    eps = f(f(1.0e-6) * ymax)
    ycf = np.array([f(yc[i] + bk[i]) for i in range(NPTS)], dtype=np.float32)  # background included
    thmax = x[-1]
    rows, sums = [], {ph: dict(io=f(0), di=f(0), fo=f(0), df=f(0), chi2=f(0)) for ph in PHASES}
    for k, r in enumerate(REFLECTIONS, start=1):
        ph, wave, h, kk, l, m, tk, q, ff, corr, phi, misfit = r
        p = PHASES[ph]
        tk, q, ff, corr = f(tk), f(q), f(ff), f(corr)
        H = width(tk)
        T = position(r)
        L = R = f(WDT * H)
        if T > thmax:
            continue
        if T >= f(EXCL[0] - L) and T <= f(EXCL[1] + R):
            continue
        i1 = int(f(f(f(f(T - L) - THMIN) / STEP) + f(1.5)))
        i2 = int(f(f(f(f(T + R) - THMIN) / STEP) + f(1.5)))
        i1, i2 = min(NPTS, max(1, i1)), min(NPTS, i2)
        S1 = S2 = S3 = f(0)
        for i in range(i1, i2 + 1):
            if kr[i - 1] == 0:
                continue
            d = f(x[i - 1] - T)
            om, u = omega(r, d)
            if u > f(WDT * WDT):
                continue
            dx = f(x[i] - x[i - 1]) if i < NPTS else f(x[i - 1] - x[i - 2])
            S1 = f(S1 + f(dx * om))
            c = f(ycf[i - 1] - bk[i - 1])
            if abs(c) < eps:
                ratio, g = f(1.0), f(0.0)
            else:
                ratio = f(f(y[i - 1] - bk[i - 1]) / c)
                g = f(f(dx * om) / c)
            S2 = f(S2 + f(f(g * g) * var[i - 1]))
            S3 = f(S3 + f(f(dx * om) * ratio))
        S1 = max(S1, f(1.0e-8))
        if S3 <= f(1.0e-8):
            D, S3 = f(1.0), f(1.0e-8)
            sIr = f(np.sqrt(abs(S2)))
        else:
            D = f(np.sqrt(f(S1 / S3)))
            sIr = f(f(f(np.sqrt(abs(S2))) * f(0.5)) / f(S3 * D))
        scale = p["scale"]
        Ic = f(abs(f(f(f(scale * q) * ff) * corr)))
        Icr, Iobs = f(S1 * Ic), f(S3 * Ic)
        qs = f(q * scale)
        Fo = f(np.sqrt(abs(f(Iobs / qs))))
        Fc = f(np.sqrt(abs(f(Icr / qs))))
        sF = f(f(np.sqrt(abs(f(f(Fc * Fc) + f(abs(S2) / qs))))) - Fc)
        dI = f(Iobs - Icr)
        sig = f(np.sqrt(f(f(f(S3 * dI) * f(S3 * dI)) + f(f(abs(S2) * Icr) * Icr))))
        s = sums[ph]
        s["io"] = f(s["io"] + Iobs)
        s["di"] = f(s["di"] + abs(dI))
        s["fo"] = f(s["fo"] + Fo)
        s["df"] = f(s["df"] + abs(f(Fo - Fc)))
        if sig > f(1.0e-6):
            s["chi2"] = f(s["chi2"] + f(f(dI / sig) * f(dI / sig)))
        rows.append(dict(k=k, r=r, T=T, H=H, d=dspacing(tk), Ic=Ic, Icr=Icr, Iobs=Iobs, sig=sig, Fo=Fo, Fc=Fc, sF=sF,
                         D=D, sIr=sIr, dI=dI, q=q, corr=corr))
    phase_rows = {}
    for ph, s in sums.items():
        rb = f(f(f(100.0) * s["di"]) / max(f(1.0), s["io"]))
        rf = f(f(f(100.0) * s["df"]) / max(f(1.0), s["fo"]))
        phase_rows[ph] = dict(rb=rb, rf=rf, chi2=s["chi2"], io=s["io"])
    # Weight fractions.
    w, sv = {}, {}
    for ph, p in PHASES.items():
        w[ph] = f(f(f(f(p["scale"] * p["vol"]) / p["brind"])) * p["atz"])
        sv[ph] = f(f(p["svar"] / f(p["scale"] * p["scale"])) + f(p["vvar"] / f(p["vol"] * p["vol"])))
    W = f(sum(w.values(), f(0)))
    Tt = f(sum((f(f(w[ph] * w[ph]) * sv[ph]) for ph in PHASES), f(0)))
    for ph in PHASES:
        fr = f(f(f(100.0) * w[ph]) / W)
        phase_rows[ph]["frac"] = fr
        phase_rows[ph]["fsig"] = f(fr * f(np.sqrt(abs(f(sv[ph] + f(Tt / f(W * W)))))))
    return rows, phase_rows, ymax


# ---- the golden files by gfortran -----------------------------------------------------------------


def freal(v):
    """A Fortran expression with exactly the single-precision value v."""
    bits = int(np.array([v], dtype=np.float32).view(np.int32)[0])
    return "transfer(%d, 1.0)" % bits


def fortran_value(v):
    if isinstance(v, str):
        return "'" + v.replace("'", "''") + "'"
    if isinstance(v, (int, np.integer)):
        return str(int(v))
    return freal(f(v))


class Golden:
    def __init__(self):
        self.files = {}

    def write(self, name, fmt, *items):
        self.files.setdefault(name, []).append((fmt, items))

    def program(self):
        lines = ["program goldens", "  implicit none"]
        for u, (name, recs) in enumerate(sorted(self.files.items()), start=20):
            lines.append("  open(%d, file='%s', status='replace', form='formatted')" % (u, name))
            for fmt, items in recs:
                args = ", &\n      ".join(fortran_value(v) for v in items)
                lines.append("  write(%d, '%s') %s" % (u, fmt.replace("'", "''"), args))
            lines.append("  close(%d)" % u)
        lines.append("end program goldens")
        return "\n".join(lines) + "\n"


def fourier(row, fou, jbt2=False):
    ph, wave, h, k, l, m, tk, q, ff, corr, phi, misfit = row["r"]
    ff = f(ff)
    A = f(f(np.sqrt(ff)) * f(np.cos(f(phi))))
    B = f(f(np.sqrt(ff)) * f(np.sin(f(phi))))
    F = f(np.sqrt(f(f(A * A) + f(B * B))))
    Fq = f(F / row["D"])
    sq = f(row["sIr"] * F)
    if sq < f(0.01) and Fq < f(0.01):
        sq = f(1.0)
    phi = f(phi)
    stl = f(f(0.5) / row["d"])
    if fou == 1:
        return "(3I5,4F10.4)", (h, k, l, row["Fc"], phi, row["Fo"], row["sF"])
    if fou == -1:
        return "(3I5,4F10.4)", (h, k, l, F, phi, Fq, sq)
    if fou in (2, 7):
        return "(3I4,2F8.2)", (h, k, l, row["Fo"], row["sF"])
    if fou == -2:
        return "(3I4,2F8.2)", (h, k, l, Fq, sq)
    if abs(fou) == 3:
        return "(3I4,3F12.4,F8.5)", (h, k, l, A, B, Fq, stl)
    if abs(fou) == 4:
        return "(3I4,3F12.4)", (h, k, l, Fq, F, f(phi * DEG))
    if fou == 6:
        return "(3I4,3F12.4)", (h, k, l, f(Fq * f(np.cos(phi))), f(Fq * f(np.sin(phi))), sq)
    return "(3I4,3F12.4)", (h, k, l, A, B, sq)


def write_goldens(rows, phase_rows, g):
    for fou in (1, -1, 2, -2, 3, -3, 4, -4, 6, -6, 7):
        name = "fou_%d.txt" % fou
        for ph in PHASES:
            if fou != 7:
                g.write(name, "(A,I3,1X,A30)", " Phase no.: ", ph, PHASES[ph]["name"].ljust(30))
            for row in rows:
                if row["r"][0] == ph and row["r"][1] == 1:
                    fmt, items = fourier(row, fou)
                    g.write(name, fmt, *items)
    for hkl in (1, 2, -2, 3, 4, 5):
        name = "hkl_%d.txt" % hkl
        for ph, p in PHASES.items():
            nref = sum(1 for r in REFLECTIONS if r[0] == ph)
            if hkl == -2:
                g.write(name, "(A)", ">  h   k   l          Fwhm         F2 ")
            else:
                g.write(name, "(A,I3,1X,A15,1X,I6,A,I8,F8.2,A)", ">Phase no.: ", ph, p["name"][:15].ljust(15), nref,
                        " reflections, N&T: ", 4711, f(295.5), "    (The # of eff. reflections may be lower)")
                g.write(name, "(A,6F12.5)", "!  SPGR: " + p["spgr"] + ";  CELL: ", *[f(c) for c in p["cell"]])
            hdr = {1: " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic",
                   2: "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2",
                   3: "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"}
            if hkl in hdr:
                g.write(name, "(A)", hdr[hkl])
            elif hkl == 4:
                g.write(name, "(A)", "(3i4,2f12.4,i4,3f8.4)")
                g.write(name, "(F8.4,A)", f(LAMBDA), "   0   0")
            elif hkl == 5:
                g.write(name, "(A,F15.4)",
                        "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                        p["atz"])
            for row in rows:
                ph_, wave, h, k, l, m, tk, q, ff, corr, phi, misfit = row["r"]
                if ph_ != ph:
                    continue
                tk, ff = f(tk), f(ff)
                if hkl != 1 and wave != 1:
                    continue
                sint = f(row["sig"] / f(f(row["q"] * p["scale"]) * row["corr"]))
                A = f(f(np.sqrt(ff)) * f(np.cos(f(phi))))
                B = f(f(np.sqrt(ff)) * f(np.sin(f(phi))))
                if hkl == 1:
                    g.write(name, "(I3,3I4,I6,F10.6,F10.3,F10.6,3F9.1)", wave, h, k, l, m, row["d"], tk, row["H"],
                            row["Iobs"], row["Icr"], row["dI"])
                elif hkl == 2:
                    g.write(name, "(3I4,I8,F10.5,F10.4,F10.5,F10.3,F10.4)", h, k, l, m, f(f(0.5) / row["d"]), tk, row["H"],
                            ff, sint)
                elif hkl == -2:
                    g.write(name, "(3I4,F15.6,F15.4)", h, k, l, row["H"], ff)
                elif hkl == 3:
                    g.write(name, "(3I4,I8,3F12.4,F16.4,I5)", h, k, l, m, A, B, tk, row["Icr"], 0)
                elif hkl == 4:
                    g.write(name, "(3I4,2F12.4,A)", h, k, l, ff, sint, "   1")
                else:
                    g.write(name, "(3I4,I5,F14.5,F14.4,2F14.6,F14.5)", h, k, l, m, f(np.sqrt(ff)), tk, row["d"],
                            f(f(6.2831855) / row["d"]), ff)
            if hkl == 1:
                g.write(name, "(A)", "        ")
    # Phase 2 as a profile-matching phase (Jbt 2): its own file and the .sav block (Rpa 2,
    # range 24.3 to 29.9, both ends inclusive).
    p = PHASES[2]
    g.write("phase2_hkl.txt", "(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", " Pattern#", 1, " Phase No: ", 2, p["name"][:20].ljust(20),
            " Lambda: ", f(LAMBDA), " CELL: ", *[f(c) for c in p["cell"]])
    g.write("phase2_hkl.txt", "(2I8,F8.2,3A)", 5, 4711, f(295.5), "  SPGr: ", p["spgr"],
            "  <-- The number of effective reflections may be lower")
    g.write("sav.txt", "(A)", "Two phases at the end of a run".ljust(146))
    g.write("sav.txt", "(2I8,F8.2)", 2, 4711, f(295.5))
    for row in rows:
        ph_, wave, h, k, l, m, tk, *_ = row["r"]
        if ph_ != 2 or wave != 1:
            continue
        # Jbt 2: the intensity and its deviation.
        F2out = max(f(row["Ic"] / row["D"]), f(1.0e-6))
        g.write("phase2_hkl.txt", "(3I4,I5,2F15.3,2(1X,F12.4))", h, k, l, m, max(F2out, f(0.001)),
                max(row["sig"], f(0.002)), f(tk), row["H"])
        if f(24.3) <= f(tk) <= f(29.9):
            g.write("sav.txt", "(4I4,F14.3,F12.4,F12.6)", h, k, l, m, max(row["Iobs"], f(0.001)), f(tk), row["d"])
    g.write("sav.txt", "(I4)", -100)


def g9(v):
    return repr(float(f(v)))


def main():
    os.makedirs(OUT, exist_ok=True)
    x, y, yc, bk, var, kr = build_pattern()
    rows, phase_rows, ymax = partition(x, y, yc, bk, var, kr)
    with open(os.path.join(OUT, "partition.fix"), "w") as o:
        o.write("# pattern: thmin step npts wdt zero sycos sysin asylim ymax lambda excl_low excl_high\n")
        o.write("pattern %s %s %d %s %s %s %s %s %s %s %s %s\n" % (
            g9(THMIN), g9(STEP), NPTS, g9(WDT), g9(ZERO), g9(SYCOS), g9(SYSIN), g9(ASYLIM), g9(ymax), g9(LAMBDA),
            g9(EXCL[0]), g9(EXCL[1])))
        o.write("# phase: n scale eta0 X P1 P2 P3 P4 slot95 vol vvar svar atz brind | name | spgr | cell\n")
        for ph, p in PHASES.items():
            o.write("phase %d %s %s %s %s %s %s %s %s %s %s %s %s %s|%s|%s|%s\n" % (
                (ph, g9(p["scale"]), g9(p["eta0"]), g9(p["X"])) + tuple(g9(v) for v in p["P"]) +
                (g9(p["slot95"]), g9(p["vol"]), g9(p["vvar"]), g9(p["svar"]), g9(p["atz"]), g9(p["brind"]), p["name"],
                 p["spgr"], " ".join(repr(c) for c in p["cell"]))))
        o.write("# refl: phase wave h k l mult H Tk q d FF corr ASFA BSFA phi\n")
        for r in REFLECTIONS:
            ph, wave, h, k, l, m, tk, q, ff, corr, phi, misfit = r
            A = f(f(np.sqrt(f(ff))) * f(np.cos(f(phi))))
            B = f(f(np.sqrt(f(ff))) * f(np.sin(f(phi))))
            o.write("refl %d %d %d %d %d %d %s %s %s %s %s %s %s %s %s\n" % (
                ph, wave, h, k, l, m, g9(width(f(tk))), g9(tk), g9(q), g9(dspacing(tk)), g9(ff), g9(corr), g9(A), g9(B),
                g9(phi)))
        o.write("# point: x y yc(without background) bk var kr\n")
        for i in range(NPTS):
            o.write("point %s %s %s %s %s %d\n" % (g9(x[i]), g9(y[i]), g9(yc[i]), g9(bk[i]), g9(var[i]), kr[i]))
    with open(os.path.join(OUT, "partition.tsv"), "w") as o:
        o.write("# numpy partition: refl k T Icr Iobs sigma Fo Fc sigmaF D sigmaIr\n")
        for row in rows:
            o.write("refl\t%d\t%s\n" % (row["k"], "\t".join(g9(row[n]) for n in
                                                             ("T", "Icr", "Iobs", "sig", "Fo", "Fc", "sF", "D", "sIr"))))
        o.write("# phase n R_Bragg RF Chi2 SumIobs fraction sigma\n")
        for ph, pr in phase_rows.items():
            o.write("phase\t%d\t%s\n" % (ph, "\t".join(g9(pr[n]) for n in ("rb", "rf", "chi2", "io", "frac", "fsig"))))
    g = Golden()
    write_goldens(rows, phase_rows, g)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "goldens.f90")
        with open(src, "w") as s:
            s.write(g.program())
        subprocess.run(["gfortran", "-ffree-line-length-none", "-o", os.path.join(tmp, "goldens"), src], check=True)
        subprocess.run([os.path.join(tmp, "goldens")], cwd=OUT, check=True)
    check_with_cctbx(rows)


def check_with_cctbx(rows):
    from iotbx.reflection_file_reader import any_reflection_file
    for fou in (2, -2):
        path = os.path.join(OUT, "fou_%d.txt" % fou)
        # The reader wants bare records: the phase header lines are dropped in a scratch copy.
        with tempfile.TemporaryDirectory() as tmp:
            bare = os.path.join(tmp, "x.fou")
            with open(path) as src, open(bare, "w") as dst:
                for line in src:
                    if not line.startswith(" Phase no."):
                        dst.write(line)
            arrays = any_reflection_file(bare + "=hklf3").as_miller_arrays()
        data = arrays[0]
        listed = [r for r in rows if r["r"][1] == 1]
        assert data.size() == len(listed), (data.size(), len(listed))
        for (hkl, F, s), row in zip(zip(data.indices(), data.data(), data.sigmas()), listed):
            assert tuple(hkl) == tuple(row["r"][2:5]), (hkl, row["r"])
            if fou == 2:
                assert abs(F - float(row["Fo"])) <= 0.006 and abs(s - float(row["sF"])) <= 0.006, (hkl, F, row["Fo"])
    print("cctbx read back %d reflections of the Fou 2 and -2 files" % len(rows))


if __name__ == "__main__":
    main()
