"""Fixtures of the powder-pattern file tests (murvlib/tests/data/pattern_files/).

Sources and how each file is derived:
  * Pattern files in the UXD, Philips UDF, XRDML (older and current schema) and CSV exports
    and in the DMC/HRPT layout, with seeded pseudo-random counts. Each is read by `xyconv`
    (Debian package libxy-bin, xylib) and its x and y columns are stored beside it as
    <file>.xyconv; the tests compare the library's reading with those columns. xyconv's csv
    reader takes a plain table, so it is given the data section of the CSV file (the column
    headings and the points after "[Scan points]"); its riet7 reader reads the DMC layout.
  * xysigma_inter.dat: irregularly spaced points over 10..20 with interpolation mode 1 and
    step 0.05; xysigma_inter.expected holds, for every point of the new grid
    x = 10 + (i - 1) * 0.05 (single precision), max(1, natural cubic spline) of y and of the
    variances by scipy.interpolate.CubicSpline(bc_type='natural').
  * rebin_patterns.tsv / rebin.expected: two patterns (10-50 step 0.5 and 30-90 step 0.25);
    the expected merge on the 0.25 grid averages, at each grid point, the patterns whose
    range holds it, each scaled to the larger ymax: y by scipy CubicSpline with the end
    chords' slopes as first derivatives (the library's second_derivative ends), variances
    by the same spline of the variances times the squared scale, divided by count squared.
  * implied_decimals.tsv: fields read by gfortran with the F8.3 (and other) edit
    descriptors, the golden values of implied decimals with blanks inside numeric fields.

Run with Debian's python3 (numpy, scipy), xyconv and gfortran installed:
    /usr/bin/python3 tools/gen_pattern_fixtures.py
The output is byte-identical when re-run.
"""
import os
import random
import subprocess
import tempfile

import numpy as np
from scipy.interpolate import CubicSpline

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "murvlib", "tests", "data", "pattern_files")


def write(name, text):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        f.write(text)


def counts(rng, n, base=100, peak=5000):
    """Counts of a pattern: a background, one Gaussian peak and noise (whole numbers)."""
    out = []
    for i in range(n):
        g = peak * np.exp(-0.5 * ((i - n / 2.0) / (n / 20.0)) ** 2)
        out.append(int(base + g + rng.randint(0, 30)))
    return out


def xyconv(path, filetype, data_text=None):
    """x and y as xyconv reads them, one 'x y' line per point."""
    src = path
    tmp = None
    if data_text is not None:
        tmp = tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False)
        tmp.write(data_text)
        tmp.close()
        src = tmp.name
    try:
        res = subprocess.run(["xyconv", "-s", "-t", filetype, src, "-"], check=True, capture_output=True, text=True)
    finally:
        if tmp:
            os.unlink(tmp.name)
    rows = []
    for line in res.stdout.splitlines():
        if not line or line.startswith("#"):
            continue
        f = line.split()
        rows.append("%s %s" % (f[0], f[1]))
    return "\n".join(rows) + "\n"


def gen_uxd(rng):
    y = counts(rng, 120)
    lines = ["; UXD test pattern", "_FILEVERSION=1", "_DRIVE=COUPLED", "_WL1=1.540600", "_WL2=1.544390",
             "_WLRATIO=0.500000", "_STEPTIME=1.0", "_STEPSIZE=0.020000", "_START=10.000000", "_2THETA=10.000000",
             "_STEPCOUNT=120", "_COUNTS"]
    for k in range(0, len(y), 8):
        lines.append("".join("%8d" % v for v in y[k:k + 8]))
    write("uxd_counts.uxd", "\n".join(lines) + "\n")
    write("uxd_counts.uxd.xyconv", xyconv(os.path.join(OUT, "uxd_counts.uxd"), "uxd"))


def gen_udf(rng):
    n = 3501
    y = counts(rng, n)
    lines = ["SampleIdent,Sample1 ,/", "Title1,UDF test ,/", "LabdaAlpha1,          1.54060 ,/", "LabdaAlpha2,          1.54443 ,/",
             "RatioAlpha21,   0.50000 ,/", "DataAngleRange,  10.0000,  80.0000,/", "ScanStepSize,    0.020,/",
             "ScanType,CONTINUOUS,/", "RawScan"]
    for k in range(0, n, 8):
        chunk = y[k:k + 8]
        lines.append(",".join("%8d" % v for v in chunk) + ("/" if k + 8 >= n else ","))
    write("scan_3501.udf", "\n".join(lines) + "\n")
    write("scan_3501.udf.xyconv", xyconv(os.path.join(OUT, "scan_3501.udf"), "philips_udf"))


