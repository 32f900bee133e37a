#!/usr/bin/python3
"""Writes the fixture of the refinement engine's reflection-row tests: an independent
transcription, in double precision with numpy, of the set-up of one reflection (its position in
the pattern's variable, the displacement and zero terms, the widths of every profile branch and
pattern kind, the layer terms and the intensity factor), over a table of cases. Run with
Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_reflection_row_fixtures.py

The other modules' routines are stand-ins with fixed values that the cases give: the strain
term S, the size term FL, the hkl shift, the resolution file's GGI, CCI, ALFI, BETI (filled
only when Res is not 0) and its shifts (the *_i values); the total width and mixing of the
pseudo-Voigt are the Thompson-Cox-Hastings formula. The phase is cubic (a given), the pattern
neutron with Ilo -1, so the intensity factor is 1 at constant wavelength, sin(theta_B) d^4 at
time of flight, d^2 in energy and 1 for Q and 1/d, times the layer factor.

refinement/tests/data/reflection_rows.txt: one case per line, key=value items: the inputs
(v: the scattering vector, comma-separated) and the expected row: bare, D, Z, P, refs1..refs6,
halfg, halfl, gam.
"""
import math
import os

import numpy as np
from scipy.special import erfc

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "reflection_rows.txt")

DEFAULTS = dict(uni=0, npr=5, pnpr=5, res=0, w=1, a=4.0, lam1=1.5406, lam2=1.5444, zero=0.02, sycos=0.01,
                sysin=-0.02, cos2t=0, dtt1=7000.0, dtt2=-2.0, dtt1t=6900.0, dtt2t=3.0, zerot=5.0, xcross=0.6,
                width=4.0, twosb=1.9, S=0.0, FL=0.0, shift=0.0, ggi=0.0, cci=0.0, alfi=0.0, beti=0.0,
                u1=0.02, v1=-0.01, w1=0.03, u2=0.025, v2=-0.012, w2=0.035, xp=0.01, yp=0.02, gausiz=0.002,
                xi=0.0, shp1=0.0, shp2=0.0, ur=0.03, vr=-0.01, wr=0.04, sig2=0.5, sig1=20.0, sig0=3.0,
                gam2=0.1, gam1=2.0, gam0=0.5, lstr=0.3, alph0=0.01, beta0=0.03, alph1=0.2, beta1=0.004,
                alph0t=0.05, beta0t=0.06, alph1t=0.1, beta1t=0.02, zero_i=0.0, sig0_i=0.0, sig1_i=0.0,
                sig2_i=0.0, gam0_i=0.0, gam1_i=0.0, gam2_i=0.0, alph0_i=0.0, alph1_i=0.0, beta0_i=0.0,
                beta1_i=0.0, layer_axis=0, layer_order=1, v=(1.0, 1.0, 0.0))


def tch(hg, hl):
    p = hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 + \
        0.07842 * hg * hl ** 4 + hl ** 5
    h = p ** 0.2
    q = hl / h
    return h, max(1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3, 1e-6)


def root(x):
    return math.sqrt(max(x, 0.0))


