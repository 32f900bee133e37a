#!/usr/bin/python3
"""Real CIF files from the Crystallography Open Database and gemmi's reading of them.

Source of the files: Debian package python3-pyobjcryst (2.2.5-1), which ships COD entries as
test data under /usr/lib/python3/dist-packages/pyobjcryst/tests/testdata/. Its
/usr/share/doc/python3-pyobjcryst/copyright gives each of the four files below the licence
CC0 (COD data are placed in the public domain by their contributors):

    committed as                 package file                        COD id   licence
    cif_cod_catio3.cif           CaTiO3.cif                          1000022  CC0
    cif_cod_paracetamol_meoh.cif paracetamol_monomethanolate.cif     2201530  CC0
    cif_cod_caffeine.cif         caffeine.cif                        2100202  CC0
    cif_cod_si_origin2.cif       Si_setting2.cif                     2102763  CC0

The same table stands in murvlib/tests/data/cif_cod_sources.txt beside the files. The files are
copied byte for byte (the script refuses a copy that differs from the committed one unless the
committed one is missing). What each one exercises:
    catio3           P b n m (a non-standard setting), unquoted operators, the anisotropic
                     loop before the atom-site loop, its U columns in the order 11 12 13 22 23 33
    paracetamol_meoh P 1 21/n 1 with its Hall symbol, anisotropic atoms and riding hydrogens,
                     geometry loops after the atom loops
    caffeine         R 3 c on hexagonal axes, a Hall symbol holding a double quote
    si_origin2       F d -3 m whose operator list (192, with ids) is origin choice 2 while the
                     symbol names no origin

Reference (Source: python3-gemmi, Debian): gemmi.read_small_structure reads each file; the
reference file holds gemmi's cell, the number of operators of the group the file lists (its
_symmetry_equiv_pos_as_xyz or _space_group_symop_operation_xyz loop read by gemmi.Op into a
gemmi.GroupOps, centrings included; the symbol's group only when there is no list), and per
atom site the label, fractional coordinates, occupancy, U_iso, the site multiplicity (distinct
images of the site under those operators, modulo lattice translations, within 1e-4) and, for
anisotropic sites, the betas 2 pi^2 a*_i a*_j U_ij (order 11 22 33 12 13 23) from gemmi's U and
reciprocal cell: the layout of the cif_*.ref files that gemmi_cif_reference.py writes.

Run: /usr/bin/python3 tools/gen_cif_real_fixtures.py   (needs python3-pyobjcryst and python3-gemmi;
writes murvlib/tests/data/cif_cod_*). Re-running gives identical files.
"""
import os
import shutil

import gemmi

from gemmi_cif_reference import write_reference

OUT = os.path.join(os.path.dirname(__file__), "..", "murvlib", "tests", "data")
PACKAGE_DIR = "/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata"

FILES = [
    ("cif_cod_catio3", "CaTiO3.cif", 1000022),
    ("cif_cod_paracetamol_meoh", "paracetamol_monomethanolate.cif", 2201530),
    ("cif_cod_caffeine", "caffeine.cif", 2100202),
    ("cif_cod_si_origin2", "Si_setting2.cif", 2102763),
]

SOURCES = """Real CIF files committed here, copied byte for byte (tools/gen_cif_real_fixtures.py)
package: python3-pyobjcryst 2.2.5-1 (Debian), directory %s
licence: CC0 for each file, as /usr/share/doc/python3-pyobjcryst/copyright states (COD entries)
""" % PACKAGE_DIR


def copy_file(name, package_file):
    src = os.path.join(PACKAGE_DIR, package_file)
    dest = os.path.join(OUT, name + ".cif")
    with open(src, "rb") as f:
        data = f.read()
    if os.path.exists(dest):
        with open(dest, "rb") as f:
            if f.read() != data:
                raise SystemExit("%s differs from %s" % (dest, src))
    else:
        shutil.copyfile(src, dest)
    return dest


def listed_ops(path):
    block = gemmi.cif.read(path).sole_block()
    for tag in ("_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"):
        values = list(block.find_values(tag))
        if values:
            return list(gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(v)) for v in values]))
    return None


def reference(path):
    st = gemmi.read_small_structure(path)
    ops = listed_ops(path) or list(st.find_spacegroup().operations())
    write_reference(path, st, ops)


def main():
    rows = []
    for name, package_file, cod in FILES:
        reference(copy_file(name, package_file))
        rows.append("%s.cif  %s  COD %d  CC0" % (name, package_file, cod))
    with open(os.path.join(OUT, "cif_cod_sources.txt"), "w") as f:
        f.write(SOURCES + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
