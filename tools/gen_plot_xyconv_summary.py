#!/usr/bin/python3
"""Point count, first and last x of the plot program's pattern fixtures as xyconv (Debian's
libxy-bin) reads them, into plot/tests/data/patterns/xyconv_summary.tsv. Also writes the
XYSIGMA fixture xysigma_scan.xye (a smooth peak on a slope, three columns, one title line).

Run from the repository root: /usr/bin/python3 tools/gen_plot_xyconv_summary.py"""
import math
import os
import subprocess

DIR = "plot/tests/data/patterns"
# file, xyconv file type, the radio button of dialog 104 that reads it (0: the ".xy" rule)
FILES = [("uxd_counts.uxd", "uxd", 1009), ("scan_old.xrdml", "xrdml", 1601), ("xysigma_scan.xye", "text", 0)]


def write_xysigma():
    with open(os.path.join(DIR, "xysigma_scan.xye"), "w") as f:
        f.write("XYSIGMA test scan\n")
        for i in range(41):
            x = 20.0 + 0.05 * i
            y = 100.0 + 3.0 * i + 900.0 * math.exp(-((x - 21.0) / 0.12) ** 2)
            f.write(f"{x:10.4f} {y:12.3f} {math.sqrt(y):10.3f}\n")


def points(path, kind):
    out = subprocess.run(["xyconv", "-s", "-t", kind, path, "-"], check=True, capture_output=True, text=True).stdout
    xs = []
    for line in out.splitlines():
        w = line.split()
        if not w or line.startswith("#"):
            continue
        try:
            xs.append(float(w[0]))
        except ValueError:
            continue
    return xs


def main():
    write_xysigma()
    with open(os.path.join(DIR, "xyconv_summary.tsv"), "w") as f:
        f.write("# file\tradio\tnpts\tfirst_x\tlast_x  (xyconv, libxy-bin)\n")
        for name, kind, radio in FILES:
            xs = points(os.path.join(DIR, name), kind)
            f.write(f"{name}\t{radio}\t{len(xs)}\t{xs[0]:.6f}\t{xs[-1]:.6f}\n")


if __name__ == "__main__":
    main()
