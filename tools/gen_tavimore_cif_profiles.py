#!/usr/bin/python3
"""What gemmi and numpy read in the engine's powder CIF profiles, for the classic plot program.

Source: python3-gemmi and numpy (Debian). The powder CIF files under
refinement/tests/data/cif_runs/ are the engine's own (kv_cif_runs_test writes them). This
script reads each profile block with gemmi (cif.read) and writes into
classic_plot/tests/data/cif_profiles_reference.txt, one item a line:
  file <run>/<file, blanks as "_"> <wavelength, 0 when the block has none> <points> <reflections>
  point <X> <observed> <calculated>        X: the 2theta column, else the time-of-flight column,
                                           else the d-spacing column
  refl <h> <k> <l> <phase> <d> <position>  position: 2theta = 2 asin(lambda / 2d) in degrees
                                           (180 where lambda / 2d >= 1), computed in numpy;
                                           the d-spacing itself without a wavelength
Uncertainties in parentheses are dropped from the observed values (gemmi's as_number).

Run: /usr/bin/python3 tools/gen_tavimore_cif_profiles.py
"""
import os

import gemmi
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNS = os.path.join(ROOT, "refinement", "tests", "data", "cif_runs")
OUT = os.path.join(ROOT, "classic_plot", "tests", "data", "cif_profiles_reference.txt")
FILES = ["neutron/d1b_prof.cif", "xray/d8_prof.cif", "synchrotron/id31_prof.cif", "tof/gem bank 5_prof.cif"]


def num(v):
    return gemmi.cif.as_number(v)


def main():
    lines = []
    for name in FILES:
        block = gemmi.cif.read(os.path.join(RUNS, name)).sole_block()
        wl = block.find_value("_diffrn_radiation_wavelength")
        lam = num(wl) if wl is not None else 0.0
        x_tag = next(t for t in ("_pd_proc_2theta_corrected", "_pd_meas_time_of_flight", "_pd_proc_d_spacing")
                     if block.find_loop(t))
        prof = block.find([x_tag, "_pd_proc_intensity_total", "_pd_calc_intensity_total"])
        refl = block.find(["_refln_index_h", "_refln_index_k", "_refln_index_l", "_pd_refln_phase_id",
                           "_refln_d_spacing"])
        lines.append("file %s %.5f %d %d" % (name.replace(" ", "_"), lam, len(prof), len(refl)))
        for row in prof:
            lines.append("point %.4f %.4f %.4f" % (num(row[0]), num(row[1]), num(row[2])))
        d = np.array([num(row[4]) for row in refl], dtype=np.float64)
        if lam > 0:
            s = lam / (2.0 * d)
            pos = np.where(s * s >= 1.0, 180.0, 2.0 * np.degrees(np.arcsin(np.clip(s, -1.0, 1.0))))
        else:
            pos = d
        for row, dd, pp in zip(refl, d, pos):
            lines.append("refl %s %s %s %s %.5f %.4f" % (row[0], row[1], row[2], row[3], dd, pp))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
