#!/usr/bin/python3
"""Outside reading of the CIF files of whole runs.

Source: python3-gemmi, python3-pycifrw and python3-cctbx (Debian). The files under
refinement/tests/data/cif_runs/<run>/ are the ones kv_cif_runs_test writes (regenerate them
with KV_CIF_RUNS_OUT=<that folder> set when running the test). This script reads every file
with gemmi (cif.read), PyCifRW (CifFile.ReadCif) and cctbx (iotbx.cif.reader) and writes what
they found into refinement/tests/data/cif_runs/readers.txt, one item a line (blanks of a file
name written as "_"):
  <run>/<file> blocks <block names, lower case, in file order>      one line per reader
  <run>/<file> number_of_points <n>                                 powder blocks (gemmi)
  <run>/<file> point <id> <x> <Y> <sigma Y> <YC> <BK> [<t>]         each profile row (gemmi), with the
                                                  measured time of flight where the loop has it
  <run>/<file> refln <h> <k> <l> <mult> <phase> <F2meas> <F2calc> <phase angle> <d>
  <run>/<file> cell <a b c alpha beta gamma>                        per phase block (cctbx)
  <run>/<file> symmetry <operators in the loop> same|differ         the loop as a set against
                                                  cctbx's group of the written Hall symbol
                                                  and the group cctbx built from the block
  <run>/<file> site <label> <x> <y> <z> <Uiso> <occupancy>          cctbx scatterers
The C++ test compares these with the model each run was made from.

Run: /usr/bin/python3 tools/gen_cif_run_checks.py   (exit status 1 when a reader fails)
"""
import os
import sys

import CifFile
import gemmi
import iotbx.cif
from cctbx import sgtbx

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "refinement", "tests", "data", "cif_runs")


def value_sigma(text):
    if "(" not in text:
        return text, "0"
    v, s = text.rstrip(")").split("(")
    decimals = len(v.split(".")[1]) if "." in v else 0
    return v, repr(int(s) * 10 ** -decimals)


def norm(ops):
    return {op.mod_positive().as_xyz() for op in ops}


def main():
    out = ["# What gemmi, PyCifRW and cctbx read in the CIF files of kv_cif_runs_test;",
           "# written by tools/gen_cif_run_checks.py."]
    for run in sorted(os.listdir(DATA)):
        folder = os.path.join(DATA, run)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            key = run + "/" + name.replace(" ", "_")  # one word per field
            doc = gemmi.cif.read(path)
            gemmi_blocks = [b.name.lower() for b in doc]
            pycif = CifFile.ReadCif(path)
            pycif_blocks = [k.lower() for k in pycif.keys()]
            reader = iotbx.cif.reader(file_path=path)
            cctbx_blocks = [k.lower() for k in reader.model().keys()]
            # PyCifRW and cctbx keep no order of their own: compared in gemmi's order.
            for blocks in (gemmi_blocks, pycif_blocks, cctbx_blocks):
                order = sorted(blocks, key=lambda b: gemmi_blocks.index(b) if b in gemmi_blocks else 1 << 30)
                out.append("%s blocks %s" % (key, " ".join(order)))
            structures = None
            for block in doc:
                if block.find_value("_pd_proc_number_of_points") is not None:
                    out.append("%s number_of_points %s" % (key, block.find_value("_pd_proc_number_of_points")))
                    xname = next(t for t in ("_pd_proc_2theta_corrected", "_pd_proc_d_spacing",
                                             "_pd_proc_energy_incident") if block.find_loop(t))
                    names = ["_pd_proc_point_id", xname, "_pd_proc_intensity_total", "_pd_calc_intensity_total",
                             "_pd_proc_intensity_bkg_calc"]
                    if block.find_loop("_pd_meas_time_of_flight"):
                        names.append("_pd_meas_time_of_flight")
                    cols = [list(block.find_loop(t)) for t in names]
                    for i, x, yo, yc, bk, *tof in zip(*cols):
                        y, s = value_sigma(yo)
                        out.append(" ".join(["%s point %s %s %s %s %s %s" % (key, i, x, y, s, yc, bk)] + tof))
                    cols = [list(block.find_loop(t)) for t in (
                        "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                        "_refln_F_squared_meas", "_refln_F_squared_calc", "_refln_phase_calc", "_refln_d_spacing")]
                    for row in zip(*cols):
                        out.append("%s refln %s" % (key, " ".join(row)))
                    continue
                if block.find_value("_symmetry_space_group_name_Hall") is None:
                    continue
                if structures is None:
                    structures = {k.lower(): v for k, v in reader.build_crystal_structures().items()}
                xs = structures[block.name.lower()]
                out.append("%s cell %s" % (key, " ".join("%.5f" % p for p in xs.unit_cell().parameters())))
                hall = gemmi.cif.as_string(block.find_value("_symmetry_space_group_name_Hall"))
                want = norm(sgtbx.space_group(hall).all_ops())
                loop = [gemmi.cif.as_string(v) for v in block.find_loop("_symmetry_equiv_pos_as_xyz")]
                same = norm(sgtbx.rt_mx(o) for o in loop) == want == norm(xs.space_group().all_ops())
                out.append("%s symmetry %d %s" % (key, len(loop), "same" if same and len(loop) == len(want)
                                                   else "differ"))
                for sc in xs.scatterers():
                    out.append("%s site %s %.5f %.5f %.5f %.5f %.5f" % (key, sc.label, sc.site[0], sc.site[1],
                                                                       sc.site[2], sc.u_iso, sc.occupancy))
    with open(os.path.join(DATA, "readers.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    print("%d lines written" % len(out))


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a reader that cannot parse a file
        print("failed:", e)
        sys.exit(1)