def row(c):
    v = np.array(c["v"], dtype=float)
    a = c["a"]
    s = 0.5 * np.linalg.norm(v) / a  # cubic: sin(theta)/lambda = |v| / (2a)
    d = 0.5 / s
    out = dict(refs5=0.0, refs6=0.0, halfg=0.0, halfl=0.0, gam=0.0, refs1=0.0)
    uni = c["uni"]
    ggi, cci = (c["ggi"], c["cci"]) if c["res"] else (0.0, 0.0)
    alfi, beti = (c["alfi"], c["beti"]) if c["res"] else (0.0, 0.0)
    S, FL, xi = c["S"], c["FL"], c["xi"]
    lam = c["lam1"] if c["w"] == 1 else c["lam2"]
    U, V, W = (c["u1"], c["v1"], c["w1"]) if c["w"] == 1 else (c["u2"], c["v2"], c["w2"])
    zero = c["zero"] + c["zero_i"]
    # layer terms
    L, f = 0.0, 1.0
    ax = c["layer_axis"]
    if ax:
        i = ax - 1
        o = [(i + 1) % 3, (i + 2) % 3]
        r = [int(math.floor(x + 0.5)) if x >= 0 else -int(math.floor(-x + 0.5)) for x in v]
        if r[o[0]] != 0 or r[o[1]] != 0:
            L = v[i] * (1.0 / a) ** 2 * d
        elif r[i] % c["layer_order"] == 0:
            f = float(c["layer_order"])
    lpa = 1.0
    if uni == 0:
        sin2 = s * s * lam * lam
        tan2 = sin2 / (1 - sin2)
        cos = math.sqrt(1 - sin2)
        sin = math.sqrt(sin2)
        tan = math.sqrt(tan2)
        tth = 2 * math.degrees(math.atan(tan))
        bare = tth + c["shift"]
        cs = (1 - 2 * sin2) if c["cos2t"] else cos
        D = c["sysin"] * 2 * sin * cos + c["sycos"] * cs
        Z = zero
        refs4 = sin2
    elif uni == 1:
        sh = c["shift"]
        if c["pnpr"] == 10:
            n = 0.5 * erfc((c["xcross"] - 1 / d) * c["width"])
            bare = n * (zero + c["dtt1"] * d) + (1 - n) * (c["zerot"] + c["dtt1t"] * d - c["dtt2t"] / d)
            D, Z = sh, 0.0
        else:
            bare = c["dtt1"] * d
            D = c["dtt2"] * d * d + sh
            Z = zero
        refs4 = d
        lpa = 0.5 * c["twosb"] * d ** 4
    elif uni == 2:
        eb = c["dtt1"] / d
        bare = eb
        D = c["dtt2"] / d ** 2 + c["shift"]
        Z = zero
        refs4 = d
        lpa = d * d
    else:
        bare = 2 * math.pi / d if uni == 3 else 1 / d
        D, Z, refs4 = 0.0, zero, d
    P = bare + D + Z
    npr = c["npr"]

    def tof(layer):
        s0, s1 = c["sig0"] + c["sig0_i"], c["sig1"] + c["sig1_i"]
        s2 = c["sig2"] + c["sig2_i"] + c["gausiz"]
        sig2 = ggi + s0 + (s1 + (1 - xi) ** 2 * S + s2 * d * d) * d * d
        if layer:
            sig2 += (L * c["dtt1"] * d) ** 2 / 5.5451775
        g0 = c["gam0"] + c["gam0_i"]
        g1 = c["gam1"] + c["gam1_i"] + c["lstr"]
        g2 = c["gam2"] + c["gam2_i"]
        gam = g0 + (g1 + xi * root(S)) * d + (g2 + FL) * d * d + cci
        h, eta = tch(root(5.5451775 * sig2), gam)
        out.update(halfg=sig2, halfl=gam, refs1=h, gam=eta)

    if npr == 7:
        if uni == 0:
            lc = (L * 114.59156 * lam) ** 2 / cos ** 2
            hg = root(ggi + lc + V * tan + W + ((1 - xi) ** 2 * S + U) * tan2 + c["gausiz"] / cos ** 2)
            hl = (FL + c["yp"]) / cos + cci + (c["xp"] + xi * root(S)) * tan
        elif uni == 2:
            hg = root(ggi + W + c["gausiz"] + (V + ((1 - xi) ** 2 * S + U) * eb) * eb)
            hl = FL + c["yp"] + cci + (c["xp"] + xi * root(S)) * eb
        if uni in (0, 2):
            h, eta = tch(hg, hl)
            out.update(halfg=hg, halfl=hl, refs1=h, gam=eta)
        elif uni == 1:
            tof(True)
    else:
        if uni == 0:
            h2 = (S + U) * tan2 + V * tan + W + c["gausiz"] / cos ** 2
            if npr == 11 and P <= 90:
                h2 += c["shp1"] / tan2
            out["refs1"] = root(h2)
            if npr == 11:
                r2 = (c["ur"] + S) * tan2 + c["vr"] * tan + c["wr"] + c["gausiz"] / cos ** 2
                if P > 90:
                    r2 += c["shp2"] / tan2
                out["halfl"] = root(r2)
        elif uni == 1:
            tof(False)
            a0, a1 = c["alph0"] + c["alph0_i"], c["alph1"] + c["alph1_i"]
            b0, b1 = c["beta0"] + c["beta0_i"], c["beta1"] + c["beta1_i"]
            if c["pnpr"] == 10:
                n = 0.5 * erfc((c["xcross"] - 1 / d) * c["width"])
                out["refs5"] = 1 / (n * (a0 + a1 * d) + (1 - n) * (c["alph0t"] - c["alph1t"] / d))
                out["refs6"] = 1 / (n * (b0 + b1 * d) + (1 - n) * (c["beta0t"] - c["beta1t"] / d))
            elif c["pnpr"] == 9:
                out["refs5"] = a0 + alfi + a1 / d
                out["refs6"] = b0 + beti + b1 / d ** 4
            elif c["pnpr"] == 13:
                out["refs5"] = 1 / (a1 * c["twosb"] * d + a0) + alfi
                out["refs6"] = beti + 1 / b0
        elif uni == 2:
            out["refs1"] = root(FL + c["gausiz"] + W + (V + (S + U) * eb) * eb)
        elif uni == 3:
            out["refs1"] = abs(2 * math.pi * (FL + c["gausiz"] + W + (S + V + U / d) / d))
        elif uni == 4:
            out["refs1"] = abs(FL + c["gausiz"] + W + (S + V + U / d) / d)
    out.update(bare=bare, D=D, Z=Z, P=P, refs2=bare, refs3=f * lpa, refs4=refs4)
    return out


