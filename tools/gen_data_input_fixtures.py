#!/usr/bin/python3
"""Fixtures of the engine's data-input tests (refinement/tests/data/data_input_*.tsv).

  * data_input_real_files.tsv: what the observed-pattern reader must make of real powder files
    that Debian packages ship, copied unchanged (decompressed) into
    refinement/tests/data/real_patterns, where the tests read them (README.txt there names the
    sources and licences):
      - objcryst-fox: example/tutorial-pbso4/neutron.dat.gz and xray.dat.gz, and
        example/tutorial-cimetidine/cime.dat.gz, free-format files (Ins 0): a line with
        Thmin, Step and Thmax, then the counts. The point count is computed as the reader
        computes it, int((Thmax - Thmin) / Step + 1.5) in single precision (numpy float32),
        and that many counts are taken; the variances are the counts.
      - fityk: samples/nacl01.dat (TAB-separated) and samples/SiC_Zn.dat, read as X,Y,sigma
        files (Ins 10) without a heading: the first six lines are comments, every later line a
        point (x, y, no sigma), so the variances are the intensities.
    Each row: the file, Ins, NPTS, Thmin, Thmax, Step, the first and last Y, the sum of Y and
    the sum of the variances (float64 sums of the float32 values, numpy).
  * data_input_pv_widths.tsv: instrumental widths of resolution kind -1 (a pseudo-Voigt of
    FWHM H = sqrt(U tan^2 + V tan + W) and mixing eta = X + Y 2theta, turned into the FWHM of
    the Gaussian and Lorentzian parts of the equivalent Voigt function by the approximation
    with phi = 2 (eta / pi + (1 - eta) / sqrt(pi / ln 2))), computed with numpy in float64 for
    seeded random parameters and angles: U V W X Y 2theta, then HG^2 and HL.

Run with Debian's python3 (numpy) and the packages objcryst-fox and fityk installed:
    /usr/bin/python3 tools/gen_data_input_fixtures.py
The output is byte-identical when re-run.
"""
import gzip
import os
import random

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data")
FOX = "/usr/share/doc/objcryst-fox/example"
FITYK = "/usr/share/fityk/samples"

REAL = os.path.join(OUT, "real_patterns")
# (package file, name of the committed copy in refinement/tests/data/real_patterns)
FREE_FILES = [(FOX + "/tutorial-pbso4/neutron.dat.gz", "pbso4_neutron.dat"),
              (FOX + "/tutorial-pbso4/xray.dat.gz", "pbso4_xray.dat"),
              (FOX + "/tutorial-cimetidine/cime.dat.gz", "cimetidine.dat")]
XY_FILES = [(FITYK + "/nacl01.dat", "nacl01.dat"), (FITYK + "/SiC_Zn.dat", "SiC_Zn.dat")]


def text_of(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        return f.read()


def free_format(path):
    lines = text_of(path).splitlines()
    thmin, step, thmax = (np.float32(v) for v in lines[0].split()[:3])
    npts = int(np.float32(np.float32(thmax - thmin) / step) + np.float32(1.5))
    y = np.array(" ".join(lines[1:]).split()[:npts], dtype=np.float32)
    assert len(y) == npts, path
    return [0, npts, thmin, thmax, step, y[0], y[-1], y.astype(float).sum(), y.astype(float).sum()]


def xy_no_heading(path):
    rows = [l.split() for l in text_of(path).splitlines()[6:] if l.strip()]
    x = np.array([r[0] for r in rows], dtype=np.float32)
    y = np.array([r[1] for r in rows], dtype=np.float32)
    y = np.where(y < np.float32(1e-5), np.float32(1e-5), y)
    step = np.float32(x[-1] - x[0]) / np.float32(len(x) - 1)
    return [10, len(x), x[0], x[-1], step, y[0], y[-1], y.astype(float).sum(), y.astype(float).sum()]


def write_real_files():
    """Copies the package files into the repository (decompressed) and records what numpy makes
    of each copy, so the tests read only committed files."""
    os.makedirs(REAL, exist_ok=True)
    rows = ["# file\tins\tnpts\tthmin\tthmax\tstep\ty_first\ty_last\tsum_y\tsum_var"]
    for (source, name), reader in [(f, free_format) for f in FREE_FILES] + [(f, xy_no_heading) for f in XY_FILES]:
        copy = os.path.join(REAL, name)
        opener = gzip.open if source.endswith(".gz") else open
        with opener(source, "rb") as src, open(copy, "wb") as dst:
            dst.write(src.read())
        ins, npts, thmin, thmax, step, y1, yn, sy, sv = reader(copy)
        rows.append("\t".join([name, str(ins), str(npts)] +
                              ["%.9g" % float(v) for v in (thmin, thmax, step, y1, yn)] +
                              ["%.17g" % sy, "%.17g" % sv]))
    with open(os.path.join(OUT, "data_input_real_files.tsv"), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


def pv_widths(u, v, w, x, y, tth):
    t = np.tan(np.radians(tth / 2.0))
    h = np.sqrt(u * t * t + v * t + w)
    eta = x + y * tth
    c = np.sqrt(np.pi / np.log(2.0))
    phi = 2.0 * (eta / np.pi + (1.0 - eta) / c)
    beta = h / phi
    if phi < 2.0 / np.pi:
        return (2.0 * beta / c) ** 2, 0.0
    hg = 2.0 * beta * (1.8706 * phi ** 2 - 2.2043 * phi + 0.642 + 1.4187 * np.sqrt(phi - 2.0 / np.pi)) / c
    hl = (2.0 / np.pi) * beta * (2.0207 - 0.4803 * phi - 1.7756 * phi ** 2)
    return hg * hg, hl


def write_pv_widths():
    rng = random.Random(59)
    rows = ["# U\tV\tW\tX\tY\t2theta\tGGI\tCCI"]
    for _ in range(24):
        u = round(rng.uniform(0.001, 0.05), 5)
        v = round(rng.uniform(-0.02, 0.0), 5)
        w = round(rng.uniform(0.01, 0.05), 5)
        x = round(rng.uniform(0.0, 0.6), 5)
        y = round(rng.uniform(0.0, 0.004), 5)
        tth = round(rng.uniform(5.0, 150.0), 3)
        p32 = [float(np.float32(q)) for q in (u, v, w, x, y, tth)]
        ggi, cci = pv_widths(*p32)
        rows.append("\t".join(["%.9g" % q for q in (u, v, w, x, y, tth)] + ["%.9g" % ggi, "%.9g" % cci]))
    with open(os.path.join(OUT, "data_input_pv_widths.tsv"), "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    write_real_files()
    write_pv_widths()
