"""Writes the goldens of the toolbar's dimension-file editing with gfortran: each held line
rewritten in place, the array sizes as I7 into the columns after "=" up to two before "!",
the window fraction as F6.3 and a blank from two columns after "=" of the first later line
holding "shorten", every line written without its trailing blanks.
Run with /usr/bin/python3 from the repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from gfortran_helpers import built_program  # noqa: E402

DATA = os.path.join(os.path.dirname(__file__), "..", "toolbar", "tests", "data")

SOURCE = r"""
program dimfile
  implicit none
  character(len=512) :: lines(100), arg
  integer :: n, i, e, b, ios, vals(4)
  real :: frac
  call get_command_argument(1, arg)
  read(arg, *) vals
  call get_command_argument(2, arg)
  read(arg, *) frac
  n = 0
  do
    read(*, '(a)', iostat=ios) lines(n + 1)
    if (ios /= 0) exit
    n = n + 1
  end do
  do i = 1, 4
    e = index(lines(i), '=')
    b = index(lines(i), '!')
    write(lines(i)(e+1:b-2), '(i7)') vals(i)
  end do
  do i = 5, n
    if (index(lines(i), 'shorten') > 0) then
      e = index(lines(i), '=')
      write(lines(i)(e+2:e+8), '(f6.3,1x)') frac
      exit
    end if
  end do
  do i = 1, n
    write(*, '(a)') trim(lines(i))
  end do
end program dimfile
"""

DEFAULT = [
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the wkv2k program",
]

CASES = [
    # (output, input text, four sizes, fraction)
    ("dim_default_gfortran.dim", "\n".join(DEFAULT) + "\n", "50000,20000,300,2000", "0.7"),
    ("dim_edited_gfortran.dim", None, "1234567,7,300,2000", "1.25"),
]


def main():
    import subprocess
    with built_program(SOURCE, "dimfile") as exe:
        for out, text, sizes, frac in CASES:
            if text is None:
                with open(os.path.join(DATA, "dim_in.dim")) as f:
                    text = f.read()
            res = subprocess.run([exe, sizes, frac], input=text, capture_output=True, text=True, check=True)
            with open(os.path.join(DATA, out), "w") as f:
                f.write(res.stdout)


if __name__ == "__main__":
    main()
