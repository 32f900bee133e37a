#!/usr/bin/python3
"""Small CIF and SHELX files, one for each way a reader went wrong on files as real programs
write them, and the reading of each by gemmi (CIF) or cctbx (SHELX).

Source: python3-gemmi and python3-cctbx (Debian). The files below are hand-written in this
script. Each readable CIF is read with gemmi.read_small_structure; its group is the one the
file's most explicit symmetry item gives (the operator list read by gemmi.Op into a
gemmi.GroupOps, else gemmi.symops_from_hall of the Hall symbol, else
gemmi.find_spacegroup_by_name of the Hermann-Mauguin symbol, which gives origin choice 1 and
hexagonal axes for a symbol that names neither). The multiplicity of each site is the group's
order over 1 + gemmi's UnitCell.is_special_position(site, 0.01 A). Each readable SHELX file is
read by cctbx (iotbx.shelx, Q-peaks set apart from the atoms), its site multiplicities taken
from cctbx's site symmetry at 0.01 A (crystal.special_position_settings), its sites as cctbx
moves them onto their special positions.

Layout of a .ref file (CIF): as gemmi_cif_reference.py writes it ("cell", "ops", then
"atom label x y z occ U_iso mult [six betas]"). SHELX: as gen_shelx_fixtures.py writes it
("atom label type x y z occ mult iso U" or "... aniso six betas"). Files the readers must
refuse have no .ref; the test names their messages.

Run: /usr/bin/python3 tools/gen_structure_fault_fixtures.py
(writes murvlib/tests/data/faults/*). Re-running gives identical files.
"""
import io
import math
import os

import gemmi
import iotbx.shelx
from cctbx import crystal

from gemmi_cif_reference import BETA_PAIRS

OUT = os.path.join(os.path.dirname(__file__), "..", "murvlib", "tests", "data", "faults")

ATOMS = """loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_occupancy
_atom_site_U_iso_or_equiv
"""


def cell(a, b=None, c=None, alpha=90, beta=90, gamma=90):
    b = a if b is None else b
    c = a if c is None else c
    return ("_cell_length_a %s\n_cell_length_b %s\n_cell_length_c %s\n"
            "_cell_angle_alpha %s\n_cell_angle_beta %s\n_cell_angle_gamma %s\n" % (a, b, c, alpha, beta, gamma))


P21N_OPS = ["x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x,-y,-z", "x+1/2,-y+1/2,z+1/2"]

