"""Reference data of the supercell and propagation-vector finder (lomerine), run with
Debian's /usr/bin/python3:
  - triclinic_dstar.tsv: d*^2 of a triclinic cell from cctbx (python3-cctbx)
    uctbx.unit_cell.d_star_sq;
  - doubled_cell.sat: superstructure lines of a 2 x 1 x 3 supercell of an orthorhombic cell,
    d* from cctbx, which the supercell search must index by that triple first;
  - known_k.sat: satellites H - k of k = (0, 1/4, 1/2) of an orthorhombic parent, d* from
    cctbx, which the propagation-vector search must find at R = 0;
  - header_supercell.*, header_kvector.*: two job files and the listing headers gfortran
    writes for them with the listing's edit descriptors, the positions and tolerances
    derived in single precision.
Writes into supercell_finder/tests/core/data."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

from cctbx import uctbx  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "supercell_finder", "tests", "core", "data")


def triclinic():
    cell = uctbx.unit_cell((5.1, 6.3, 7.2, 81.0, 97.5, 103.2))
    rows = ["# h\tk\tl\td_star_sq"]
    for hkl in [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, -1, 0), (0, 1, -1), (1, 0, 1), (-1, 2, 3), (2, -3, 1),
                (3, 1, -2)]:
        rows.append("%d\t%d\t%d\t%.10g" % (*hkl, cell.d_star_sq(hkl)))
    with open(os.path.join(OUT, "triclinic_dstar.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")


def doubled():
    basic = (3.1, 4.2, 5.3, 90.0, 90.0, 90.0)
    sup = uctbx.unit_cell((2 * 3.1, 4.2, 3 * 5.3, 90.0, 90.0, 90.0))
    # Reflections of the supercell that no smaller multiple indexes: odd h, l not a multiple
    # of 3, and their combinations.
    hkls = [(1, 0, 0), (0, 0, 1), (1, 0, 1), (0, 0, 2), (1, 1, 1), (1, 0, 2)]
    d = sorted(sup.d_star_sq(h) ** 0.5 for h in hkls)
    lines = ["Doubled a, tripled c of an orthorhombic cell",
             "    %d   0.0005  5       2                      3                     0" % len(d),
             "   %.5f    %.5f    %.5f   %.5f   %.5f   %.5f   1.54060" % basic]
    lines += ["  %.8f" % x for x in d]
    lines += ["       3       2       3"]
    with open(os.path.join(OUT, "doubled_cell.sat"), "w") as f:
        f.write("\n".join(lines) + "\n")


def known_k():
    parent = uctbx.unit_cell((4.5, 5.2, 6.1, 90.0, 90.0, 90.0))
    k = (0.0, 0.25, 0.5)
    hs = [(0, 0, 0), (0, 1, 0), (1, 0, 0), (0, 0, 1), (1, 1, 1)]
    g = parent.reciprocal_metrical_matrix()  # a*^2, b*^2, c*^2, a*.b*, a*.c*, b*.c*

    def dstar(x, y, z):
        q = g[0] * x * x + g[1] * y * y + g[2] * z * z + 2 * (g[3] * x * y + g[4] * x * z + g[5] * y * z)
        return q ** 0.5

    d = sorted(dstar(*(h[i] - k[i] for i in range(3))) for h in hs)
    lines = ["Satellites of k = (0, 1/4, 1/2)", "    %d   0.001  3   2   1   1" % len(d),
             "   4.5 5.2 6.1 90 90 90 1.5406"]
    lines += ["  %.8f" % x for x in d]
    lines += ["   1  0", "   0 0 0 0 0 0 0 1", "  0.0 0.0  0.0 0.5  0.0 1.0", "   10 10 10", "  1.0"]
    with open(os.path.join(OUT, "known_k.sat"), "w") as f:
        f.write("\n".join(lines) + "\n")


# The listing header, written with the listing's edit descriptors from the values of a job.
HEADER = r"""
program header
  character(len=80) :: title
  integer :: nobs, nsol, idat, ind, kvt, i, ia, ib, ic, ilat, nh, iaxe, ixy, iyz, ixz, ix0, iy0, iz0, icond
  real :: tol, cell(6), lambda, obs(40), ds(40), tl(40), tt(40), er, kr(6)
  real, parameter :: deg = 3.14159265 / 180.0
  read(*,'(a)') title
  read(*,*) nobs, tol, nsol, idat, ind, kvt
  read(*,*) cell, lambda
  do i = 1, nobs
    read(*,*) obs(i)
  end do
  if (kvt == 0) then
    read(*,*) ia, ib, ic
  else
    read(*,*) ilat, nh
    read(*,*) iaxe, ixy, iz0, iyz, ix0, ixz, iy0, icond
    kr = (/0.0, 1.0, 0.0, 1.0, 0.0, 1.0/)
    if (icond /= 0) read(*,*) kr
  end if
  er = 0.0
  do i = 1, nobs
    if (idat == 1) then
      tt(i) = obs(i)
      ds(i) = 2.0 * sin(tt(i) * 0.5 * deg) / lambda
      tl(i) = deg * tol * cos(tt(i) * 0.5 * deg) / lambda
    else
      ds(i) = obs(i)
      tl(i) = tol
      tt(i) = 2.0 * asin(lambda * ds(i) * 0.5) / deg
    end if
    er = er + tl(i) / ds(i)
  end do
  er = 100.0 * er
  write(*,'(a)') '', ''
  write(*,'(a)') '   '//repeat('*', 45)
  write(*,'(a,12x,a,t48,a)') '   *', 'PROGRAM LOMERINE', '*'
  write(*,'(a)') '   '//repeat('*', 45)
  write(*,'(a)') ''
  write(*,'(2a)') ' => Title: ', title
  write(*,'(a,i5)') ' => NO. of observations:', nobs
  if (idat == 1) then
    write(*,'(a,f8.4)') ' => Angular tolerance (degrees 2theta):', tol
  else
    write(*,'(a,f8.6)') ' => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):', tl(1)
  end if
  write(*,'(a)') ' => Cell parameters & Lambda:'
  write(*,'(a,f10.4,a,f10.4,a,f10.4)') '              a=', cell(1), '    b=', cell(2), '      c=', cell(3)
  write(*,'(a,f10.4,a,f10.4,a,f10.4)') '          alpha=', cell(4), ' beta=', cell(5), '  gamma=', cell(6)
  write(*,'(a,f8.5)') '     Wavelength=', lambda
  write(*,'(a)') '', ''
  write(*,'(a,i2)') ' => Number of solutions to be retained: ', nsol
  write(*,'(a)') ' => Input superstructure reflections:', '', '    2*Theta      Dstar      Error'
  do i = 1, nobs
    write(*,'(5x,f6.2,5x,f6.4,5x,f6.4,i5)') tt(i), ds(i), tl(i), i
  end do
  write(*,'(a)') '', ' => The R_factor used below is defined as:'
  write(*,'(2a)') '    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]', '    S=2sin(Theta)/Lambda=1/d'
  write(*,'(a,i3,a)') '    (where the sum is extended to', nobs, ' terms)'
  write(*,'(a,f6.4)') ' => The expected maximum R-factor for a solution is: ', er
  if (kvt == 0) then
    write(*,'(a)') ''
    write(*,'(a,i2,a,i2,a,i2,a)') ' => Maximum cell:', ia, 'a x', ib, 'b x', ic, 'c'
    write(*,'(a)') '', ' => The Figure of Merit is defined as:  ', '    F.O.M.  = 100/(R_factor x NRef)'
    write(*,'(a)') '    (where NRef is the total number of generated reflections)', ''
  else
    write(*,'(a)') ''
    write(*,'(a,i2,a,i2)') ' => Lattice = ', ilat, ' => Harmonic index = ', nh
    if (ilat == 3) write(*,'(a)') ' => F-Centered lattice'
    if (icond /= 0) then
      write(*,'(a)') '', ' => Propagation vector to be searched between:'
      write(*,'(a,2f8.4,a)') '     (Kxmin, Kxmax) =  (', kr(1), kr(2), ')'
      write(*,'(a,2f8.4,a)') '     (Kymin, Kymax) =  (', kr(3), kr(4), ')'
      write(*,'(a,2f8.4,a)') '     (Kzmin, Kzmax) =  (', kr(5), kr(6), ')'
      write(*,'(a)') ''
    end if
    if (ixy == 1) write(*,'(a)') '', ' => Propagation vector : Components X & Y equal'
    if (iz0 == 1) write(*,'(a)') '', ' => Propagation vector : Component Z zero '
  end if
  write(*,'(a)') '', ' => Writing partial results ...', ''
end program header
"""

JOBS = {
    "header_supercell": "Supercell search by 2theta\n"
                        "    3   0.050  12       1                      2                     0\n"
                        "   5.43100    5.43100    7.12000   90.00000  101.50000   90.00000   1.54060\n"
                        "  12.34500\n  25.00000\n  47.77700\n       3       2       2\n",
    "header_kvector": "k search by d*\n"
                      "    2   0.002   5   2   1   1\n"
                      "   4.2 4.2 6.0 90 90 90 1.5406\n  0.1190\n  0.2410\n"
                      "   3  0\n   0 1 1 0 0 0 0 1\n  0.0 0.5  0.0 0.5  0.0 0.0\n   20 20 20\n  5.0\n",
}


def headers():
    with built_program(HEADER, "header") as exe:
        for name, text in JOBS.items():
            with open(os.path.join(OUT, name + ".sat"), "w") as f:
                f.write(text)
            out = subprocess.run([exe], input=text, check=True, capture_output=True, text=True).stdout
            with open(os.path.join(OUT, name + ".golden"), "w") as f:
                f.write(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    triclinic()
    doubled()
    known_k()
    headers()


if __name__ == "__main__":
    main()
