#!/usr/bin/python3
"""Reads the anomalous-difference files of the refinement program with a numpy reader written
from their layouts, and checks what each curve must hold:

- NAME.pgf of the observed differences (three curves on one evenly spaced grid): curve 3 is
  curve 1 - curve 2 + D with D = 1.2 min(curve 1); the YMIN/YMAX and XMIN/XMAX lines.
- the simulated pair SIM.prf (block layout: Dobs and Dcal, eight F7.3 values a line) and
  SIM.pgf (four curves on the resonant pattern's points): Yobs(res) peaks at 100,
  Dcal = Ycal(res) - Ycal(non-res), curve 4 = Dcal + L with L = 1.2 min(Dobs), and the YMIN line
  min(Dobs - Dcal) + L.

Run: /usr/bin/python3 tools/read_anomalous_files.py SINTL.pgf SIM.prf SIM.pgf
(the golden files are refinement/tests/data/anomalous_sintl_12.pgf, anomalous_sim_12.prf and
anomalous_sim_12.pgf).
"""
import sys

import numpy


def read_pgf(path):
    lines = open(path).read().split("\n")
    head = {}
    curves = []
    i = 0
    while i < len(lines):
        l = lines[i]
        if l.startswith("# XMIN XMAX:") or l.startswith("# YMIN YMAX:"):
            head[l[2:6]] = [float(v) for v in l[13:].split()[:4]]
        elif l.startswith("# NUMBER OF PATTERNS:"):
            head["n"] = int(l.split(":")[1])
        elif l.startswith("# >>>>>>>> PATTERN #:"):
            c = {"n": int(l.split(":")[1])}
            c["file"] = lines[i + 1][22:]
            c["title"] = lines[i + 2][22:]
            npts = int(lines[i + 3][22:])
            assert lines[i + 4] == "#            MARKER : 4"
            assert lines[i + 8] == "#         PEN WIDTH : 1" and lines[i + 9] == "#        DATA: X Y  "
            data = numpy.array([[float(lines[i + 10 + k][:10]), float(lines[i + 10 + k][10:24])]
                                for k in range(npts)])
            c["x"], c["y"] = data[:, 0], data[:, 1]
            curves.append(c)
            i += 10 + npts
            continue
        i += 1
    assert lines[-2] == "# END OF FILE " and head["n"] == len(curves)
    return head, curves


def read_prf_blocks(path):
    lines = open(path).read().split("\n")
    assert lines[1].startswith("3111   1.0000")
    nph, npts = int(lines[3][:3]), int(lines[3][3:10])
    i = 5 if nph <= 8 else 6
    vals = []
    while len(vals) < 2 * npts:
        l = lines[i]
        vals += [float(l[k:k + 7]) for k in range(0, len(l), 8) if l[k:k + 7].strip()]
        i += 1
    return numpy.array(vals[:npts]), numpy.array(vals[npts:2 * npts])


def check_sintl(path):
    head, c = read_pgf(path)
    assert len(c) == 3
    x = c[0]["x"]
    assert all(numpy.array_equal(x, k["x"]) for k in c)
    step = numpy.diff(x)
    assert numpy.allclose(step, step.mean(), atol=2e-6)
    D = 1.2 * c[0]["y"].min()
    assert numpy.allclose(c[2]["y"], c[0]["y"] - c[1]["y"] + D, atol=5e-6)
    assert numpy.isclose(head["YMIN"][0], (c[0]["y"] - c[1]["y"]).min() + D, atol=5e-6)
    assert numpy.isclose(head["YMIN"][1], c[0]["y"].max(), atol=2e-6)
    assert numpy.isclose(head["XMIN"][0], x[0], atol=2e-6) and numpy.isclose(head["XMIN"][1], x[-1], atol=1e-5)
    print("%s: 3 curves of %d points, difference curve and limits consistent" % (path, len(x)))


def check_sim(prf, pgf):
    dobs, dcal = read_prf_blocks(prf)
    head, c = read_pgf(pgf)
    assert len(c) == 4 and all(len(k["y"]) == len(dobs) for k in c)
    no, cr, F, d4 = (k["y"] for k in c)
    assert numpy.isclose(no.max(), 100.0, atol=1e-6)
    assert numpy.allclose(dcal, cr - F, atol=6e-4)
    L = 1.2 * dobs.min()
    assert numpy.allclose(d4, cr - F + L, atol=2e-3)
    assert numpy.isclose(head["YMIN"][0], (dobs - dcal).min() + L, atol=3e-3)
    assert numpy.isclose(head["YMIN"][1], dobs.max(), atol=6e-4)
    print("%s, %s: Dobs and Dcal of %d points, 4 curves consistent" % (prf, pgf, len(dobs)))


if __name__ == "__main__":
    check_sintl(sys.argv[1])
    check_sim(sys.argv[2], sys.argv[3])
