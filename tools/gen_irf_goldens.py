#!/usr/bin/python3
"""Golden resolution files (.irf) of the editor's writer, one per kind 0 and -1 to 6.

Source: gfortran (GNU Fortran run time), the reference for the fixed layouts. The cases
below become one small Fortran program that writes each file with the edit descriptors of
the editor's lines (F12.4, F12.5, F14.5, F15.4, F15.6, I4, I6, with real(4) values as the
dialog holds them); the editor's test (editor/tests/kedlo_irf_file_test.cpp) builds the
same contents, writes them and compares byte for byte, reads them back and reads them with
the refinement program's resolution reader. Keep the values here and in the test alike.

Output: editor/tests/data/irf/kind_<k>.irf (k = m1, 0, 1 ... 6).
Run: /usr/bin/python3 tools/gen_irf_goldens.py     (needs gfortran on PATH)
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "editor", "tests", "data", "irf")

JOBT = ["XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"]
GEOM = ["GEOM BRAG", "GEOM DEBY", "GEOM SYNC ", "GEOM PSD ", "GEOM TRMB", "GEOM TRMF "]

CASES = [
    dict(kind=0, title="plain title"),
    dict(kind=-1, title="LaB6 Cu-Ka", jobt=1, prof=(7, (0.0, 0.0, 0.0)),
         wave=(1.54056, 1.54439, 0.5), geom=(3, 0.8), thrg=(10.0, 0.02, 120.0), cthm=0.8,
         rkk=0.0, asym=(0.0213, 0.0365), uvw=[(0.00425, -0.00823, 0.00597, 0.0512, 0.01234, 0.0)]),
    dict(kind=1, title="D2B neutrons", jobt=3, prof=(5, (0.1, 0.2, -0.3)),
         wave=(1.594, 1.594, 0.0), geom=(4, 12.5),
         uvw=[(0.1512, -0.4321, 0.3012, 0.0, 0.0021, 0.0), (0.2, -0.1, 0.05, 0.001, 0.0, 0.0)]),
    dict(kind=2, title="two-wave x-ray", jobt=2, prof=(12, (0.45, 0.0, 0.0)), geom=(6, 0.125),
         cthm=0.7998, rkk=0.5, uvw=[(0.012345, 0.0, 0.00333, 0.0, 0.0, 0.0)]),
    dict(kind=3, title="Debye-Scherrer", jobt=4, geom=(2, 0.0), thrg=(5.0, 0.05, 155.0),
         uvw=[(1.0, -2.0, 3.0, 0.0, 0.0, 0.0), (0.5, -0.25, 0.125, 0.0, 0.0, 0.0)]),
    dict(kind=4, title="width table",
         points=[(10.0 + 15.0 * k, 0.05 + 0.01 * k, 0.02 + 0.003 * k) for k in range(7)]),
    dict(kind=5, title="bank 1 TOF", jobt=5, twoth=145.0, tofrg=(2000.0, 5.0, 20000.0),
         d2tof=(7476.91, -1.54), sigma=(25.31, 10.2, 0.0), gamma=(0.0, 2.5, 0.0),
         d2tot=(7480.2, -2.1, 0.345, 0.012), alfbe=(0.0, 0.0324, 0.5971, 0.0),
         alfbt=(0.0, 0.0, 1.2, 0.0)),
    dict(kind=6, title="bank 2 TOF", jobt=6, d2tof=(7476.91,), sigma=(25.31, 10.2, 0.0),
         alfbe=(0.0, 0.0324, 0.5971, 0.0)),
]


def r4(x):
    return "%r" % float(x)


def reals(values):
    return ", ".join("real(%s, 4)" % r4(v) for v in values)


def statements(case):
    k = case["kind"]
    s = ["open(newunit=u, file='kind_%s.irf', status='replace', action='write')"
         % (("m%d" % -k) if k < 0 else str(k))]
    s.append("write(u, '(a, a, i4)') '%s', ' ireso ', %d" % (case["title"], k))
    w = lambda fmt, *items: s.append("write(u, '%s') %s" % (fmt, ", ".join(items)))
    cm = lambda text: s.append("write(u, '(a)') '%s'" % text)
    if k == 0:
        pass
    elif k != 4 and "jobt" in case:
        cm("!       JOBT")
        cm("JOBT " + JOBT[case["jobt"] - 1])
    if k in (-1, 1, 2, 3):
        if "prof" in case:
            p, sh = case["prof"]
            cm("!      Profile      Shape_1     Shape_2     Shape_3")
            w("(a, i6, 3x, 3f12.4)", "'PROF '", str(p), reals(sh))
        if "wave" in case:
            cm("!         Lambda_1    Lambda_2    Ratio")
            w("(a, 3f12.4)", "'WAVE '", reals(case["wave"]))
        if "geom" in case:
            g, v = case["geom"]
            cm("!   Geometry Type")
            if g in (3, 4, 6):
                w("(a, f12.4)", "'%s'" % GEOM[g - 1], reals([v]))
            else:
                cm(GEOM[g - 1])
        if "thrg" in case:
            cm("!         Th_min       Step        Th_max")
            w("(a, 3f12.4)", "'THRG '", reals(case["thrg"]))
        if "cthm" in case:
            cm("!       Cos(TwoThetaMonochromator)^2")
            w("(a, f12.4)", "'CTHM '", reals([case["cthm"]]))
        if "rkk" in case:
            cm("!     Polarization factor")
            w("(a, f12.4)", "'RKK '", reals([case["rkk"]]))
        if "asym" in case:
            cm("!         S_L         S_D")
            w("(a, 2f12.4)", "'ASYM '", reals(case["asym"]))
        if "uvw" in case:
            cm("!    U-inst      V-inst      W-inst      Eta-inst   X-inst" if k == -1 else
               "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst")
            for row in case["uvw"]:
                w("(6f12.5)", reals(row))
    elif k in (5, 6):
        for key, comment, fmt in [
                ("twoth", "!     TwoThetaBank", "(a, f14.5)"),
                ("tofrg", "!         Tof_min       Step        Tof_max", "(a, 3f12.4)"),
                ("d2tof", "!      Dtt1_i         Dtt2_i" if k == 5 else "!      Dtt1_i", "(a, 2f14.5)"),
                ("sigma", "!      Sig2_i        Sig1_i        Sig0_i", "(a, 3f14.5)"),
                ("gamma", "!      Gamma2_i      Gamma1_i      Gamma0_i", "(a, 3f14.5)"),
                ("d2tot", "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i", "(a, 4f14.5)"),
                ("alfbe", "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i", "(a, 4f14.5)"),
                ("alfbt", "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i", "(a, 4f14.5)")]:
            if key in case:
                v = case[key]
                cm(comment)
                w(fmt, "'%s '" % key.upper(), reals(v if isinstance(v, tuple) else [v]))
    elif k == 4:
        pts = case["points"]
        cm("!   Points")
        w("(i4)", str(len(pts)))
        cm("!     2-Theta     Gaussian-HW   Lorentzian-HW")
        for p in pts:
            w("(f15.4, 2f15.6)", reals(p))
    s.append("close(u)")
    return s


def main():
    os.makedirs(OUT, exist_ok=True)
    body = ["program irf_goldens", "  implicit none", "  integer :: u"]
    for case in CASES:
        body += ["  " + st for st in statements(case)]
    body.append("end program irf_goldens")
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "irf_goldens.f90")
        with open(src, "w") as f:
            f.write("\n".join(body) + "\n")
        subprocess.run(["gfortran", "-ffree-line-length-none", "-o", os.path.join(tmp, "irf"), src], check=True)
        subprocess.run([os.path.join(tmp, "irf")], cwd=OUT, check=True)
    print("wrote", len(CASES), "files to", OUT, file=sys.stderr)


if __name__ == "__main__":
    main()
