#!/usr/bin/python3
"""Peers of bench/structure_files_bench.cpp and bench/pattern_files_bench.cpp: writes the same
CIF files (10,000 and 20,000 atoms with an anisotropic loop, 10,000 without) and the same
100,000-point XYSIGMA file, and times gemmi.read_small_structure and numpy.loadtxt on them
(best of five runs each), printing milliseconds per read.

Run: /usr/bin/python3 tools/bench_structure_peers.py   (python3-gemmi, python3-numpy)
"""
import os
import tempfile

import gemmi
import numpy
from bench_timing import best


def cif_text(n, aniso):
    s = ["data_bench\n_cell_length_a 20.0\n_cell_length_b 21.0\n_cell_length_c 22.0\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 101.5\n_cell_angle_gamma 90\n"
         "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
         "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y+1/2, z+1/2'\n"
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"]
    for i in range(n):
        s.append("C%d C %.4f(3) %.4f(3) %.4f(4) 0.0%03d(2) %s 1\n" % (
            i + 1, (i % 997) / 997.0, (i % 991) / 991.0, (i % 983) / 983.0, 100 + i % 800,
            "Uani" if aniso else "Uiso"))
    if aniso:
        s.append("loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                 "_atom_site_aniso_U_33\n_atom_site_aniso_U_23\n_atom_site_aniso_U_13\n_atom_site_aniso_U_12\n")
        for i in range(n):
            s.append("C%d 0.0%03d(3) 0.0%03d(3) 0.0%03d(3) 0.00%02d(2) 0.00%02d(2) -0.00%02d(2)\n" % (
                i + 1, 100 + i % 700, 110 + i % 600, 120 + i % 500, i % 90, i % 80, i % 70))
    return "".join(s)


def xysigma_text(n):
    s = ["XYDATA\nTITLE benchmark\nCOND: unknown-2theta-\nFILE: bench.dat\nTEMP   295.000   295.000\n"
         "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn\n"]
    for i in range(n):
        s.append("%14.5f%14.5f%14.5f\n" % (5.0 + 0.001 * i, 100.0 + i % 977, 10.0 + i % 13))
    return "".join(s)


def main():
    d = tempfile.mkdtemp()
    for n, aniso in ((10000, True), (20000, True), (10000, False)):
        path = os.path.join(d, "b%d%d.cif" % (n, aniso))
        with open(path, "w") as f:
            f.write(cif_text(n, aniso))
        print("gemmi read_small_structure %d atoms%s: %.2f ms" % (
            n, " aniso" if aniso else "", best(lambda: gemmi.read_small_structure(path))))
    path = os.path.join(d, "xy.dat")
    with open(path, "w") as f:
        f.write(xysigma_text(100000))
    print("numpy.loadtxt 100000-point XYSIGMA: %.2f ms" % best(lambda: numpy.loadtxt(path, skiprows=6)))


if __name__ == "__main__":
    main()
