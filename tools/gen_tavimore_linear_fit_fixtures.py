#!/usr/bin/python3
"""Fixtures of the classic plot program's linear fit of microstructural plots.

linear_fit_reference.tsv: eight single-precision points of a Williamson-Hall-like plot
(d* against beta*, a line with scatter) and scipy.stats.linregress of all of them and of
the six left when points 3 and 6 are unchecked: slope, intercept, their standard errors and
the sum of squared residuals (double precision from the float inputs).
Run with /usr/bin/python3 (numpy, scipy)."""
import os

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "classic_plot", "tests", "data", "processing")


def main():
    x = np.array([0.25, 0.4, 0.55, 0.61, 0.78, 0.9, 1.02, 1.2], dtype=np.float32)
    y = (2.5 + 3.75 * x.astype(np.float64) + np.array([0.05, -0.08, 0.3, 0.02, -0.04, -0.25, 0.06, 0.01])).astype(np.float32)
    rows = ["# x\ty  (8 points), then: # points slope intercept stderr intercept_stderr chi2 (scipy.stats.linregress)"]
    rows += ["%.9g\t%.9g" % (a, b) for a, b in zip(x, y)]
    for keep in (list(range(8)), [0, 1, 3, 4, 6, 7]):
        xs, ys = x[keep].astype(np.float64), y[keep].astype(np.float64)
        r = stats.linregress(xs, ys)
        chi2 = float(np.sum((ys - r.intercept - r.slope * xs) ** 2))
        rows.append("# %d\t%.12g\t%.12g\t%.12g\t%.12g\t%.12g" % (len(keep), r.slope, r.intercept, r.stderr,
                                                               r.intercept_stderr, chi2))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "linear_fit_reference.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
