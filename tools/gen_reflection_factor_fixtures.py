#!/usr/bin/python3
"""Writes the fixture of the refinement engine's Lorentz, polarisation and absorption factor
tests: an independent transcription of the factor, in double precision with numpy, over a
table of cases covering every geometry code (Ilo), the X-ray and neutron jobs, the footprint
correction, the layered sample, the absorption models (flat, cylinder in both ranges,
transmission plate), the single-constant polarisation (Ins 4), the Ilo 6 factor, the user
corrections (table and polynomial) and the time-of-flight, energy and Q kinds. Run with
Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_reflection_factor_fixtures.py

refinement/tests/data/reflection_lorentz_factor.txt: one case per line, blank-separated
key=value items (lists comma-separated): the pattern's columns, the phase and its layer
coefficients, the reflection (tth: its 2theta, from which sin theta and cos theta follow;
position: the position handed in, tth unless given), and L, the expected factor.

Where the factor's formula is 0/0 or grows without bound the transcription takes the limit:
Ilo 1 at 2theta = alpha gives 0, Ilo 4 where sin(2theta + alpha) = sin(alpha) gives
(mu/sin alpha) exp(-mu/sin alpha), Ilo 6 where a denominator vanishes gives 1 (its value when
theta' = theta; a first denominator below 1e-5 sin^2 theta counts as zero, as
single precision cannot resolve it). A correction table gives its last value at and above its last abscissa.
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "reflection_lorentz_factor.txt")


def sind(x):
    return np.sin(np.radians(x))


def cylinder(mu, s):
    if mu < 3:
        c2 = 0.109561 * np.sqrt(s) - 26.0456 + (25.99978 - 0.01911 * s ** 0.25) * np.exp(-0.024514 * s)
        c3 = s * ((0.871081 * s + 1.219077) * np.sqrt(s) - 0.39499 - 0.2327 * s * s) - 0.02489 - 1.31268 * s * s
        c4 = 0.003045 + 0.018167 * s - 0.03305 * s * s
        return np.exp(-mu * (1.697653 + mu * (c2 + mu * (c3 + mu * c4))))
    c4p = 0.01433902 + s * (0.11075504 + s * (-0.0877629 + s * (0.1002088 - 0.0336778 * s)))
    c5 = (0.013869 - 0.01249 * s) * np.exp(3.27094 * s) + (13.77317 * s + 0.337894) / (1 + 11.53544 * s) ** 1.555039
    c6 = 1.163198 - 0.13576 * np.sqrt(s) + 1.933433 / (1 + 23.12967 * s) ** 1.686715
    c7 = 4.4365e-4 - 0.004259 / (1 + 0.41051 * s) ** 148.4202
    return c7 + (c4p - c7) / (1 + (mu - 3) * c5) ** c6


def user_correction(c, x):
    if c.get("cor", 0) == 1:
        xs, ys = c["tx"], c["ty"]
        if x >= xs[-1]:
            return ys[-1]
        i = max(np.searchsorted(xs, x, side="right") - 1, 0)
        return ys[i] + (x - xs[i]) / (xs[i + 1] - xs[i]) * (ys[i + 1] - ys[i])
    if c.get("kind", 0) == 1:
        return sum(a * x ** k for k, a in enumerate(c["coef"]))
    return 1.0


def factor(c):
    uni = c.get("uni", 0)
    if uni == 1:
        return 0.5 * c["twosb"] * c["r"] ** 4 * user_correction(c, c["position"])
    if uni == 2:
        return c["r"] ** 2
    if uni in (3, 4):
        return 1.0
    ilo, job, ins = c.get("ilo", 0), c.get("job", 0), c.get("ins", 0)
    st, ct, pos = sind(c["tth"] / 2), np.cos(np.radians(c["tth"] / 2)), c["position"]
    s2 = st * st
    xray = job in (0, 2)
    sent0, psd = c.get("sent0", 0.0), c.get("psd", 0.0)
    fs, g = 1.0, 1.0
    if sent0 > 0 and ilo in (0, 3, -1) and xray and st <= sind(sent0 / 2):
        fs = st / sind(sent0 / 2)
    if ilo == 1:
        den = sind(pos - psd)
        if abs(den) < 1e-12:
            return 0.0
        g = 1 + sind(psd) / den
    mu = c.get("mu2", 0.0) if c.get("w", 1) == 2 else c.get("mu1", 0.0)
    lor = 2 * s2 * ct * g
    if ilo in (5, 6):
        a = 1.0
        if xray:
            rm = c["rmua"]
            for j in range(c["phase"] - 1):
                a *= np.exp(-2 * rm[j] / st)
            own = rm[c["phase"] - 1]
            if own > 1e-5:
                a *= 0.5 * (1 - np.exp(-2 * own / st)) / own
        L = a / (2 * s2 * ct)
    elif mu < 1e-6:
        L = 1.0 if ilo == -1 else 1 / lor
    elif ilo == -1:
        L = 1.0
    else:
        a = 1.0
        if ilo in (0, 3, -2):
            ia = c.get("iabscor", 0)
            if ia == 2:
                a = np.exp(-(1.7133 - 0.0368 * s2) * mu + (0.0927 + 0.375 * s2) * mu * mu)
            elif ia == 4:
                a = cylinder(mu, st)
        elif ilo == 2:
            a = np.exp(-mu / ct) / ct
        elif ilo == 4:
            sa, sp = sind(psd), sind(pos + psd)
            den = 1 - sa / sp
            a = (mu / sa) * np.exp(-mu / sa) if abs(den) < 1e-9 else (np.exp(-mu / sp) - np.exp(-mu / sa)) / den
        L = a / lor
    pc = (1 - 2 * s2) ** 2
    K, cthm = c.get("rpolarz", 0.0), c.get("cthm", 0.0)
    if ilo in (0, 1, 2, 3, -2, 4, 6) and (job == 0 or (job == 2 and ilo != -1)):
        if ins == 4:
            L *= 1 - K + K * pc
        elif ilo in (0, 1, 6):
            L *= fs * (1 + cthm * pc)
        elif ilo in (2, 4):
            rc = math.sqrt(cthm)
            L *= fs * (K * (1 + cthm * pc) / (1 + cthm) + (1 - K) * (1 + rc * pc) / (1 + rc))
        else:
            L *= 1 - K + K * pc
    if ilo == 6:
        gam, tp = sent0 / 2, pos / 2
        tg, sg = np.tan(np.radians(gam)), sind(gam)
        d1 = s2 - tg * tg * ct * ct
        s1, s2b = sind(tp + gam), sind(tp - gam)
        if abs(d1) > 1e-5 * s2 and abs(s1) > 1e-12 and abs(s2b) > 1e-12:
            L *= (2 * st * tg / d1) / ((1 / s1 + 1 / s2b) * sg)
    return L * user_correction(c, pos)


TABLE = [(10, 1.0), (50, 1.2), (100, 0.9)]
CASES = [
    dict(name="ilo0 xray", ilo=0, job=0, cthm=0.8, tth=40.0),
    dict(name="ilo0 neutron", ilo=0, job=1, cthm=0.8, tth=40.0),
    dict(name="footprint below sent0", ilo=0, job=0, sent0=30.0, tth=20.0),
    dict(name="footprint above sent0", ilo=0, job=2, sent0=30.0, tth=40.0),
    dict(name="flat absorption", ilo=0, job=0, iabscor=2, mu1=0.5, tth=70.0),
    dict(name="mu off", ilo=0, job=0, iabscor=2, mu1=5e-7, tth=70.0),
    dict(name="cylinder below 3", ilo=3, job=0, iabscor=4, mu1=1.2, rpolarz=0.3, tth=55.0),
    dict(name="cylinder above 3, second wavelength", ilo=-2, job=1, iabscor=4, mu1=0.1, mu2=4.5, w=2, tth=95.0),
    dict(name="ilo1", ilo=1, job=0, psd=10.0, cthm=0.8, tth=50.0),
    dict(name="ilo1 at alpha", ilo=1, job=0, psd=10.0, tth=10.0),
    dict(name="ilo2", ilo=2, job=0, mu1=0.3, rpolarz=0.5, cthm=0.8, tth=60.0),
    dict(name="ilo4", ilo=4, job=2, mu1=0.3, psd=20.0, rpolarz=0.5, cthm=0.8, tth=50.0),
    dict(name="ilo4 limit", ilo=4, job=1, mu1=0.3, psd=20.0, tth=140.0),
    dict(name="layer 2 of 3", ilo=5, job=0, phase=2, rmua=[0.1, 0.2, 0.3], tth=30.0),
    dict(name="layer 1 thin", ilo=5, job=0, phase=1, rmua=[0.0, 0.2, 0.3], tth=30.0),
    dict(name="layer neutron", ilo=5, job=1, phase=3, rmua=[0.1, 0.2, 0.3], tth=30.0),
    dict(name="ilo6 shifted", ilo=6, job=0, sent0=20.0, cthm=0.8, phase=1, rmua=[0.05], tth=40.0, position=40.3),
    dict(name="ilo6 at gamma", ilo=6, job=1, sent0=20.0, phase=1, rmua=[0.0], tth=20.0, position=20.4),
    dict(name="ilo -1 table", ilo=-1, job=0, mu1=0.4, cor=1, tth=70.0),
    dict(name="ins 4", ilo=0, job=0, ins=4, rpolarz=0.4, sent0=30.0, tth=20.0),
    dict(name="table below", ilo=0, job=1, cor=1, tth=5.0),
    dict(name="table inside", ilo=0, job=1, cor=1, tth=70.0),
    dict(name="table at last", ilo=0, job=1, cor=1, tth=100.0),
    dict(name="table above", ilo=0, job=1, cor=1, tth=130.0),
    dict(name="polynomial", ilo=0, job=1, cor=2, kind=1, coef=[1.0, 0.01, -1e-4], tth=60.0),
    dict(name="polynomial constant", ilo=0, job=1, cor=2, kind=1, coef=[1.3], tth=60.0),
    dict(name="tof", uni=1, twosb=1.9, r=1.3, cor=1, position=60.0),
    dict(name="energy", uni=2, r=2.1, cor=1, position=60.0),
    dict(name="q", uni=3, tth=30.0),
]


def fmt(v):
    if isinstance(v, list):
        return ",".join(repr(float(x)) for x in v)
    return repr(v) if not isinstance(v, str) else v


def main():
    lines = ["# Lorentz, polarisation and absorption factor: an independent numpy transcription "
             "(numpy " + np.__version__ + "); written by tools/gen_reflection_factor_fixtures.py"]
    for c in CASES:
        c = dict(c)
        c.setdefault("position", c.get("tth", 0.0))
        c.setdefault("phase", 1)
        if c.get("cor", 0) == 1:
            c["tx"] = [x for x, _ in TABLE]
            c["ty"] = [y for _, y in TABLE]
        L = factor(c)
        name = c.pop("name").replace(" ", "_")
        items = ["case=" + name] + ["%s=%s" % (k, fmt(v)) for k, v in c.items()] + ["L=%r" % float(L)]
        lines.append(" ".join(items))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
