#!/usr/bin/python3
"""Outside check of the structure report written by the refinement program.

Source: python3-gemmi, python3-pycifrw and python3-cctbx (Debian). The report
refinement/tests/data/structure_report.cif is the one kv_structure_cif_test writes for its
four-phase neutron run (copy it there from the test's KV_STRUCTURE_CIF_OUT output). This
script reads it with gemmi (cif.read), PyCifRW (CifFile.ReadCif) and cctbx
(iotbx.cif.reader, build_crystal_structures) and checks, against the model the test sets up
(repeated below):
  - every reader parses the file and sees the global block and one block per phase;
  - the cell and its sigmas;
  - the operator loop, as a set, against cctbx's group from the Hall symbol;
  - positions, Uiso (B / 8 pi^2) and the U tensor (adptbx.beta_as_u_cart of the betas);
  - occupancies relative to the first site (a shared first site of 0.3 + 0.5 gives 0.375
    and 0.625; a site of multiplicity 4 in 16 gives 1).
The powder-profile block powder_profile.cif of kv_powder_cif_test is read by the same three
readers; its point rows must number _pd_proc_number_of_points and hold Y, sqrt(VAR), YC and
BK of the test's points, and its reflection rows the test's multiplicities and phases.
It then writes refinement/tests/data/structure_report_u.txt: per anisotropic atom the six
U_cif of cctbx's adptbx.beta_as_u_cif of the model's betas, which the test compares with the
written loop.

Run: /usr/bin/python3 tools/gen_structure_cif_fixtures.py   (exit status 1 on any mismatch)
"""
import math
import os
import sys

import CifFile
import gemmi
import iotbx.cif
from cctbx import adptbx, sgtbx, uctbx

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "refinement", "tests", "data")
CIF = os.path.join(DATA, "structure_report.cif")
EIGHT_PI2 = 8 * math.pi ** 2

