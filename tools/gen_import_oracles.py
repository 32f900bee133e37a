#!/usr/bin/python3
"""Reference values of the editor's structure imports, from gemmi and cctbx.

Sources: gemmi (read_small_structure: cell, space-group symbol, atom sites) and cctbx
(sgtbx site symmetry for the multiplicity of each site and the group's order, adptbx for the
betas of the anisotropic U values, sgtbx groups built from the operators that the SHELX import
adds for each LATT code). Inputs: editor/tests/data/imports/*.cif and mol.ins.
Output: editor/tests/data/imports/oracle.txt, lines of blank-separated words:
    cell <file> a b c alpha beta gamma
    hm <file> <symbol of gemmi, blanks removed>
    atom <file> <label> <element> x y z <multiplicity * occupancy / order> <beta11..beta23 or 6 zeros>
    latt <n> <count of operators>, then <count> lines "op r11 ... r33 t1 t2 t3" with the
        translations as multiples of 1/24 in 0..23, sorted
    beta <file> <label> beta11 .. beta23          (SHELX atoms from their U values)
Run: /usr/bin/python3 tools/gen_import_oracles.py
"""
import os

import gemmi
from cctbx import adptbx, sgtbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "editor", "tests", "data", "imports")

CENTRING = {1: [], 2: ["x+1/2,y+1/2,z+1/2"], 3: ["x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"],
            4: ["x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"], 5: ["x,y+1/2,z+1/2"],
            6: ["x+1/2,y,z+1/2"], 7: ["x+1/2,y+1/2,z"]}


def f(x):
    return "%.9g" % x


def cif_lines(name, out):
    st = gemmi.read_small_structure(os.path.join(DATA, name))
    c = st.cell
    out.append("cell %s %s" % (name, " ".join(f(v) for v in (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))))
    sg = st.find_spacegroup()
    if sg is None:  # no symbol in the file: the group of its operator loop
        block = gemmi.cif.read(os.path.join(DATA, name)).sole_block()
        ops = [gemmi.cif.as_string(t) for t in block.find_values("_symmetry_equiv_pos_as_xyz")]
        sg = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(t) for t in ops]))
    out.append("hm %s %s" % (name, sg.hm.replace(" ", "")))
    group = sgtbx.space_group()
    for op in sg.operations():
        group.expand_smx(sgtbx.rt_mx(op.triplet()))
    uc = uctbx.unit_cell((c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
    for site in st.sites:
        ss = sgtbx.site_symmetry(uc, group, tuple(site.fract.tolist()), 0.01, True)
        occ = ss.multiplicity() * site.occ / group.order_z()
        if site.aniso.nonzero():
            a = site.aniso
            u_cif = (a.u11, a.u22, a.u33, a.u12, a.u13, a.u23)
            beta = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, u_cif))
        else:
            beta = (0.0,) * 6
        out.append("atom %s %s %s %s %s %s" % (name, site.label, site.element.name,
                                                " ".join(f(v) for v in site.fract.tolist()), f(occ),
                                                " ".join(f(v) for v in beta)))


def latt_lines(out):
    for n in [1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, -7]:
        ops = (["-x,-y,-z"] if n > 0 else []) + CENTRING[abs(n)]
        g = sgtbx.space_group()
        for op in ops:
            g.expand_smx(sgtbx.rt_mx(op))
        rows = []
        for op in g.all_ops():
            r = [int(v) for v in op.r().num()]
            t = [int(round((float(x) % 1.0) * 24)) % 24 for x in op.t().as_double()]
            rows.append("op " + " ".join(str(v) for v in list(r) + t))
        out.append("latt %d %d" % (n, len(rows)))
        out.extend(sorted(rows))


def shelx_betas(out):
    # O1 of mol.ins: U11 U22 U33 U23 U13 U12 in SHELX order.
    uc = uctbx.unit_cell((10.0, 11.0, 12.0, 90.0, 100.0, 90.0))
    u11, u22, u33, u23, u13, u12 = 0.01, 0.02, 0.03, 0.001, 0.002, 0.003
    beta = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, (u11, u22, u33, u12, u13, u23)))
    out.append("beta mol.ins O1 " + " ".join(f(v) for v in beta))


def main():
    out = []
    for name in ("oxide.cif", "mono.cif"):
        cif_lines(name, out)
    latt_lines(out)
    shelx_betas(out)
    with open(os.path.join(DATA, "oracle.txt"), "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
