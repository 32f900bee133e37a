#!/usr/bin/python3
"""Writes the golden files of the plot program's exports as gfortran writes them: the pattern
exports (.dat, .xys), the peak list peak.aps and the background points (.bgr), the inputs of
the indexing programs (.dic, .ito, .inp) and of the propagation-vector search (.sat). Each
layout is a Fortran write statement with the edit descriptors of the file's description; the
values are typed here, apart from the C++ code.

Then the goldens are read back by outside readers, and what they read is written down:
- pyobjcryst (python3-pyobjcryst) reads the .dat with its free-format importer and the .xys
  with ImportPowderPattern2ThetaObs(file, 6);
- xyconv -t text (libxy-bin) reads the .xys, peak.aps and the .bgr;
- numpy.loadtxt(comments="!") reads peak.aps and the .bgr;
every reader must give back every point within the decimals written, or the script fails.
The resampling of unequally spaced points is computed with scipy.interpolate.CubicSpline
with the end chords' slopes as first derivatives.

The test plot/tests/pelv_io_files_export_test.cpp (and pelv_io_files_peaks_test.cpp) loads the
profiles of profiles.txt, answers the dialogs by script and compares every file byte for byte.

Run with Debian's /usr/bin/python3 from any directory (gfortran, python3-pyobjcryst,
python3-scipy and libxy-bin installed):

    /usr/bin/python3 tools/gen_tavimore_export_goldens.py

Output: plot/tests/data/export/ (the goldens, profiles.txt, unequal_spline.tsv, readback.tsv).
"""
import math
import os
import subprocess
import tempfile

import numpy
from scipy.interpolate import CubicSpline

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "plot", "tests", "data", "export")


def two(v):
    return round(v, 2)


# The profiles the tests load: name -> title, scattering variable, x, y (all single precision
# from these decimal texts).
PROFILES = {
    "run25": ("run25 test pattern", "2theta", [10 + 0.5 * i for i in range(25)],
              [two(20 + 79.4 * math.exp(-((0.5 * i - 6) / 2.0) ** 2)) for i in range(25)]),
    "peak996": ("largest 99.6", "2theta", [20 + 0.25 * i for i in range(12)],
                [two(10 + 89.6 * math.exp(-((0.25 * i - 1.5) / 0.5) ** 2)) for i in range(12)]),
    "overflow": ("counts beyond the field", "2theta", [5.0 + i for i in range(11)],
                 [1500.0, 12000.5, 2500000.0, 333.3, -30.3, 0.0, 7.7, 45678.9, 99999.9, 1.0, 2.0]),
    "first": ("first profile", "2theta", [10.0, 11.0, 12.0], [1.0, 2.0, 3.0]),
    "second": ("second profile", "2theta", [30.0, 31.0, 32.0, 33.0], [40.5, 41.25, 42.0, 43.75]),
    "single": ("one point", "2theta", [25.5], [123.456]),
    "unequal": ("unequal steps", "2theta", [10.0, 10.7, 12.1, 13.2, 14.0], [5.0, 9.0, 4.0, 7.5, 6.0]),
}

# Peaks (position, intensity, background) and background points.
PEAKS2 = [(10.5, 1000.0, 50.0), (12.25, 250.0, 50.0)]
PEAKS3 = [(21.37, 812.5, 40.25), (28.44, 1234.75, 38.5), (35.09, 99.125, 36.0)]
PEAKS30 = [(two(10 + 1.37 * k), two(1000 - 25.5 * k), two(50 + 0.5 * k)) for k in range(30)]
BKG = [(10.0, 50.5), (15.25, 48.125), (20.0, 47.0)]
D_PEAKS = [(3.4567, 120.5, 10.0), (2.7712, 88.25, 9.5)]
# The kit's clock in the tests: 5 March 2026, 09:07:30.
DATE = " 5/ 3/2026 at  9: 7:30"


def flit(v):
    return repr(float(v)) if "e" not in repr(float(v)) else "%.9e" % v


def farr(name, vals):
    return "  real :: %s(%d) = [%s]\n" % (name, len(vals), ", ".join(flit(v) for v in vals))


def q(text):
    return "'" + text.replace("'", "''") + "'"


