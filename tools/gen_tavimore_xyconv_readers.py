#!/usr/bin/python3
"""Every point of the classic plot program's CPI, UDF, XRDML and UXD fixtures
(classic_plot/tests/data/patterns/quartz.*) as xyconv (Debian's libxy-bin) reads them, into
classic_plot/tests/data/patterns/xyconv_readers.tsv: "file<TAB>x<TAB>y" per point. The
readers' test loads the same fixtures through the program and compares X and Y.

Run from the repository root: /usr/bin/python3 tools/gen_tavimore_xyconv_readers.py"""
import os
import subprocess

DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "classic_plot", "tests", "data",
                   "patterns")
FILES = [("quartz.cpi", "cpi"), ("quartz.udf", "philips_udf"), ("quartz.xrdml", "xrdml"), ("quartz.uxd", "uxd")]


def points(path, kind):
    out = subprocess.run(["xyconv", "-s", "-t", kind, path, "-"], check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        w = line.split()
        if len(w) < 2 or line.startswith("#"):
            continue
        rows.append((float(w[0]), float(w[1])))
    return rows


def main():
    with open(os.path.join(DIR, "xyconv_readers.tsv"), "w") as f:
        f.write("# file\tx\ty (xyconv -t KIND)\n")
        for name, kind in FILES:
            for x, y in points(os.path.join(DIR, name), kind):
                f.write("%s\t%.6f\t%.6f\n" % (name, x, y))


if __name__ == "__main__":
    main()
