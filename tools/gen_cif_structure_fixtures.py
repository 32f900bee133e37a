#!/usr/bin/python3
"""CIF structure fixtures and gemmi's reading of them.

Source: python3-gemmi (Debian). Each structure below is written as a CIF by gemmi's own
document writer (gemmi.cif), then read back with gemmi.read_small_structure; the reference
file holds gemmi's cell, the number of its space-group operators (centrings included), and
per atom the label, fractional coordinates, occupancy, U_iso, the site multiplicity (distinct
images of the site under gemmi's operators, modulo lattice translations, within 1e-4) and,
for anisotropic atoms, the betas 2 pi^2 a*_i a*_j U_ij from gemmi's U and reciprocal cell.

Run: /usr/bin/python3 tools/gen_cif_structure_fixtures.py   (writes murvlib/tests/data/cif_*)
Re-running gives identical files.
"""
import os

import gemmi

from gemmi_cif_reference import write_reference

OUT = os.path.join(os.path.dirname(__file__), "..", "murvlib", "tests", "data")

# name: (pairs, symmetry loop or None, atom columns, atom rows, aniso rows)
STRUCTURES = {
    # Old names, a quoted H-M symbol, type symbols with charges, an atom on an inversion
    # centre, labels sharing a prefix (C1, C10) with anisotropic records.
    "cif_old_p21c": (
        [("_cell_length_a", "5.4321(3)"), ("_cell_length_b", "7.1234(4)"), ("_cell_length_c", "9.876(1)"),
         ("_cell_angle_alpha", "90"), ("_cell_angle_beta", "104.5(2)"), ("_cell_angle_gamma", "90"),
         ("_symmetry_space_group_name_H-M", "'P 21/c'")],
        None,
        ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv", "adp_type", "occupancy"],
        [["Fe1", "Fe3+", "0.1234(5)", "0.2345(6)", "0.3456(7)", "0.0123(4)", "Uani", "1"],
         ["O1", "O2-", "0", "0", "0", "0.015(1)", "Uiso", "1"],
         ["C10", "C", "0.61", "0.12", "0.73", "0.020", "Uani", "0.5"],
         ["C1", "C", "0.41", "0.32", "0.83", "0.025", "Uani", "1"]],
        [["Fe1", "0.011(1)", "0.012(1)", "0.013(1)", "0.001", "0.002", "-0.0005"],
         ["C1", "0.021", "0.022", "0.023", "0.0", "0.003", "0.0"],
         ["C10", "0.031", "0.032", "0.033", "0.004", "0.0", "0.001"]]),
    # Current core-dictionary names: H-M with an origin choice, a symop loop, special sites.
    "cif_new_fd3m": (
        [("_cell_length_a", "10.2"), ("_cell_length_b", "10.2"), ("_cell_length_c", "10.2"),
         ("_cell_angle_alpha", "90"), ("_cell_angle_beta", "90"), ("_cell_angle_gamma", "90"),
         ("_space_group_name_H-M_alt", "'F d -3 m :2'"), ("_space_group_IT_number", "227")],
        None,
        ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "occupancy", "U_iso_or_equiv"],
        [["Mg1", "Mg", "0.125", "0.125", "0.125", "1", "0.006"],
         ["Al1", "Al", "0.5", "0.5", "0.5", "1", "0.005"],
         ["O1", "O", "0.2624", "0.2624", "0.2624", "1", "0.007"],
         ["X1", "Si", "0.1", "0.2", "0.3", "0.25", "0.01"]],
        []),
    # A Hall symbol alone (P n m a as -P 2ac 2n), atoms on the mirror, no type column.
    "cif_hall_pnma": (
        [("_cell_length_a", "5.5"), ("_cell_length_b", "7.7"), ("_cell_length_c", "5.4"),
         ("_cell_angle_alpha", "90"), ("_cell_angle_beta", "90"), ("_cell_angle_gamma", "90"),
         ("_space_group_name_Hall", "'-P 2ac 2n'")],
        None,
        ["label", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv"],
        [["Ca1", "0.0", "0.0", "0.5", "0.008"],
         ["Ti1", "0.52", "0.25", "0.01", "0.005"],
         ["O1", "0.29", "0.04", "0.71", "0.009"],
         ["Cl2", "0.49", "0.25", "0.57", "0.011"]],
        []),
    # No symbol: quoted operators in a loop with their ids (P 1 2/m 1 with a C centring).
    "cif_ops_c2m": (
        [("_cell_length_a", "9.1"), ("_cell_length_b", "5.2"), ("_cell_length_c", "6.3"),
         ("_cell_angle_alpha", "90"), ("_cell_angle_beta", "98.7"), ("_cell_angle_gamma", "90")],
        ["x, y, z", "-x, y, -z", "-x, -y, -z", "x, -y, z",
         "x+1/2, y+1/2, z", "-x+1/2, y+1/2, -z", "-x+1/2, -y+1/2, -z", "x+1/2, -y+1/2, z"],
        ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "occupancy", "U_iso_or_equiv"],
        [["K1", "K", "0", "0", "0", "1", "0.01"],
         ["Si1", "Si", "0.3", "0", "0.2", "1", "0.006"],
         ["O1", "O", "0.1", "0.3", "0.4", "1", "0.009"]],
        []),
}


def write_cif(name, pairs, ops, columns, rows, aniso):
    doc = gemmi.cif.Document()
    block = doc.add_new_block(name)
    for key, value in pairs:
        block.set_pair(key, value)
    if ops:
        loop = block.init_loop("_space_group_symop_", ["id", "operation_xyz"])
        for i, op in enumerate(ops, 1):
            loop.add_row([str(i), gemmi.cif.quote(op)])
    loop = block.init_loop("_atom_site_", columns)
    for row in rows:
        loop.add_row(row)
    if aniso:
        loop = block.init_loop("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"])
        for row in aniso:
            loop.add_row(row)
    path = os.path.join(OUT, name + ".cif")
    doc.write_file(path)
    return path


def reference(path):
    st = gemmi.read_small_structure(path)
    block = gemmi.cif.read(path).sole_block()
    symops = block.find_values("_space_group_symop_operation_xyz")
    hall = block.find_value("_space_group_name_Hall")
    if st.find_spacegroup():
        ops = list(st.find_spacegroup().operations())
    elif hall:
        ops = list(gemmi.symops_from_hall(gemmi.cif.as_string(hall)))
    else:
        ops = list(gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(o)) for o in symops]))
    write_reference(path, st, ops)


def main():
    for name, (pairs, ops, columns, rows, aniso) in STRUCTURES.items():
        reference(write_cif(name, pairs, ops, columns, rows, aniso))


if __name__ == "__main__":
    main()
