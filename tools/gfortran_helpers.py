"""gfortran pieces the fixture scripts share: routines in single precision that the library's
cell code computes the same way, written as Fortran internal procedures (placed after a
program's "contains"), and a helper that builds a Fortran program in a scratch folder.
Imported by scripts in this folder, run with Debian's /usr/bin/python3 (gfortran installed)."""
import contextlib
import os
import subprocess
import tempfile

# acosd_sp(x): the arc cosine in degrees of a single-precision argument clamped to [-1, 1],
# computed in single precision and turned to degrees in double.
ACOSD_SP = r"""
  real function acosd_sp(x)
    real, intent(in) :: x
    if (x > 1.0) then
      acosd_sp = 0.0
    else if (x < -1.0) then
      acosd_sp = 180.0
    else
      acosd_sp = real(dble(acos(x)) * 57.29577951308232d0)
    end if
  end function acosd_sp
""".strip("\n")

# inverse3(a, b): b = a^-1 of a single-precision 3x3 matrix, by signed cofactors over the
# determinant (expanded along the first row).
INVERSE3 = r"""
  subroutine inverse3(a, b)
    real, intent(in) :: a(3,3)
    real, intent(out) :: b(3,3)
    real :: c(3,3), det
    c(1,1) = a(2,2)*a(3,3) - a(2,3)*a(3,2)
    c(1,2) = -(a(2,1)*a(3,3) - a(2,3)*a(3,1))
    c(1,3) = a(2,1)*a(3,2) - a(2,2)*a(3,1)
    c(2,1) = -(a(1,2)*a(3,3) - a(1,3)*a(3,2))
    c(2,2) = a(1,1)*a(3,3) - a(1,3)*a(3,1)
    c(2,3) = -(a(1,1)*a(3,2) - a(1,2)*a(3,1))
    c(3,1) = a(1,2)*a(2,3) - a(1,3)*a(2,2)
    c(3,2) = -(a(1,1)*a(2,3) - a(1,3)*a(2,1))
    c(3,3) = a(1,1)*a(2,2) - a(1,2)*a(2,1)
    det = a(1,1)*c(1,1) + a(1,2)*c(1,2) + a(1,3)*c(1,3)
    b = transpose(c) / det
  end subroutine inverse3
""".strip("\n")


@contextlib.contextmanager
def built_program(source, name, flags=()):
    """Compiles the Fortran text source with gfortran (extra flags in flags) in a scratch
    folder, which also receives any module files, and yields the program's path; the folder
    is removed afterwards."""
    with tempfile.TemporaryDirectory() as tmp:
        src, exe = os.path.join(tmp, name + ".f90"), os.path.join(tmp, name)
        with open(src, "w") as f:
            f.write(source)
        subprocess.run(["gfortran", *flags, "-o", exe, src], check=True, cwd=tmp)
        yield exe
