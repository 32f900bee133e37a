#!/usr/bin/python3
"""Writes the UXD, UDF, XRDML and csv fixtures of the observed-pattern reader and the x, y
pairs that xyconv (libxy-bin) reads from each, so the engine's readers are checked against an
outside reader without it at test time.

    tools/gen_instrument_format_fixtures.py   (writes refinement/tests/data/formats/)
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "refinement", "tests", "data", "formats")


def counts(n, first, step):
    return [first + step * i for i in range(n)]


def uxd():
    # Two blocks: counts in blank-separated lines, then a 2theta column with ";" separators.
    b1 = counts(11, 100, 7)
    b2 = counts(5, 300, 11)
    lines = ["; UXD fixture", "_FILEVERSION=1", "_SAMPLE='fixture'", "_WL1=1.540600", "", "; (Data for Range number 1)",
             "_DRIVE=COUPLED", "_STEPTIME=1.0", "_STEPSIZE=0.020000", "_STEPMODE=C", "_START=10.000000",
             "_2THETA=10.000000", "_STEPCOUNT=11", "_COUNTS"]
    for i in range(0, len(b1), 8):
        lines.append("".join("%9d" % v for v in b1[i:i + 8]))
    lines += ["", "; (Data for Range number 2)", "_DRIVE=COUPLED", "_STEPTIME=2.0", "_STEPSIZE=0.050000",
              "_STEPMODE=C", "_START=20.000000", "_2THETA=20.000000", "_STEPCOUNT=5", "_2THETACOUNTS"]
    for i, v in enumerate(b2):
        lines.append("%10.4f;%9d" % (20.0 + 0.05 * i, v))
    return "\n".join(lines) + "\n"


def udf():
    y = counts(17, 100, 3)
    lines = ["SampleIdent,Sample5 ,/", "Title1,fixture ,/", "Title2, ,/", "DiffrType,PW1710,/",
             "LabdaAlpha1, 1.54060,/", "LabdaAlpha2, 1.54439,/", "RatioAlpha21, 0.50000,/",
             "DataAngleRange,  10.0000,  10.3200,/", "ScanStepSize,    0.020,/", "ScanType,STEPPED,/",
             "ScanStepTime,    1.00,/", "RawScan"]
    for i in range(0, len(y), 8):
        part = y[i:i + 8]
        last = i + 8 >= len(y)
        lines.append(",".join("%8d" % v for v in part) + ("/" if last else ","))
    return "\r\n".join(lines) + "\r\n"


def xrdml():
    # xylib reads the <intensities> element only; the values run over three records here.
    y = counts(9, 50, 5)
    vals = " ".join(str(v) for v in y[:4]) + "\n" + " ".join(str(v) for v in y[4:7]) + "\n " + " ".join(str(v) for v in y[7:])
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.5" status="Completed">
  <xrdMeasurement measurementType="Scan" status="Completed">
    <usedWavelength intended="K-Alpha 1">
      <kAlpha1 unit="Angstrom">1.5405980</kAlpha1>
      <kAlpha2 unit="Angstrom">1.5444260</kAlpha2>
      <kBeta unit="Angstrom">1.3922500</kBeta>
      <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>
    </usedWavelength>
    <scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">
      <dataPoints>
        <positions axis="2Theta" unit="deg">
          <startPosition>10.00000000</startPosition>
          <endPosition>10.16000000</endPosition>
        </positions>
        <positions axis="Omega" unit="deg">
          <startPosition>5.00000000</startPosition>
          <endPosition>5.08000000</endPosition>
        </positions>
        <commonCountingTime unit="seconds">1.00</commonCountingTime>
        <intensities unit="counts">{vals}</intensities>
      </dataPoints>
    </scan>
  </xrdMeasurement>
</xrdMeasurements>
"""


def csv():
    lines = ["[Measurement conditions]", "Title 1,csv fixture", "K-Alpha1 wavelength,1.54060",
             "K-Alpha2 wavelength,1.54443", "Ratio K-Alpha2/K-Alpha1,0.5", "Data angle range,10.0100,10.1100",
             "Scan step size,0.0200", "No. of points,6", "[Scan points]", "Angle,Intensity"]
    for i, v in enumerate(counts(6, 1234, 10)):
        lines.append("%.4f,%d" % (10.01 + 0.02 * i, v))
    return "\n".join(lines) + "\n"


def xyconv(path, kind):
    """The x, y pairs of every block of the file as xyconv reads them."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "out.xy")
        subprocess.run(["xyconv", "-s", "-t", kind, path, out], check=True)
        rows = []
        for line in open(out):
            s = line.split()
            if len(s) >= 2 and not line.startswith("#") and s[0] != "nan":
                rows.append((float(s[0]), float(s[1])))
        return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    files = [("oracle.uxd", uxd(), "uxd"), ("oracle.udf", udf(), "philips_udf"),
             ("oracle.xrdml", xrdml(), "xrdml"), ("oracle.csv", csv(), "csv")]
    table = ["# file\tpoint\tx\ty  (as xyconv reads them)"]
    for name, text, kind in files:
        path = os.path.join(OUT, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        for i, (x, y) in enumerate(xyconv(path, kind), 1):
            table.append("%s\t%d\t%.6f\t%.6f" % (name, i, x, y))
    with open(os.path.join(OUT, "xyconv_points.tsv"), "w") as f:
        f.write("\n".join(table) + "\n")


if __name__ == "__main__":
    main()