def gen_csv(rng):
    n = 3501
    y = counts(rng, n)
    head = ["[Measurement conditions]", "Title 1,CSV test pattern", "K-Alpha1 wavelength,1.54060",
            "K-Alpha2 wavelength,1.54443", "Ratio K-Alpha2/K-Alpha1,0.5", "Data angle range,10.0000,80.0000",
            "Scan step size,0.020", "No. of points,3501", "[Scan points]"]
    data = ["Angle,Intensity"] + ["%.4f,%d" % (10.0 + 0.02 * i, y[i]) for i in range(n)]
    write("scan_3501.csv", "\n".join(head + data) + "\n")
    write("scan_3501.csv.xyconv", xyconv(None, "csv", "\n".join(data) + "\n"))
    write("scan_3000.csv", "\n".join(head + data[:3001]) + "\n")


def xrdml_text(y, current):
    tag = ("<counts unit=\"counts\">", "</counts>") if current else ("<intensities unit=\"counts\">", "</intensities>")
    body = " ".join(str(v) for v in y)
    if current:  # the value runs over several lines
        words = body.split()
        body = "\n".join(" ".join(words[k:k + 10]) for k in range(0, len(words), 10))
    return "\n".join([
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\" status=\"Completed\">",
        "  <xrdMeasurement measurementType=\"Scan\" status=\"Completed\">",
        "    <usedWavelength intended=\"K-Alpha 1\">",
        "      <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>",
        "      <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>",
        "      <kBeta unit=\"Angstrom\">1.3922500</kBeta>",
        "      <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>",
        "    </usedWavelength>",
        "    <scan appendNumber=\"0\" mode=\"Continuous\" scanAxis=\"Gonio\" status=\"Completed\">",
        "      <dataPoints>",
        "        <positions axis=\"2Theta\" unit=\"deg\">",
        "          <startPosition>10.0000</startPosition>",
        "          <endPosition>39.9000</endPosition>",
        "        </positions>",
        "        <positions axis=\"Omega\" unit=\"deg\">",
        "          <startPosition>5.0000</startPosition>",
        "          <endPosition>19.9500</endPosition>",
        "        </positions>",
        "        <commonCountingTime unit=\"seconds\">1.00</commonCountingTime>",
        "        " + tag[0] + body + tag[1],
        "      </dataPoints>",
        "    </scan>",
        "  </xrdMeasurement>",
        "</xrdMeasurements>",
    ]) + "\n"


def gen_xrdml(rng):
    y = counts(rng, 300)
    write("scan_old.xrdml", xrdml_text(y, False))
    write("scan_old.xrdml.xyconv", xyconv(os.path.join(OUT, "scan_old.xrdml"), "xrdml"))
    # xylib knows only the older element; the current file holds the same counts.
    write("scan_current.xrdml", xrdml_text(y, True))


def gen_dmc(rng):
    n = 40
    y = counts(rng, n)
    lines = ["DMC test pattern", "second line of the header", "   10.000   0.100   13.900"]
    for k in range(0, n, 10):
        lines.append("".join("%8.1f" % v for v in y[k:k + 10]))
    write("dmc_nosig.dat", "\n".join(lines) + "\n")
    write("dmc_nosig.dat.xyconv", xyconv(os.path.join(OUT, "dmc_nosig.dat"), "riet7"))
    for k in range(0, n, 10):
        lines.append("".join("%8.2f" % np.sqrt(v) for v in y[k:k + 10]))
    write("dmc_sig.dat", "\n".join(lines) + "\n")