def resample(x, y):
    n = len(x)
    s1 = (y[1] - y[0]) / (x[1] - x[0])
    sn = (y[-1] - y[-2]) / (x[-1] - x[-2])
    cs = CubicSpline(x, y, bc_type=((1, s1), (1, sn)))
    step = (x[-1] - x[0]) / (n - 1)
    xs = [x[0] + i * step for i in range(n)]
    return xs, [float(cs(v)) for v in xs]


def dat_block(name, fname, decimals):
    """Fortran lines that write profile name as a .dat (the points are resampled at their own
    positions, which the spline reproduces)."""
    title, _, x, y = PROFILES[name]
    n = len(x)
    return (f"  open(10, file={q(fname)}, status='replace')\n"
            f"  write(10, '(3(1x,f14.6),2x,a)') {flit(x[0])}, {flit((x[-1] - x[0]) / (n - 1))}, {flit(x[-1])}, "
            f"{q(title)}\n"
            f"  write(10, '(10f8.{decimals})') {name}_y\n"
            f"  close(10)\n")


def xys_block(name, fname):
    title, var, _, _ = PROFILES[name]
    return (f"  open(10, file={q(fname)}, status='replace')\n"
            f"  write(10, '(a)') 'XYDATA'\n"
            f"  write(10, '(a)') 'TITLE: ' // {q(title)}\n"
            f"  write(10, '(a)') '! File saved from Tavimore-2006'\n"
            f"  write(10, '(a)') '! File name: ' // {q(fname)}\n"
            f"  write(10, '(a)') '! Scattering variable: ' // {q(var)}\n"
            f"  write(10, '(a)') '! ' // {q(var)} // '     Intensity'\n"
            f"  do i = 1, size({name}_x)\n"
            f"    write(10, '(f14.4,2x,f14.3)') {name}_x(i), {name}_y(i)\n"
            f"  end do\n"
            f"  close(10)\n")


def peak_lines(fmt, peaks, fields=3):
    out = ""
    for p in peaks:
        out += f"  write(10, '{fmt}') " + ", ".join(flit(v) for v in p[:fields]) + "\n"
    return out


def text(line):
    return f"  write(10, '(a)') {q(line)}\n"


def opened(fname, body):
    return f"  open(10, file={q(fname)}, status='replace')\n" + body + "  close(10)\n"


