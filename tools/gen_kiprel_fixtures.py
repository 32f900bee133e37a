#!/usr/bin/python3
"""Writes the viewer input files (.cfl) and the data files they name that the reciprocal
viewer's reader tests read (reciprocal_viewer/tests/kiprel_input_test.cpp). Each case is a
small folder: the .cfl file and its data files, written exactly as listed below (blank and
comment lines included), so that each fixture shows one behaviour of the reader. The
expected outcomes live in the test's table, beside the case names.

Run with Debian's /usr/bin/python3 from any directory:

    /usr/bin/python3 tools/gen_kiprel_fixtures.py

Output: reciprocal_viewer/tests/data/input/<case>/...
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "reciprocal_viewer", "tests", "data", "input")

CUBE = "CELL 5.0 5.0 5.0 90 90 90\n"

# Ten reflection lines, the fifth blank: five numbers, six numbers, and others.
HKL_TEN = (
    "1 2 3 100.0 5.0\n"
    "1 2 3 100.0 90.0 5.0\n"
    "2 0 0 50.0 40.0 2.0\n"
    "-1.7 2.9 0 10.0 1.0\n"
    "\n"
    "0 0 2 30.0 25.0 1.5\n"
    "3 1 0 20.0 18.0 1.0\n"
    "1 1 1 70.0 72.0 3.0\n"
    "0 4 0 15.0 14.0 0.5\n"
    "2 2 0 40.0 38.0 2.5\n"
)

CASES = {
    "cell_only": {"job.cfl": "TITLE Only a cube\n\n" + "CELL 5.0 6.0 7.0 90 95 90\n"},
    "four_cells": {
        "job.cfl": "CELL 4 4 4 90 90 90\nCELL 5 5 5 90 90 90\n! a comment between cells\n"
        "CELL 6 6 6 90 90 90\nCELL 7 7 7 90 90 90\n"
    },
    "wave_comment": {"job.cfl": CUBE + "WAVE 1.5406 ! Cu K-alpha1\n"},
    "cell_comment_line5": {
        "job.cfl": "TITLE One commented line\n\n! comment\nSPGR P m -3 m\nCELL 4.0 4.0 4.0 90 90 90 ! cubic\n"
    },
    "five_cell_numbers": {"job.cfl": "CELL 5.0 5.0 5.0 90 90\nSPGR F m -3 m\nWAVE 1.0\n"},
    "cell_edge_1e38": {"job.cfl": "CELL 1e38 5.0 5.0 90 90 90\nSPGR F m -3 m\nWAVE 1.0\n"},
    "title_with_wave": {"job.cfl": "TITLE a wave study\n" + CUBE + "WAVE 1.5406\n"},
    "hkl_ten_lines": {"job.cfl": CUBE + "SPGR P 1\nHKLFIL ten.hkl\n", "ten.hkl": HKL_TEN},
    "ref_three_numbers": {
        "job.cfl": CUBE + "REFFIL three.ref\n",
        "three.ref": "0.5 0.0 0.0\n1.0 0.5 0.0\n",
    },
    "ref_points": {
        "job.cfl": CUBE + "REFFIL points.ref\n",
        "points.ref": "0.5 0.0 0.0 10.0\n1 2 3\n\n0.5 0.5 0.25 20.0\n",
    },
    "geometry7_no_angles": {"job.cfl": CUBE + "DIFGEOM 7\nWAVE 1.0\n"},
    "geometry7_angles": {"job.cfl": CUBE + "DIFGEOM 7\nANGFIL a.ang\n", "a.ang": "10 20 30\n"},
    "geometry1_three_numbers": {
        "job.cfl": CUBE + "WAVE 1.0\nDIFGEOM 1\nANGFIL a.ang\n",
        "a.ang": "60 30 0 0\n60 30 0\n",
    },
    "geometry0_angles": {
        "job.cfl": CUBE + "WAVE 1.0\nDETSAMP 100\nDIFGEOM 0\nANGFIL a.ang\n",
        "a.ang": "10 20 30\n",
    },
    "geometry4_angles": {
        "job.cfl": CUBE + "WAVE 1.0\nDIFGEOM 4\nANGFIL a.ang\n",
        "a.ang": "30 5 12 1.5 -2.5\n",
    },
    "two_wavelengths": {"job.cfl": CUBE + "WAVE 1.0 2.0\n"},
    "two_distances": {"job.cfl": CUBE + "DETSAMP 100 200\n"},
    "two_geometries": {"job.cfl": CUBE + "DIFGEOM 1 2\n"},
    "missing_hkl": {"job.cfl": CUBE + "HKLFIL nothere.hkl\nWAVE 1.0\n"},
    "empty_hkl": {"job.cfl": CUBE + "HKLFIL empty.hkl\n", "empty.hkl": ""},
    "empty_cfl": {"job.cfl": ""},
    "blank_lines_only": {"job.cfl": "\n\n   \n"},
}


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    for case, files in CASES.items():
        folder = os.path.join(OUT, case)
        os.makedirs(folder)
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", newline="\n") as f:
                f.write(text)
    print(f"{len(CASES)} cases in {os.path.relpath(OUT)}")


if __name__ == "__main__":
    main()