# block: (cell, cell sigmas, Hall symbol, atoms label -> (xyz, uiso or None, occ, betas or None))
MODEL = {
    "Fe2O3_hematite": ((5.0356, 5.0356, 13.7489, 90, 90, 120), (0.0002, 0.0002, 0.0011, 0, 0, 0), "-R 3 2\"c",
                       {"Fe1": ((0, 0, 0.3553), 0.5 / EIGHT_PI2, 1.0, None),
                        "O1": ((0.3059, 0, 0.25), 0.6 / EIGHT_PI2, 1.0, None)}),
    "Spinel-like_cubic_test_phase_A": ((8.08, 8.08, 8.08, 90, 90, 90), (0,) * 6, "-F 4vw 2vw 3",
                                       {"Mg": ((0.125,) * 3, 0.4 / EIGHT_PI2, 1.0, None),
                                        "O2": ((0.2624,) * 3, None, 1.0,
                                               (0.0025, 0.0025, 0.0025, -0.0003, -0.0003, -0.0003))}),
    "Spinel-like_cubic_test_phase_A_3": ((3.9, 3.9, 4.1, 90, 90, 90), (0,) * 6, "-P 4 2",
                                         {"Ba1": ((0, 0.5, 0.2), 0.3 / EIGHT_PI2, 0.375, None),
                                          "Sr1": ((0, 0.5, 0.2), 0.3 / EIGHT_PI2, 0.625, None)}),
    "tetragonal_Ti": ((5, 5, 7, 90, 90, 90), (0,) * 6, "-I 4",
                      {"Ti1": ((0, 0, 0.3), 0.2 / EIGHT_PI2, 1.0, None)}),
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def num(text):
    """Value and sigma of a value(sigma) text."""
    if "(" not in text:
        return float(text), 0.0
    v, s = text.rstrip(")").split("(")
    decimals = len(v.split(".")[1]) if "." in v else 0
    return float(v), int(s) * 10 ** -decimals


doc = gemmi.cif.read(CIF)
names = [b.name for b in doc]
check(names == ["global"] + list(MODEL), "gemmi blocks %s" % names)
pycif = CifFile.ReadCif(CIF)
check(sorted(k.lower() for k in pycif.keys()) == sorted(n.lower() for n in names), "PyCifRW blocks")
model = iotbx.cif.reader(file_path=CIF).model()
structures = iotbx.cif.reader(file_path=CIF).build_crystal_structures()

for name, (cell, sigmas, hall, atoms) in MODEL.items():
    block = doc.find_block(name)
    for i, item in enumerate(["_cell_length_a", "_cell_length_b", "_cell_length_c",
                              "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"]):
        v, s = num(block.find_value(item))
        check(abs(v - cell[i]) < 1e-4 and abs(s - sigmas[i]) < 0.6 * 10 ** -4 + 1e-9 + 0.5 * sigmas[i] * 0.2,
              "%s %s %s" % (name, item, block.find_value(item)))
    xs = structures[name]
    check(all(abs(a - b) < 1e-4 for a, b in zip(xs.unit_cell().parameters(), cell)), name + " cctbx cell")
    written_hall = gemmi.cif.as_string(block.find_value("_symmetry_space_group_name_Hall"))
    check(sgtbx.space_group(written_hall) == sgtbx.space_group(hall), name + " Hall symbol " + written_hall)
    norm = lambda ops: {op.mod_positive().as_xyz() for op in ops}
    want_ops = norm(sgtbx.space_group(written_hall).all_ops())
    check(norm(xs.space_group().all_ops()) == want_ops, name + " operators")
    loop_ops = [gemmi.cif.as_string(v) for v in block.find_loop("_symmetry_equiv_pos_as_xyz")]
    check(norm(sgtbx.rt_mx(o) for o in loop_ops) == want_ops and len(loop_ops) == len(want_ops),
          name + " operator loop")
    # Uiso as written (gemmi's reading of the loop): cctbx sets every Uiso of a loop to 0
    # when one row holds "?" (an atom without a U of this kind), so the texts are read here.
    u_text = dict(zip(block.find_loop("_atom_site_label"), block.find_loop("_atom_site_U_iso_or_equiv")))
    uc = xs.unit_cell()
    scatterers = {sc.label: sc for sc in xs.scatterers()}
    for label, (xyz, uiso, occ, betas) in atoms.items():
        sc = scatterers.get(label)
        check(sc is not None, name + " " + label)
        if sc is None:
            continue
        check(all(abs(a - b) < 1e-5 for a, b in zip(sc.site, xyz)), "%s %s site" % (name, label))
        check(abs(sc.occupancy - occ) < 0.006, "%s %s occupancy %s" % (name, label, sc.occupancy))
        if betas is None:
            v, sigma = num(u_text[label])
            tol = 0.51 * 10 ** -(len(u_text[label].split("(")[0].split(".")[1]))
            check(abs(v - uiso) < tol, "%s %s uiso %s" % (name, label, u_text[label]))
            if "?" not in u_text.values():
                check(abs(sc.u_iso - v) < 1e-9, "%s %s cctbx uiso %s" % (name, label, sc.u_iso))
        else:
            want = adptbx.beta_as_u_cart(uc, betas)
            got = adptbx.u_star_as_u_cart(uc, sc.u_star)
            check(all(abs(a - b) < 6e-5 for a, b in zip(got, want)), "%s %s u_cart" % (name, label))

# The powder-profile block of kv_powder_cif_test (powder_profile.cif): nine points from 10.0
# by 0.5 with Y = 100 + 10 i, VAR = Y, YC = Y - 3, BK = 50, Zero 0.05, points on or inside
# the excluded region 11.0-12.0 left out.
PROFILE = os.path.join(DATA, "powder_profile.cif")
pdoc = gemmi.cif.read(PROFILE)
CifFile.ReadCif(PROFILE)
iotbx.cif.reader(file_path=PROFILE)
pb = pdoc.sole_block()
ids = [int(v) for v in pb.find_loop("_pd_proc_point_id")]
check(len(ids) == int(pb.find_value("_pd_proc_number_of_points")), "profile point count")
check(ids == [1, 2, 6, 7, 8, 9], "profile point ids %s" % ids)
for i, x, yo, yc, bk in zip(ids, pb.find_loop("_pd_proc_2theta_corrected"), pb.find_loop("_pd_proc_intensity_total"),
                            pb.find_loop("_pd_calc_intensity_total"), pb.find_loop("_pd_proc_intensity_bkg_calc")):
    y = 100 + 10 * i
    v, sig = num(yo)
    check(abs(float(x) - (10 + 0.5 * (i - 1) - 0.05)) < 1e-4, "point %d x" % i)
    check(v == y and abs(sig - math.sqrt(y)) <= 0.5, "point %d Y %s" % (i, yo))
    check(float(yc) == y - 3 and float(bk) == 50, "point %d YC BK" % i)
refl = list(zip(*[list(pb.find_loop(t)) for t in ("_refln_index_h", "_refln_mult", "_pd_refln_phase_id",
                                                  "_refln_F_squared_meas", "_refln_phase_calc")]))
check([r[1:] for r in refl] == [("6", "1", "123.4000", "90.00"), ("192", "2", "?", "?"), ("8", "9", "77.0000", "?")],
      "reflection rows %s" % refl)

if failures:
    print("\n".join(failures))
    sys.exit(1)

with open(os.path.join(DATA, "structure_report_u.txt"), "w") as out:
    for name, (cell, _, _, atoms) in MODEL.items():
        uc = uctbx.unit_cell(cell)
        for label, (_, _, _, betas) in atoms.items():
            if betas is not None:
                out.write("%s %s\n" % (label, " ".join("%.7f" % u for u in adptbx.beta_as_u_cif(uc, betas))))
print("structure report and powder block: gemmi, PyCifRW and cctbx agree with the model")
