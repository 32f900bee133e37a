#!/usr/bin/python3
"""Peer of bench/engine_powder_cif_bench.cpp: builds the same powder-profile document (the
50,000 points of the benchmark less the 200 excluded ones, and its 20,000 reflections) with
gemmi's CIF document model and writes it to a file, best of five runs, printing milliseconds.
The rows' texts are made once outside the timing, as gemmi takes values as strings.

Run: /usr/bin/python3 tools/bench_powder_cif_peers.py   (python3-gemmi)
"""
import math
import os
import tempfile
import time

import gemmi

POINTS, REFLECTIONS = 50000, 20000
THMIN, STEP, ZERO = 5.0, 0.0029, 0.01


def rows():
    lo, hi = 60.0, 60.0 + 199.5 * STEP
    pts = []
    for i in range(1, POINTS + 1):
        x = THMIN + STEP * (i - 1)
        if lo <= x <= hi:
            continue
        y = 1000.0 + 800.0 * math.sin(0.01 * i)
        pts.append([str(i), "%.4f" % (x - ZERO), "%.0f(%.0f)" % (y, math.sqrt(y)), "%.4f" % (y - 5), "250.0000"])
    refl = []
    for r in range(1, REFLECTIONS + 1):
        phase = 2 if r % 4 == 0 else 1
        refl.append([str(r % 17), str((r // 17) % 13), str((r // 221) % 11), str(2 * (1 + r % 24)), str(phase), "o",
                     "?" if phase == 2 else "%.4f" % (10.0 + r % 1000), "%.4f" % (11.0 + r % 997),
                     "?" if phase == 2 else "%.2f" % (0.0 if r % 2 == 0 else 180.0),
                     "%.5f" % (8.0 / (1.0 + 0.001 * r))])
    return pts, refl


def write(path, pts, refl):
    doc = gemmi.cif.Document()
    block = doc.add_new_block("bench")
    block.set_pair("_pd_block_id", "bench")
    block.set_pair("_diffrn_radiation_probe", "neutrons")
    block.set_pair("_diffrn_radiation_wavelength", "1.5940")
    # Full tags with an empty prefix: the loop's tags do not share one category.
    loop = block.init_loop("", ["_pd_proc_point_id", "_pd_proc_2theta_corrected", "_pd_proc_intensity_total",
                                "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc"])
    for p in pts:
        loop.add_row(p)
    block.set_pair("_pd_proc_number_of_points", str(len(pts)))
    loop = block.init_loop("", ["_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                                "_pd_refln_phase_id", "_refln_observed_status", "_refln_F_squared_meas",
                                "_refln_F_squared_calc", "_refln_phase_calc", "_refln_d_spacing"])
    for r in refl:
        loop.add_row(r)
    doc.write_file(path)


def main():
    pts, refl = rows()
    d = tempfile.mkdtemp()
    path = os.path.join(d, "bench_prof.cif")
    t = []
    for _ in range(5):
        t0 = time.perf_counter()
        write(path, pts, refl)
        t.append(time.perf_counter() - t0)
    check = gemmi.cif.read(path).sole_block()
    assert len(check.find_loop("_pd_proc_point_id")) == len(pts)
    assert len(check.find_loop("_refln_index_h")) == REFLECTIONS
    print("gemmi document build and write, %d points, %d reflections: %.2f ms" % (len(pts), REFLECTIONS,
                                                                                  min(t) * 1000))
    os.remove(path)
    os.rmdir(d)


if __name__ == "__main__":
    main()
