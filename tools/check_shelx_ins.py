#!/usr/bin/python3
"""Outside check of the SHELX instruction file written by the refinement program.

Source: python3-cctbx (Debian). refinement/tests/data/shelx_pnma.ins is the file that
kv_structure_inputs_test writes for its Pnma phase (the test compares its output with it).
This script reads it with cctbx's xray.structure.from_shelx and checks against the test's
model (repeated below): the cell, LATT/SYMM expanded to the full group of order 8 (Pnma),
every atom read (HKLF 3 stands last, so no atom line is lost), its element, position,
chemical occupancy (10 + m/M on a special position is a full site) and U: isotropic
B / 8 pi^2, and the anisotropic U_cif from cctbx's adptbx.beta_as_u_cif of the betas.

Run: /usr/bin/python3 tools/check_shelx_ins.py   (exit status 1 on any mismatch)
"""
import math
import os
import sys

from cctbx import adptbx, uctbx, xray

HERE = os.path.dirname(os.path.abspath(__file__))
INS = os.path.join(HERE, "..", "refinement", "tests", "data", "shelx_pnma.ins")

CELL = (5.4, 7.6, 5.3, 90, 90, 90)
# label as cut for SHELX, element, position, chemical occupancy, B or betas (b11 b22 b33 b12 b13 b23)
ATOMS = [
    ("O1", "O", (0.1, 0.25, 0.3), 1.0, 0.8),
    ("FE1A", "Fe", (0.2, 0.1, 0.4), 0.99999, (0.01, 0.004, 0.008, 0.0, 0.001, 0.0)),
    ("FE11", "Fe", (0.3, 0.2, 0.1), 1.0, 0.5),
]


def main():
    xs = xray.structure.from_shelx(file=open(INS))
    bad = []
    uc = xs.unit_cell()
    if not uc.is_similar_to(uctbx.unit_cell(CELL)):
        bad.append("cell %s" % (uc,))
    if xs.space_group().order_z() != 8 or str(xs.space_group_info()) != "P n m a":
        bad.append("group %s order %d" % (xs.space_group_info(), xs.space_group().order_z()))
    sc = xs.scatterers()
    if len(sc) != len(ATOMS):
        bad.append("%d atoms read" % len(sc))
    for s, (label, el, x, occ, u) in zip(sc, ATOMS):
        if s.label != label or s.scattering_type != el:
            bad.append("atom %s %s" % (s.label, s.scattering_type))
        if max(abs(a - b) for a, b in zip(s.site, x)) > 1e-5:
            bad.append("%s site %s" % (label, s.site))
        if abs(s.occupancy - occ) > 2e-5:
            bad.append("%s occupancy %g" % (label, s.occupancy))
        if isinstance(u, tuple):
            ref = adptbx.beta_as_u_cif(uc, u)
            got = adptbx.u_star_as_u_cif(uc, s.u_star)
            if not s.flags.use_u_aniso() or max(abs(a - b) for a, b in zip(ref, got)) > 6e-6:
                bad.append("%s U %s, cctbx %s" % (label, got, ref))
        elif abs(s.u_iso - u / (8 * math.pi ** 2)) > 6e-6:
            bad.append("%s Uiso %g" % (label, s.u_iso))
    for b in bad:
        print("mismatch:", b)
    print("shelx_pnma.ins:", "OK" if not bad else "FAILED")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