CIF = {
    # A bare symbol of a group with two origins: origin choice 1 (diamond at 0,0,0).
    "cif_bare_origin1": "data_si\n" + cell("5.4307") + "_symmetry_space_group_name_H-M 'F d -3 m'\n" + ATOMS +
                        "Si1 Si 0 0 0 1 0.005\n",
    # Anatase in origin choice 1, the symbol without an origin.
    "cif_anatase_origin1": "data_anatase\n" + cell("3.785", c="9.514") +
                           "_space_group_name_H-M_alt 'I 41/a m d'\n" + ATOMS +
                           "Ti1 Ti 0 0 0 1 0.006\nO1 O 0 0 0.2081 1 0.008\n",
    # The operator list unquoted (P 21/n) against a table number that would give P 21/c.
    "cif_ops_unquoted": "data_p21n\n" + cell("5.1", "6.2", "7.3", beta="95.5") + "_space_group_IT_number 14\n"
                        "loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n" +
                        "".join("%d %s\n" % (i + 1, o) for i, o in enumerate(P21N_OPS)) + ATOMS +
                        "Na1 Na 0.5 0 0 1 0.01\nCl1 Cl 0 0.5 0.5 1 0.01\nO1 O 0.1 0.2 0.3 1 0.02\n",
    # Rhombohedral axes written ":R", with a rhombohedral cell.
    "cif_rhombohedral_axes": "data_r\n" + cell("5.0", alpha="55.3", beta="55.3", gamma="55.3") +
                             "_symmetry_space_group_name_H-M 'R -3 m :R'\n" + ATOMS +
                             "Bi1 Bi 0.2 0.2 0.2 1 0.01\nTe1 Te 0 0 0 1 0.01\n",
    # Hexagonal axes written as a trailing H.
    "cif_hexagonal_h": "data_h\n" + cell("4.76", c="12.99", gamma="120") +
                       "_symmetry_space_group_name_H-M 'R -3 c H'\n" + ATOMS +
                       "Al1 Al 0 0 0.3523 1 0.003\nO1 O 0.3064 0 0.25 1 0.004\n",
    # The double glide e.
    "cif_glide_e": "data_e\n" + cell("7.1", "8.2", "9.3") + "_symmetry_space_group_name_H-M 'B m e b'\n" + ATOMS +
                   "K1 K 0 0 0 1 0.01\nS1 S 0.1 0.25 0.3 1 0.01\nO1 O 0.12 0.21 0.33 1 0.01\n",
    # The symbol only under _space_group_name_H-M_ref.
    "cif_hm_ref": "data_ref\n" + cell("5.5", "7.7", "5.4") + "_space_group_name_H-M_ref 'P n m a'\n" + ATOMS +
                  "Ca1 Ca 0 0 0 1 0.01\nO1 O 0.3 0.25 0.7 1 0.01\n",
    # Coordinates written to four decimals on three- and twofold sites.
    "cif_special_rounded": "data_t\n" + cell("3.0", c="5.0", gamma="120") +
                           "_symmetry_space_group_name_H-M 'P -3 m 1'\n" + ATOMS +
                           "Mg1 Mg 0.3333 0.6667 0.25 1 0.01\nO1 O 0.6667 0.3333 0.1 0.5 0.01\n"
                           "O2 O 0.5 0 0.5 1 0.01\nO3 O 0.1 0.2 0.3 1 0.01\n",
    # Loop rows continued on the next line, a text field holding item names, tabs and quoted
    # labels with blanks, and a label longer than ten characters with its anisotropic record.
    "cif_loop_layout": "data_layout\n" + cell("5", "6", "7", beta="100") +
                       "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
                       "_publ_section_comment\n;\nloop_\n_atom_site_label\n_atom_site_fract_x\nXX 0.9\n;\n" + ATOMS +
                       "Fe1 Fe 0.1 0.2\n  0.3 1 0.01\n"
                       "'O 1'\tO\t0.2\t0.3\t0.4\t1\t0.02\n"
                       "C1_disordered C 0.3 0.35 0.45 1 0.03\n"
                       "C1_disordereD C 0.31 0.36 0.46 1 0.03\n"
                       "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                       "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
                       "C1_disordereD 0.021 0.022 0.023 0.001 0.002 0.003\n",
    # B instead of U, occupancy 0 and "?" occupancy.
    "cif_b_and_occupancy": "data_b\n" + cell("4.0") + "_symmetry_space_group_name_H-M 'P m -3 m'\n"
                           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                           "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_B_iso_or_equiv\n"
                           "Sr1 Sr 0 0 0 1 0.55\nTi1 Ti 0.5 0.5 0.5 0 0.40\nO1 O 0.5 0.5 0 ? 0.70\n",
    # A Hall symbol and a Hermann-Mauguin symbol that disagree: the Hall symbol is used.
    "cif_hall_over_hm": "data_hall\n" + cell("5", "6", "7", beta="100") +
                        "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n_symmetry_space_group_name_Hall '-P 2yn'\n" +
                        ATOMS + "Na1 Na 0.5 0 0 1 0.01\nO1 O 0.1 0.2 0.3 1 0.02\n",
}

# Files the readers refuse (their messages stand in the test).
CIF_REFUSED = {
    "cif_bad_number": "data_x\n_cell_length_a 7.060+2\n_cell_length_b 5\n_cell_length_c 5\n"
                      "_symmetry_space_group_name_H-M 'P 1'\n" + ATOMS + "C1 C 0 0 0 1 0.01\n",
    "cif_missing_cell": "data_x\n_cell_length_a 5\n_cell_length_b 5\n"
                        "_symmetry_space_group_name_H-M 'P 1'\n" + ATOMS + "C1 C 0 0 0 1 0.01\n",
    "cif_negative_cell": "data_x\n" + cell("5", "-5", "5") + "_symmetry_space_group_name_H-M 'P 1'\n" + ATOMS +
                         "C1 C 0 0 0 1 0.01\n",
    "cif_empty_atom_loop": "data_x\n" + cell("5") + "_symmetry_space_group_name_H-M 'P 1'\n" + ATOMS,
    "cif_nan_coordinate": "data_x\n" + cell("5") + "_symmetry_space_group_name_H-M 'P 1'\n" + ATOMS +
                          "C1 C nan 0 0 1 0.01\n",
    "cif_open_text_field": "data_x\n" + cell("5") + "_publ_section_comment\n;\nnever closed\n" + ATOMS +
                           "C1 C 0 0 0 1 0.01\n",
    "cif_open_quote": "data_x\n" + cell("5") + "_symmetry_space_group_name_H-M 'P 1'\n" + ATOMS +
                      "'C 1 C 0 0 0 1 0.01\n",
    "cif_op_overflow": "data_x\n" + cell("5") + "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
                       "'-x,-y,-z+1/99999999999'\n" + ATOMS + "C1 C 0.1 0.2 0.3 1 0.01\n",
}

