#!/usr/bin/python3
"""Writes the symmetry fixtures of Murvlib's tests from cctbx (sgtbx, Debian python3-cctbx).

Output: murvlib/tests/data/symmetry_settings.txt, one line per space-group setting that
cctbx's symbol iterator lists (530 settings), fields separated by tabs:

  number  hm_symbol  hall_symbol  crystal_system  laue  point_group  centring
  centre_code  n_ltr  reduced_ops  all_ops

- crystal_system: cctbx's name ("Triclinic" ... "Cubic");
- laue, point_group: the derived Laue and point groups in the setting's own basis, written
  as the library spells them ("-31m" and "-3m" for the two trigonal orientations in
  hexagonal axes, "32" for 321 and "3m" for 3m1);
- centring: cctbx's conventional centring letter (P for rhombohedral axes);
- centre_code: 1 acentric, 2 inversion at the origin, 0 inversion elsewhere;
- reduced_ops: cctbx's representative operators (smx), ';'-separated;
- all_ops: every operator of the group (centring and inversion included), ';'-separated.

Run with Debian's /usr/bin/python3; the tests need no Python.
"""
import os

from cctbx import sgtbx

from cctbx_helpers import cctbx_version, centre_code, laue_and_point_group

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tests", "data", "symmetry_settings.txt")


def main():
    lines = []
    for sym in sgtbx.space_group_symbol_iterator():
        info = sgtbx.space_group_info(symbol="Hall: " + sym.hall())
        g = info.group()
        hall = sym.hall().strip()
        laue, pg = laue_and_point_group(g)
        code = centre_code(g)
        reduced = ";".join(op.as_xyz() for op in g.smx())
        allops = ";".join(op.as_xyz() for op in g.all_ops())
        lines.append("\t".join([
            str(sym.number()), sym.universal_hermann_mauguin(), hall, g.crystal_system(),
            laue, pg, g.conventional_centring_type_symbol(), str(code), str(g.n_ltr()),
            reduced, allops]))
    with open(OUT, "w") as f:
        f.write("# Space-group settings from cctbx %s (sgtbx space_group_symbol_iterator).\n"
                % cctbx_version())
        f.write("# number, hm, hall, crystal system, laue, point group, centring, centre code,"
                " n_ltr, reduced ops, all ops (tab-separated; ops ';'-separated)\n")
        for l in lines:
            f.write(l + "\n")
    print("wrote %d settings to %s" % (len(lines), OUT))


if __name__ == "__main__":
    main()
