"""Reference files of the direct-methods editor's job files (.cdr), run with Debian's
/usr/bin/python3:
  - cdr_example.golden, cdr_known.golden: job files written by gfortran with the fixed
    fields of the layout (F10.4, F10.2, I2, I3/I7, I4, I5 + 4F15.4, 3I5 + F12.3 + F10.2) and
    control items formatted in their fields (I2, I3, I4, I6, I12, F8.1, F8.2), then stripped
    of blanks, as the editor writes them;
  - cdr_groups.tsv with the files group_*.cdr: the reduced operators of five centrosymmetric
    groups from cctbx (python3-cctbx), and the Hermann-Mauguin symbol, number and order of
    the group cctbx builds from the same operators plus the lattice centrings plus the
    inversion.
Writes into direct_methods_editor/tests/data."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

from cctbx import sgtbx  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "direct_methods_editor", "tests", "data")

# The example job: title Test, cell 10 10 10 90 90 90, lattice 1, identity, 20 carbon atoms,
# every control parameter at its default.
EXAMPLE = r"""
program example
  character(len=40) :: op
  write(*,'(a)') 'Test'
  write(*,'(a)') 'CELL'
  write(*,'(3f10.4,3f10.2)') 10.0, 10.0, 10.0, 90.0, 90.0, 90.0
  write(*,'(a)') 'LATTICE'
  write(*,'(i2)') 1
  write(*,'(a)') 'SYMMETRY'
  op = 'X,Y,Z'
  write(*,'(a)') op
  write(*,'(a)') 'CONTENT'
  write(*,'(i3,i7)') 6, 20
  write(*,'(a)') '&CONTROL'
end program example
"""

# Operators are 40-character texts written whole (left-aligned, blank-padded).
# A job with known information and changed parameters of every field kind: the control
# items are formatted in their fields by internal writes and stripped of blanks.
KNOWN = r"""
program known
  character(len=255) :: line
  character(len=40) :: item, op
  line = '&CONTROL'
  write(item,'(i2)') 1
  call add('IPOW', item)
  write(item,'(f8.1)') 3.0
  call add('FACDF', item)
  write(item,'(i3)') 7
  call add('NSHELL', item)
  write(item,'(f8.2)') 1.2
  call add('ELIM', item)
  write(item,'(f8.2)') 1.05
  call add('ERATIO', item)
  write(item,'(i4)') 120
  call add('NSET', item)
  write(item,'(i12)') 98765
  call add('BINIT', item)
  write(item,'(f8.2)') 0.4
  call add('GRID', item)
  write(item,'(i6)') 3
  call add('IPICUP', item)
  write(item,'(i4)') 30
  call add('ILAST', item)
  write(item,'(i2)') 1
  call add('KARLE', item)
  line(len_trim(line):len_trim(line)) = '/'
  write(*,'(a)') 'Benzoic acid, known fragment'
  write(*,'(a)') 'CELL'
  write(*,'(3f10.4,3f10.2)') 5.5020, 5.1470, 21.9540, 90.0, 97.0, 90.0
  write(*,'(a)') 'LATTICE'
  write(*,'(i2)') -4
  write(*,'(a)') 'SYMMETRY'
  op = 'X,Y,Z'
  write(*,'(a)') op
  op = '-X,Y,-Z+1/2'
  write(*,'(a)') op
  write(*,'(a)') 'CONTENT'
  write(*,'(i3,i7)') 6, 56
  write(*,'(i3,i7)') 8, 16
  write(*,'(i3,i7)') 1, 48
  write(*,'(a)') trim(line)
  write(*,'(a)') 'MODEL'
  write(*,'(i4)') 2
  write(*,'(i5,4f15.4)') 1, 0.1234, 0.5, -0.25, 1.0
  write(*,'(i5,4f15.4)') 2, 0.3333, 0.6667, 0.125, 0.5
  write(*,'(a)') 'FIXED'
  write(*,'(i4)') 3
  write(*,'(3i5,f12.3,f10.2)') 1, 0, 2, 123.456, 180.0
  write(*,'(3i5,f12.3,f10.2)') -2, 1, 0, 45.5, 0.0
  write(*,'(3i5,f12.3,f10.2)') 0, 0, 4, 7.25, -90.0
contains
  subroutine add(key, value)
    character(len=*), intent(in) :: key, value
    line = trim(line) // ' ' // key // '=' // trim(adjustl(value)) // ','
  end subroutine add
end program known
"""


def run_fortran(source, name):
    with built_program(source, name) as exe:
        return subprocess.run([exe], check=True, capture_output=True, text=True).stdout


# (file, cctbx symbol, lattice number of the job file)
GROUPS = [
    ("group_p21c", "P 1 21/c 1", -1),
    ("group_c2c", "C 1 2/c 1", -4),
    ("group_fddd", "F d d d :2", -5),
    ("group_i41a", "I 41/a :2", -6),
    ("group_r3", "R -3 :H", -7),
]

CENTRINGS = {
    1: [],
    2: ["x,y+1/2,z+1/2"],
    3: ["x+1/2,y,z+1/2"],
    4: ["x+1/2,y+1/2,z"],
    5: ["x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"],
    6: ["x+1/2,y+1/2,z+1/2"],
    7: ["x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"],
}


def group_files():
    rows = ["# file\thm_symbol\tnumber\torder\toperators"]
    for name, symbol, lattice in GROUPS:
        g = sgtbx.space_group_info(symbol).group()
        assert g.is_origin_centric()
        ops = [g(0, 0, i).as_xyz() for i in range(g.n_smx())]
        # The group cctbx builds from what the file gives: these operators, the centrings of
        # the lattice number and the inversion.
        built = sgtbx.space_group()
        for text in ops + CENTRINGS[abs(lattice)] + ["-x,-y,-z"]:
            built.expand_smx(sgtbx.rt_mx(text))
        info = sgtbx.space_group_info(group=built)
        hm = info.type().lookup_symbol().split(" :")[0]
        lines = ["Group " + symbol, "CELL", "    7.0000    8.0000    9.0000     90.00     90.00     90.00",
                 "LATTICE", "%2d" % lattice, "SYMMETRY"]
        lines += ["%-40s" % op.upper() for op in ops]
        lines += ["CONTENT", "  6     24", "&CONTROL"]
        with open(os.path.join(OUT, name + ".cdr"), "w") as f:
            f.write("\n".join(lines) + "\n")
        rows.append("\t".join([name, hm, str(info.type().number()), str(built.order_z()), ";".join(ops)]))
    with open(os.path.join(OUT, "cdr_groups.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "cdr_example.golden"), "w") as f:
        f.write(run_fortran(EXAMPLE, "example"))
    with open(os.path.join(OUT, "cdr_known.golden"), "w") as f:
        f.write(run_fortran(KNOWN, "known"))
    group_files()


if __name__ == "__main__":
    main()