def fortran_source():
    src = "program export_goldens\n  implicit none\n  integer :: i\n"
    for name, (_, _, x, y) in PROFILES.items():
        src += farr(name + "_x", x) + farr(name + "_y", y)
    src += dat_block("run25", "run25.dat", 4)
    src += dat_block("peak996", "peak996.dat", 3)
    src += dat_block("overflow", "overflow.dat", 1)
    src += dat_block("second", "second.dat", 4)
    src += xys_block("run25", "run25.xys")
    src += xys_block("single", "single.xys")

    # peak.aps and the background points.
    src += opened("peak.aps", text("! Data file : /data/runs/run.xy") + text("! Format    : XYSIGMA")
                  + text("! peak_position   peak_intensity    peak_background") + peak_lines("(3f15.5)", PEAKS2))
    src += opened("background.bgr", text("! Data file : /run.xy") + text("! Format    : XYSIGMA")
                  + text("! Position      Background_value") + peak_lines("(2f15.5)", BKG, 2))

    # DICVOL06: 30 peaks, 20 lines used, copper doublets, a 2theta profile.
    dic = (text("# Input file for WDICVOL06") + text("# created by Tavimore-2006:" + DATE)
           + text("! DATA FILE: run.xy") + text("! INSTRM: XYSIGMA")
           + "  write(10, '(a,3(1x,f8.5))') '! WAVE: ', 1.54060, 1.54439, 0.5\n"
           + text(" thirty peaks")
           + "  write(10, '(8(1x,i3),22x,a)') 20, 2, 1, 1, 1, 1, 0, 0, '! N,ITYPE,JC,JT,JH,JO,JM,JTR'\n"
           + "  write(10, '(3f6.1,2f9.1,2f6.1,6x,a)') 25.0, 25.0, 25.0, 0.0, 2500.0, 90.0, 125.0, "
             "'! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX'\n"
           + "  write(10, '(1x,f8.5,3(1x,f8.3),18x,a)') 1.54060, 0.0, 0.0, 0.0, '! WAVE,POIMOL,DENS,DELDEN'\n"
           + "  write(10, '(2(1x,f8.3),5i4,16x,a)') 0.03, 10.0, 0, 0, 1, 0, 2, "
             "'! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP'\n"
           + peak_lines("(f14.5,2f16.3)", PEAKS30))
    src += opened("run30.dic", dic)

    # ITO15: the presets of single peaks (lambda1 1.5406), and a wavelength of 0 with no title.
    ito_peaks = "".join(f"  write(10, '(f10.5)') {flit(p[0])}\n" for p in PEAKS3)
    src += opened("run.ito", text("three peaks")
                  + "  write(10, '(''0'',''0'',1x,''4'',3i2,2f5.2,f10.5,i2,''0'',''0'',5i2)') "
                    "0, 0, 0, 3.0, 4.5, 1.5406, 0, 3, 6, 6, 6, 0\n"
                  + "  write(10, '(4f10.5)') 0.0, 4.0, 14.0, 0.0\n" + ito_peaks + text("0.0 ") + text("END"))
    src += opened("wave0.ito", text("ITO input parameters") + text("9")
                  + "  write(10, '(4f10.5)') 0.125, 4.0, 14.0, 0.0\n" + ito_peaks + text("0.0 ") + text("END"))

    # TREOR90: the presets of molybdenum doublets, then beta 0, cell edge 0, merit 0, d-spacing.
    treor_peaks = peak_lines("(3(2x,f12.5))", PEAKS3)
    src += opened("run.inp", text("three peaks") + treor_peaks + text(" ")
                  + "  write(10, '(2x,''CHOICE='',i1,'','')') 2\n"
                  + "  write(10, '(2x,''WAVE='',f8.5,'','')') 0.70926\n"
                  + "  write(10, '(2x,''MONO='',f6.2,'','')') 125.0\n"
                  + "  write(10, '(2x,''VOL='',f7.0,'','')') 1500.0\n"
                  + "  write(10, '(2x,''CEM='',f5.0,'','')') 20.0\n"
                  + "  write(10, '(2x,''MERIT='',f5.0,'','')') 10.0\n" + text("  END*"))
    src += opened("mono0.inp", text("Treor input parameters") + treor_peaks + text(" ")
                  + "  write(10, '(2x,''CHOICE='',i1,'','')') 3\n"
                  + "  write(10, '(2x,''WAVE='',f8.5,'','')') 1.5406\n"
                  + "  write(10, '(2x,''VOL='',f7.0,'','')') 800.0\n"
                  + "  write(10, '(2x,''CEM='',f5.0,'','')') 20.0\n" + text("  END*"))

    # The propagation-vector search: a title with CELL: and SPGR:, a time-of-flight profile
    # listed in d-space, and a profile in energy.
    sat_peaks = peak_lines("(3f15.5)", PEAKS3)
    head = text("! Input file for HOSKARIN") + text("! created by Tavimore-2006:" + DATE)
    src += opened("cell_title.sat", head + text("! Data file : /data/runs/run.xy")
                  + text("TITLE Ho2BaNiO5") + text("SPGR     I") + text("CELL     3.7589 5.7335 11.2570 90 90 90")
                  + text("SHORT-OUTPUT") + text("CWTOL 1.54060    0.300")
                  + text("K_RANGE    0.0  0.5    0.0  0.5    0.0  0.5")
                  + text("K_DIV         100         100         100")
                  + text("! peak_position  peak_intensity  peak_background")
                  + "  write(10, '(a,i5)') '2THETA_LIST  ', 3\n" + sat_peaks)
    src += opened("tof.sat", head + text("! Data file : /data/runs/bank2.gss")
                  + text("TITLE TOF bank 2") + text("SPGR     P")
                  + text("CELL       5.5000  5.5000  6.0000   90.0   90.0   90.0")
                  + text("LONG-OUTPUT") + text("K_COMMENSURATE") + text("TOFTOL 7400.50000   2000.00")
                  + text("K_RANGE    0.0  0.5    0.0  0.5    0.0  0.5")
                  + text("K_DIV         100         100         100")
                  + text("! peak_position  peak_intensity  peak_background")
                  + "  write(10, '(a,i5)') 'D_LIST  ', 2\n" + peak_lines("(3f15.5)", D_PEAKS))
    src += opened("energy.sat", head + text("! Data file : /data/runs/scan.dat")
                  + text("TITLE energy scan") + text("SPGR     P")
                  + text("CELL       5.5000  5.5000  6.0000   90.0   90.0   90.0")
                  + text("NO-OUTPUT")
                  + text("K_RANGE    0.0  0.5    0.0  0.5    0.0  0.5")
                  + text("K_DIV         100         100         100")
                  + text("! peak_position  peak_intensity  peak_background") + sat_peaks)
    return src + "end program export_goldens\n"