SHELX = {
    # U11 U22 U33 = / U23 U13 U12, the riding hydrogen after it, and an "="-continued
    # isotropic atom.
    "shx_u33_continued": """TITL continuation after U33
CELL 0.71073 5.0 6.0 7.0 90 100 90
ZERR 4 0.001 0.001 0.001 0 0.01 0
LATT 1
SYMM -X, 1/2+Y, 1/2-Z
SFAC C H O
UNIT 4 4 4
FVAR 1.00000
C1 1 0.10000 0.20000 0.30000 11.00000 0.02000 0.03000 0.04000 =
 0.00100 0.00200 0.00300
H1 2 0.15000 0.25000 0.35000 11.00000 -1.20000
O1 3 0.30000 0.20000 =
 0.10000 11.00000 0.02500
HKLF 4
END
""",
    # One-line anisotropic atoms and a Q-peak before HKLF.
    "shx_one_line_aniso": """TITL one-line aniso
CELL 0.71073 5.0 6.0 7.0 90 90 90
LATT -1
SFAC C O
UNIT 1 1
FVAR 1.0
C1 1 0.1 0.2 0.3 11.0 0.02 0.03 0.04 0.001 0.002 0.003
O1 2 0.4 0.5 0.6 11.0 0.025
Q1 1 0.5 0.5 0.5 11.0 0.05 1.23
HKLF 4
END
""",
    # Site factors and coordinates coded 10 m + p against FVAR; comments that hold keywords.
    "shx_free_variables": """TITL free variables ! LATT 2 and SYMM X,Y,Z in a comment
CELL 0.71073 6.0 6.0 6.0 90 90 90
REM LATT 4
LATT 1 ! SYMM -X,-Y,Z
SYMM -X, -Y, Z
SFAC C O N
UNIT 1 1 1
FVAR 1.00000 0.30000 0.75000
C1 1 0.10000 0.20000 0.30000 21.00000 0.02000
O1 2 0.40000 0.50000 0.60000 -21.00000 0.02000
N1 3 10.50000 0.50000 31.00000 30.50000 0.03000
HKLF 4
END
""",
    # Coordinates written to four decimals on a threefold axis.
    "shx_special_rounded": """TITL rounded special positions
CELL 0.71073 3.0 3.0 5.0 90 90 120
LATT -1
SYMM -Y, X-Y, Z
SYMM -X+Y, -X, Z
SFAC Mg O
UNIT 1 1
Mg1 1 0.3333 0.6667 0.2500 11.00000 0.01000
O1 2 0.6667 0.3333 0.1000 10.33333 0.01000
O2 2 0.1000 0.2000 0.3000 11.00000 0.01000
HKLF 4
END
""",
}

SHELX_REFUSED = {
    "shx_latt_overflow": "TITL x\nCELL 0.7 5 5 5 90 90 90\nLATT 2147483648\nSFAC C\nC1 1 0.1 0.2 0.3 11.0 0.02\n"
                         "HKLF 4\nEND\n",
    "shx_no_atoms": "TITL x\nCELL 0.7 5 5 5 90 90 90\nLATT 1\nSFAC C\nUNIT 1\nHKLF 4\nEND\n",
    "shx_symm_overflow": "TITL x\nCELL 0.7 5 5 5 90 90 90\nLATT 1\nSYMM -X, -Y, Z+1/99999999999\nSFAC C\n"
                         "C1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n",
    "shx_free_variable_missing": "TITL x\nCELL 0.7 5 5 5 90 90 90\nSFAC C\nFVAR 1.0 0.5\n"
                                 "C1 1 0.1 0.2 0.3 31.0 0.02\nHKLF 4\nEND\n",
    "shx_bad_number": "TITL x\nCELL 0.7 5 5 5 90 90 90\nSFAC C\nC1 1 0.1 0.2x 0.3 11.0 0.02\nHKLF 4\nEND\n",
    "shx_nan": "TITL x\nCELL 0.7 5 5 nan 90 90 90\nSFAC C\nC1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n",
}


