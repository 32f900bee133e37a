#!/usr/bin/python3
"""Reference reads of integrated-intensity reflection lines with the file's own format.

Source: gfortran (GNU Fortran run time), the reference for edit-descriptor reading. For each
case a Fortran program
  1. counts the real fields B of the format as the reader does: for every "f" or "F" from the
     second to the last but one character, the text between the last comma before it and it
     is read list-directed as a repeat count (1 when it is empty, or does not read);
  2. extends the format when B is below the reals the data kind needs (5; flipping ratios 7,
     with nuclear values 8): the final ")" becomes "," + the missing count + "f8.0)";
  3. reads the line (a 200-character variable, as the reader holds it) with that format into
     h k l [ivk] (integers), the value and sigma (reals), Cod (integer) and the c's (reals),
     and prints B, the format used, the iostat and the values (g0).

Writes refinement/tests/data/integrated_format_reads.tsv with the columns
    kind  format (as in the file)  line (JSON)  B  format used  iostat  values ("|"-separated)
Run: /usr/bin/python3 tools/gen_integrated_format_reads.py
"""
import json
import os
import subprocess

from gfortran_helpers import built_program

# kind: (leading integers, number of c's, reals needed)
KINDS = {
    "sx": (3, 3, 5),      # single crystal and powder clusters
    "tof": (3, 4, 5),     # time-of-flight single crystal
    "flip0": (3, 5, 7),   # flipping ratios
    "flip1": (3, 6, 8),   # flipping ratios with nuclear values
    "vec": (4, 3, 5),     # phase with propagation vectors
}

CASES = [
    ("sx", "(3i4,2f10.2,i4)", "   1   0   0    123.45      1.23   1  0.1234  0.5600  0.0120"),
    ("sx", "(3i4,2f10.2,i4)", "  -2   1   3     12345       123   2    1234     560      12"),
    ("sx", "(3i4,f8.2,f8.2,i4,3f8.2)", "   1   1   0  100.00    2.50   1    0.12    0.58    0.02"),
    ("sx", "(3I4,2F10.2,I4,3F8.4)", "   0   0   2  1 2 3 4.5      0.7   1  0.1000  0.5800  0.0200"),
    ("sx", "(3i4, 2f10.2, i4)", "   2   0   0     55.00      1.00   3"),
    ("sx", "(3i4,2f10.2,i4,f8.3,2f8.3)", "   1   2   3     10.00      0.50   1   0.100   0.200   0.300"),
    ("sx", "(3i4,2(f10.2),i4)", "   3   0   1     77.00      2.00   1  0.1000  0.2000  0.3000  0.4000"),
    ("sx", "(3i4,2f10.2,i4,1x,3f8.2)", "   1   0   1     20.00      1.00   1     0.10    0.20    0.30"),
    ("sx", "(3i4,2f10.2,i4)", "   4   4"),
    ("sx", "(3i4,2f10.2,i4)", "   1   0   0     abcde      1.00   1"),
    ("sx", "(3i4,2f10.2,i4)", " !   0   0     10.00      1.00   1"),
    ("tof", "(3i4,2f10.2,i4,4f8.4)", "   1   1   1    300.00     10.00   1  1.2000 90.0000  0.9500  0.1000"),
    ("tof", "(3i4,2f10.2,i4,3f8.4)", "   1   1   1    300.00     10.00   1  1.2000 90.0000  0.9500  0.1000"),
    ("flip0", "(3i4,2f10.4,i4)", "   1   1   0    1.2500    0.0200   1  0.5000  0.1000  0.5800  0.0200  0.0000"),
    ("flip0", "(3i4,2f10.4,i4,3f8.4)", "   1   1   0    1.2500    0.0200   1  0.5000  0.1000  0.5800  0.0200  9.9000"),
    ("flip1", "(3i4,2f10.4,i4)", "   0   2   0    0.8000    0.0100   2  0.3000 12.0000 -3.0000  0.1000  0.5800  0.0200"),
    ("flip1", "(3i4,2f10.4,i4,5f8.4)", "   0   2   0    0.8000    0.0100   2  0.3000 12.0000 -3.0000  0.1000  0.5800  0.0200"),
    ("vec", "(4i4,2f10.2,i4,3f8.2)", "   1   0   0   1    123.45      1.23   1    0.10    0.20    0.30"),
    ("vec", "(4i4,2f10.2,i4)", "   0   0   0   1     50.00      0.00   1"),
]




def fortran_source():
    src = ["program integrated_format_reads\n  implicit none\n",
           "  integer :: ios, ihkl(4), cod, nb, j, c, n, ier, lf, need\n",
           "  real :: v, s, cc(6)\n",
           "  character(len=200) :: line\n  character(len=60) :: fmt\n"]
    for kind, fmt, line in CASES:
        nlead, nc, need = KINDS[kind]
        src.append("  fmt = '%s'\n" % fmt)
        src.append("  line = '%s'\n" % line.replace("'", "''"))
        src.append("  need = %d\n" % need)
        src.append("""  lf = len_trim(fmt)
  nb = 0
  do j = 2, lf - 1
    if (fmt(j:j) == 'f' .or. fmt(j:j) == 'F') then
      c = index(fmt(1:j-1), ',', back=.true.)
      if (c == j - 1) then
        nb = nb + 1
      else
        read(fmt(c+1:j-1), *, iostat=ier) n
        if (ier /= 0) n = 1
        nb = nb + n
      end if
    end if
  end do
  if (nb < need) fmt = fmt(1:lf-1)//','//char(48 + need - nb)//'f8.0)'
  ihkl = -999; cod = -999; v = -999.0; s = -999.0; cc = -999.0
""")
        lead = ", ".join("ihkl(%d)" % (i + 1) for i in range(nlead))
        cs = ", ".join("cc(%d)" % (i + 1) for i in range(nc))
        src.append("  read(line, fmt, iostat=ios) %s, v, s, cod, %s\n" % (lead, cs))
        src.append("  write(*, '(i0,a,a,a,i0,*(a,g0))') nb, '|', trim(fmt), '|', ios, &\n"
                   "    ('|', ihkl(j), j = 1, %d), '|', v, '|', s, '|', cod, ('|', cc(j), j = 1, %d)\n" % (nlead, nc))
    src.append("end program integrated_format_reads\n")
    return "".join(src)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with built_program(fortran_source(), "intreads", ["-O0"]) as exe:
        out = subprocess.run([exe], check=True, capture_output=True, text=True).stdout.splitlines()
    assert len(out) == len(CASES)
    dest = os.path.join(root, "refinement", "tests", "data", "integrated_format_reads.tsv")
    with open(dest, "w") as f:
        f.write("# Reflection lines of integrated-intensity files read with their own (extended) format, by\n")
        f.write("# gfortran; generated by tools/gen_integrated_format_reads.py. Columns: kind, format,\n")
        f.write("# line (JSON), real-field count, format used, iostat, values (h k l [ivk] value sigma Cod c...).\n")
        for (kind, fmt, line), rec in zip(CASES, out):
            nb, used, ios, *values = rec.split("|")
            f.write("\t".join([kind, fmt, json.dumps(line), nb.strip(), used, ios.strip(),
                               "|".join(x.strip() for x in values)]) + "\n")


if __name__ == "__main__":
    main()