def write_profiles():
    with open(os.path.join(OUT, "profiles.txt"), "w") as f:
        f.write("# name | title | scattering variable, then one x y pair a line (single precision)\n")
        for name, (title, var, x, y) in PROFILES.items():
            f.write(f"profile {name} | {title} | {var}\n")
            for a, b in zip(x, y):
                f.write(f"{a!r} {b!r}\n")


def write_spline():
    _, _, x, y = PROFILES["unequal"]
    xs, ys = resample(x, y)
    with open(os.path.join(OUT, "unequal_spline.tsv"), "w") as f:
        f.write("# x\tspline value (scipy CubicSpline, end-chord slopes)\n")
        for a, b in zip(xs, ys):
            f.write(f"{a:.6f}\t{b:.7f}\n")


def xyconv_points(path):
    out = subprocess.run(["xyconv", "-t", "text", path, "-"], check=True, capture_output=True, text=True).stdout
    pts = []
    for line in out.splitlines():
        w = line.split()
        if not w or line.startswith("#"):
            continue
        try:
            pts.append([float(v) for v in w])
        except ValueError:
            continue
    return pts


def check(reader, name, got, want, tol):
    if len(got) != len(want):
        raise SystemExit(f"{reader} read {len(got)} points of {name}, {len(want)} written")
    dev = max((abs(a - b) for g, w in zip(got, want) for a, b in zip(g, w)), default=0.0)
    if dev > tol:
        raise SystemExit(f"{reader} read {name} {dev} away from the values written")
    return f"{name}\t{reader}\t{len(got)}\t{dev:.6g}\n"


def read_back():
    from pyobjcryst.powderpattern import PowderPattern
    rows = []
    _, _, x, y = PROFILES["run25"]
    want = [[a, b] for a, b in zip(x, y)]
    for fname, importer in (("run25.dat", "free format"), ("run25.xys", "2theta obs, 6 header lines")):
        p = PowderPattern()
        path = os.path.join(OUT, fname)
        if fname.endswith(".dat"):
            p.ImportPowderPatternFullprof(path)
        else:
            p.ImportPowderPattern2ThetaObs(path, 6)
        xs = numpy.degrees(p.GetPowderPatternX())
        ys = p.GetPowderPatternObs()
        rows.append(check("pyobjcryst " + importer, fname, [[a, b] for a, b in zip(xs, ys)], want, 1e-4))
    rows.append(check("xyconv -t text", "run25.xys", xyconv_points(os.path.join(OUT, "run25.xys")), want, 1e-4))
    for fname, values in (("peak.aps", PEAKS2), ("background.bgr", BKG)):
        path = os.path.join(OUT, fname)
        got = numpy.atleast_2d(numpy.loadtxt(path, comments="!")).tolist()
        rows.append(check("numpy.loadtxt", fname, got, [list(v) for v in values], 1e-5))
        got = [p[:len(values[0])] for p in xyconv_points(path)]
        rows.append(check("xyconv -t text", fname, got, [list(v[:2]) for v in values] if len(values[0]) == 2
                          else [list(v) for v in values], 1e-5))
    with open(os.path.join(OUT, "readback.tsv"), "w") as f:
        f.write("# file\treader\tpoints read\tlargest deviation from the values written\n")
        f.writelines(rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    with built_program(fortran_source(), "export_goldens", ["-ffree-line-length-none"]) as exe:
        subprocess.run([exe], check=True, cwd=OUT)
    write_profiles()
    write_spline()
    read_back()


if __name__ == "__main__":
    main()