def gen_xysigma_inter(rng):
    xs = [10.0]
    while xs[-1] < 19.9:
        xs.append(round(xs[-1] + rng.uniform(0.05, 0.12), 3))
    xs[-1] = 20.0
    n = len(xs)
    ys = [round(200.0 + 800.0 * np.exp(-0.5 * ((x - 15.0) / 0.6) ** 2) + rng.uniform(0, 20), 2) for x in xs]
    ss = [round(np.sqrt(v), 3) for v in ys]
    lines = ["XYDATA", "TITLE Irregular scan for resampling", "COND: unknown-2theta-test", "FILE: xysigma_inter.dat",
             "TEMP   295.000   295.000",
             "INTER   1.0000  1.0000  1 0.05000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn"]
    lines += ["! padding comment %d" % k for k in range(210 - n)]
    lines += ["%14.5f%14.5f%14.5f" % (x, y, s) for x, y, s in zip(xs, ys, ss)]
    write("xysigma_inter.dat", "\n".join(lines) + "\n")
    x32 = np.array(xs, dtype=np.float32).astype(float)
    y32 = np.array(ys, dtype=np.float32).astype(float)
    v32 = (np.array(ss, dtype=np.float32) * np.array(ss, dtype=np.float32)).astype(float)
    cy = CubicSpline(x32, y32, bc_type="natural")
    cv = CubicSpline(x32, v32, bc_type="natural")
    grid = [float(np.float32(10.0) + np.float32(i) * np.float32(0.05)) for i in range(201)]
    rows = ["%.6f %.6f %.6f" % (g, max(1.0, cy(g)), max(1.0, cv(g))) for g in grid]
    write("xysigma_inter.expected", "\n".join(rows) + "\n")


def chord_spline(x, y):
    s0 = (y[1] - y[0]) / (x[1] - x[0])
    s1 = (y[-1] - y[-2]) / (x[-1] - x[-2])
    return CubicSpline(x, y, bc_type=((1, s0), (1, s1)))


def gen_rebin(rng):
    pats = []
    for lo, hi, step, height in ((10.0, 50.0, 0.5, 1000.0), (30.0, 90.0, 0.25, 500.0)):
        n = int(round((hi - lo) / step)) + 1
        x = np.array([lo + i * step for i in range(n)])
        y = np.round(50.0 + height * np.exp(-0.5 * ((x - 40.0) / 2.0) ** 2) + np.array([rng.uniform(0, 5) for _ in x]), 2)
        y[np.argmax(y)] = height + 50.0
        s = np.round(y * 1.5, 2)
        pats.append((x, y, s))
    rows = []
    for k, (x, y, s) in enumerate(pats, 1):
        rows += ["%d\t%.4f\t%.2f\t%.2f" % (k, a, b, c) for a, b, c in zip(x, y, s)]
    write("rebin_patterns.tsv", "\n".join(rows) + "\n")
    v = max(float(np.float32(p[1].max())) for p in pats)
    splines = []
    for x, y, s in pats:
        x32 = x.astype(np.float32).astype(float)
        y32 = y.astype(np.float32).astype(float)
        s32 = s.astype(np.float32).astype(float)
        splines.append((x32, chord_spline(x32, y32), chord_spline(x32, s32), v / y32.max()))
    out = []
    for i in range(int(round((90.0 - 10.0) / 0.25)) + 1):
        g = 10.0 + 0.25 * i
        ys, vs, c = 0.0, 0.0, 0
        for x32, cy, cs, scale in splines:
            if x32[0] <= g <= x32[-1]:
                ys += scale * cy(g)
                vs += scale * scale * cs(g)
                c += 1
        out.append("%.4f %.6f %.6f %d" % (g, ys / c if c else 0.0, abs(vs) / (c * c) if c else 0.0, c))
    write("rebin.expected", "\n".join(out) + "\n")


FORTRAN_CASES = [("    2000", "(F8.3)"), ("  2 0 0 ", "(F8.3)"), ("   2.5  ", "(F8.3)"), ("-1 2 3 4", "(F8.3)"),
                 ("    1234", "(F11.3)"), ("    0.200", "(F9.3)"), ("      50", "(F8.3)"), ("   10000", "(F8.3)"),
                 ("   32000.", "(F8.0)"), ("  1 5", "(F5.4)")]


def gen_implied_decimals():
    src = ["program implied", "  implicit none", "  character(len=16) :: field", "  real :: v"]
    for text, fmt in FORTRAN_CASES:
        src.append("  field = '%s'" % text)
        src.append("  read(field, '%s') v" % fmt)
        src.append("  write(*, '(a,a,a,a,es16.8e2)') '%s', char(9), '%s', char(9), v" % (text, fmt))
    src.append("end program implied")
    with built_program("\n".join(src) + "\n", "implied") as exe:
        res = subprocess.run([exe], check=True, capture_output=True, text=True)
    write("implied_decimals.tsv", "# field\tformat\tvalue read by gfortran\n" + res.stdout)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(20261227)
    np.random.seed(20261227)
    gen_uxd(rng)
    gen_udf(rng)
    gen_csv(rng)
    gen_xrdml(rng)
    gen_dmc(rng)
    gen_xysigma_inter(rng)
    gen_rebin(rng)
    gen_implied_decimals()


if __name__ == "__main__":
    main()