def write(name, ext, text):
    path = os.path.join(OUT, name + ext)
    with open(path, "w") as f:
        f.write(text)
    return path


def cif_group(path):
    block = gemmi.cif.read(path).sole_block()
    for tag in ("_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"):
        values = list(block.find_values(tag))
        if values:
            return gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(v)) for v in values])
    for tag in ("_space_group_name_Hall", "_symmetry_space_group_name_Hall"):
        v = block.find_value(tag)
        if v:
            return gemmi.symops_from_hall(gemmi.cif.as_string(v))
    for tag in ("_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M", "_space_group_name_H-M_ref"):
        v = block.find_value(tag)
        if v:
            name = gemmi.cif.as_string(v)
            sg = gemmi.find_spacegroup_by_name(name)
            if sg is None and name.endswith(" H"):  # gemmi spells the axes ":H"
                sg = gemmi.find_spacegroup_by_name(name[:-2] + ":H")
            return sg.operations()
    raise SystemExit(path + ": no symmetry")


def cif_reference(path):
    st = gemmi.read_small_structure(path)
    ops = cif_group(path)
    st.spacegroup_hm = gemmi.find_spacegroup_by_ops(ops).xhm()
    st.setup_cell_images()
    order = len(list(ops))
    rec = st.cell.reciprocal()
    ar = [rec.a, rec.b, rec.c]
    c = st.cell
    out = ["cell %.6f %.6f %.6f %.6f %.6f %.6f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma), "ops %d" % order]
    for s in st.sites:
        mult = order // (1 + st.cell.is_special_position(s.fract, 0.01))
        line = "atom %s %.6f %.6f %.6f %.6f %.6f %d" % (s.label.replace(" ", "_"), s.fract.x, s.fract.y, s.fract.z,
                                                       s.occ, s.u_iso, mult)
        if s.aniso.nonzero():
            u = [s.aniso.u11, s.aniso.u22, s.aniso.u33, s.aniso.u12, s.aniso.u13, s.aniso.u23]
            line += " " + " ".join("%.8f" % (2 * math.pi ** 2 * ar[i] * ar[j] * uij)
                                   for (i, j), uij in zip(BETA_PAIRS, u))
        out.append(line)
    with open(path[:-4] + ".ref", "w") as f:
        f.write("\n".join(out) + "\n")


def shelx_reference(path):
    with open(path) as f:
        xs = iotbx.shelx._cctbx_xray_structure_from(file=f, strictly_shelxl=False, min_distance_sym_equiv=0.01)
    sps = crystal.special_position_settings(xs.crystal_symmetry(), min_distance_sym_equiv=0.01)
    uc = xs.unit_cell().parameters()
    out = ["cell " + " ".join("%.6f" % v for v in uc), "ops %d" % xs.space_group().order_z()]
    for sc in xs.scatterers():
        mult = sps.site_symmetry(sc.site).multiplicity()
        line = "atom %s %s %.6f %.6f %.6f %.6f %d" % (sc.label, sc.scattering_type, sc.site[0], sc.site[1],
                                                     sc.site[2], sc.occupancy, mult)
        if sc.flags.use_u_aniso():
            line += " aniso " + " ".join("%.8f" % (2 * math.pi ** 2 * u) for u in sc.u_star)
        else:
            line += " iso %.6f" % sc.u_iso
        out.append(line)
    with open(path[:-4] + ".ref", "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in CIF.items():
        cif_reference(write(name, ".cif", text))
    for name, text in CIF_REFUSED.items():
        write(name, ".cif", text)
    for name, text in SHELX.items():
        shelx_reference(write(name, ".ins", text))
    for name, text in SHELX_REFUSED.items():
        write(name, ".ins", text)


if __name__ == "__main__":
    main()