CASES = [
    dict(name="cw npr7 strain size layer irf", npr=7, res=1, ggi=0.004, cci=0.002, S=0.01, FL=0.003, xi=0.4,
         layer_axis=1, layer_order=3, shift=0.01),
    dict(name="cw npr7 on the stacking row", npr=7, layer_axis=1, layer_order=3, a=9.0, v=(6.0, 0.0, 0.0)),
    dict(name="cw npr7 no strain model", npr=7, S=0.0, FL=0.001, v=(2.0, 1.0, 1.0)),
    dict(name="cw npr7 second wavelength cos2theta", npr=7, w=2, cos2t=1, v=(3.0, 1.0, 0.0)),
    dict(name="cw npr5", npr=5, S=0.02, v=(2.0, 2.0, 1.0)),
    dict(name="cw npr11 low angle", npr=11, shp1=0.05, shp2=0.07, v=(1.0, 1.0, 1.0)),
    dict(name="cw npr11 high angle", npr=11, shp1=0.05, shp2=0.07, v=(3.0, 3.0, 1.0)),
    dict(name="tof npr7 layer irf", uni=1, npr=7, pnpr=7, res=1, ggi=0.5, cci=0.2, S=3.0, FL=0.4, xi=0.3,
         layer_axis=3, layer_order=2, sig1_i=1.0, gam1_i=0.2, zero_i=2.0, shift=1.5),
    dict(name="tof npr9 tables", uni=1, npr=9, pnpr=9, res=1, ggi=0.3, cci=0.1, alfi=0.02, beti=0.001,
         alph0_i=0.01, beta1_i=0.001, v=(2.0, 1.0, 0.0)),
    dict(name="tof npr10 crossover", uni=1, npr=10, pnpr=10, v=(2.0, 2.0, 0.0), shift=0.7),
    dict(name="tof npr10 far side", uni=1, npr=10, pnpr=10, v=(5.0, 4.0, 2.0)),
    dict(name="tof npr13", uni=1, npr=13, pnpr=13, v=(3.0, 1.0, 1.0)),
    dict(name="tof npr5 no shape", uni=1, npr=5, pnpr=5, v=(3.0, 1.0, 1.0)),
    dict(name="energy npr7", uni=2, npr=7, res=1, ggi=0.01, cci=0.02, S=0.001, FL=0.002, xi=0.5, dtt1=6.2),
    dict(name="energy npr5", uni=2, npr=5, S=0.001, FL=0.002, dtt1=6.2, v=(2.0, 1.0, 1.0)),
    dict(name="q other", uni=3, npr=5, S=0.001, FL=0.002),
    dict(name="q npr7 no widths", uni=3, npr=7),
    dict(name="one over d other", uni=4, npr=5, S=0.001, FL=0.002, v=(2.0, 0.0, 0.0)),
]


def fmt(v):
    if isinstance(v, (tuple, list)):
        return ",".join(repr(float(x)) for x in v)
    return repr(v)


def main():
    lines = ["# Reflection rows: an independent numpy transcription (numpy " + np.__version__ +
             "); written by tools/gen_reflection_row_fixtures.py"]
    for case in CASES:
        c = dict(DEFAULTS)
        c.update(case)
        name = c.pop("name").replace(" ", "_")
        out = row(c)
        items = ["case=" + name] + ["%s=%s" % (k, fmt(v)) for k, v in c.items()]
        items += ["%s=%r" % (k, float(v)) for k, v in out.items()]
        lines.append(" ".join(items))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
