#!/usr/bin/python3
"""Goldens of the calculator's job files (pattern_calculator/tests/data/), written by gfortran
from the layouts of the job-file lines:

  selvora_job.cfl        the job below as the job writer writes it: "Title  " and the title;
                         "Cell " 3F10.4, 3F10.2; "Spgr " and the symbol; "Jobtype   Neutrons";
                         "Lambda " F12.5; "UVWX " 4F15.5; "Pattern " 3F12.2; "Backgd " F12.3;
                         "Size_LG " 2F10.2; "Reflist "; "SupCel " 3I4 and "    Y";
                         "RandomB " F12.3; per atom "Atom " A8 A4 3F14.4 2F12.4
  selvora_template.cfl   the strontium titanate template with the instrument values below
                         ("Lambda " F12.5 ... "Size_LG " 2F10.2) and the output file of the
                         job code "mytemplate"

Every real is passed to gfortran as the decimal that gives its single-precision value.
Run: /usr/bin/python3 tools/gen_selvora_job_goldens.py   (gfortran, numpy)
"""
import os
import subprocess

import numpy as np

from gfortran_helpers import built_program

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data")

# The job of the tests (pattern_calculator/tests/selvora_files_test.cpp).
TITLE = "SrTiO3 with a long title, Ti displaced"
CELL = (3.9051, 3.9051, 3.9187, 90.0, 90.0, 90.0)
GROUP = "P 4 m m"
LAMBDA, UVWX = 1.5406, (0.0123, -0.0071, 0.0452, 0.0031)
PATTERN, BACKGD, SIZES = (10.0, 0.025, 120.0), 25.5, (1200.5, 800.25)
SUPCEL, RANDOMB = (2, 3, 4), 0.35
ATOMS = [("Strontium1", "Sr", 0.0, 0.0, 0.0, 0.52, 1.0),
         ("Ti", "Ti", 0.5, 0.5, 0.5183, 0.41, 1.0),
         ("O1", "O", 0.5, 0.5, -0.0212, 0.63, 1.0),
         ("O2", "O", 0.5, 0.0, 0.4871, 0.60, 2.0)]


def f32(x):
    """A real literal of the single-precision value of x."""
    t = "%.9g" % float(np.float32(x))
    return t if ("." in t or "e" in t) else t + ".0"


def program():
    atoms = []
    for lab, chem, x, y, z, b, occ in ATOMS:
        atoms.append("  write(10, '(a,a8,a4,3f14.4,2f12.4)') 'Atom ', '%s', '%s', %s, %s, %s, %s, %s" % (
            lab.ljust(10), chem.ljust(2), f32(x), f32(y), f32(z), f32(b), f32(occ)))
    return r"""
program selvora_jobs
  implicit none
  open(10, file='selvora_job.cfl', status='replace')
  write(10, '(a)') 'Title  ' // trim('%(title)s')
  write(10, '(a,3f10.4,3f10.2)') 'Cell ', %(cell)s
  write(10, '(a)') 'Spgr ' // trim('%(group)s')
  write(10, '(a)') 'Jobtype   Neutrons'
  write(10, '(a,f12.5)') 'Lambda ', %(lam)s
  write(10, '(a,4f15.5)') 'UVWX ', %(uvwx)s
  write(10, '(a,3f12.2)') 'Pattern ', %(pattern)s
  write(10, '(a,f12.3)') 'Backgd ', %(backgd)s
  write(10, '(a,2f10.2)') 'Size_LG ', %(sizes)s
  write(10, '(a)') 'Reflist '
  write(10, '(a,3i4,a)') 'SupCel ', %(supcel)s, '    Y'
  write(10, '(a,f12.3)') 'RandomB ', %(randomb)s
%(atoms)s
  close(10)
  open(10, file='selvora_template.cfl', status='replace')
  write(10, '(a)') 'Title  Powder diffraction pattern calculation for SrTiO3'
  write(10, '(a)') 'Cell     3.900   3.900  3.900   90.0  90.0  90.0'
  write(10, '(a)') 'Spgr  P m -3 m'
  write(10, '(a)') 'Jobtype   neutrons'
  write(10, '(a,f12.5)') 'Lambda ', %(lam)s
  write(10, '(a,4f15.5)') 'UVWX ', %(uvwx)s
  write(10, '(a,3f12.2)') 'Pattern ', %(pattern)s
  write(10, '(a,f12.3)') 'Backgd ', %(backgd)s
  write(10, '(a,2f10.2)') 'Size_LG ', %(sizes)s
  write(10, '(a)') 'POWfile mytemplate_selvora.dat'
  write(10, '(a)') 'Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000'
  write(10, '(a)') 'Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000'
  write(10, '(a)') 'Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000'
  close(10)
end program selvora_jobs
""" % dict(title=TITLE, cell=", ".join(f32(v) for v in CELL), group=GROUP, lam=f32(LAMBDA),
           uvwx=", ".join(f32(v) for v in UVWX), pattern=", ".join(f32(v) for v in PATTERN), backgd=f32(BACKGD),
           sizes=", ".join(f32(v) for v in SIZES), supcel=", ".join(str(v) for v in SUPCEL), randomb=f32(RANDOMB),
           atoms="\n".join(atoms))


def main():
    with built_program(program(), "selvora_jobs", flags=("-ffree-line-length-none",)) as exe:
        subprocess.run([exe], check=True, cwd=OUT)


if __name__ == "__main__":
    main()
