#!/usr/bin/python3
"""Goldens of the calculator's two output files for whole jobs (pattern_calculator/tests/data/):

  selvora_<job>.cfl      the job files the test reads (written here)
  selvora_<job>.dat      the pattern file: "!" and the title, the range (3F10.4), the
                         profile plus the background, eight values to a line (8F16.4)
  selvora_<job>.powder   the listing: banner, the job's cell and group blocks, for a supercell
                         run its lines, the supercell's cell block and the generated atoms, the
                         atom block, the run's parameters and, with Reflist, the structure-factor
                         list

for the jobs srtio3_neutrons and srtio3_xrays (strontium titanate in P m -3 m, neutrons at
1.56 A and copper X-rays, both with the reflection list) and supercell (a triclinic P -1 job
enlarged 2 x 1 x 2 with atoms displaced in a box of 0.12 A, seed 7 9, no reflection list), and
srtio3_neutrons_window: the neutron job opened in the window and calculated from its dialog,
whose fields show each value with their decimals and read it back.

Every line is written by a gfortran program with the layouts' edit descriptors, and every
number the calculation produces is computed in that program in single precision from the
definitions, apart from the C++ code: the cell record (volume, reciprocal cell, metric
tensors, the orthogonalisation matrix of the frame, its inverse by cofactors, the Busing-Levy
matrices), sin(theta)/lambda from the reciprocal metric, Smax, the orbits in P -1 and the
displaced supercell atoms, the structure factors (Fermi lengths, or the four-Gaussian form
factors with f' and f'' of the nearest anode line, and exp(-B s^2)), the Thompson-Cox-Hastings
widths, the windowed pseudo-Voigt profile and the pattern's title. Python supplies only what
is not arithmetic:
  - the unique reflections (cctbx miller.build_set, multiplicities from cctbx), shown for
    m-3m with their indices in decreasing order (h >= k >= l >= 0) as the calculator lists them;
    the program keeps those up to Smax and orders them by s (none of the jobs has two
    reflections at the same s: the program stops if one has);
  - the uniform numbers of the seed 7 9: xoshiro128** seeded through splitmix64, each the
    single-precision (2k + 1) / 2^24 of the top 23 bits of a draw (transcribed below);
  - the group records as the library's tables hold them (symbols, setting text, asymmetric
    unit, the operators without inversion in the table's order), checked against cctbx
    (number, Hall symbol, Laue class, point group, and the operators as a set);
  - the scattering data, read from the suite's tables (murvlib/tables/, as
    tools/gen_calc_sfac_goldens.py reads them).

Run: /usr/bin/python3 tools/gen_selvora_run_goldens.py   (gfortran, numpy, python3-cctbx)
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import ACOSD_SP, INVERSE3, built_program  # noqa: E402
from gen_calc_sfac_goldens import anode_column, anomalous_rows, element_lengths, xray_rows  # noqa: E402

from cctbx import crystal, miller, sgtbx  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data")
SETTING = "IT (Generated from Hermann-Mauguin symbol)"

SRTIO3_ATOMS = [("Sr", "Sr", 0.5, 0.5, 0.5, 0.44, 1.0, 1), ("Ti", "Ti", 0.0, 0.0, 0.0, 0.34, 1.0, 1),
                ("O", "O", 0.5, 0.0, 0.0, 0.53, 3.0, 3)]
PM3M_OPS = ["x,y,z", "x,-y,-z", "-x,y,-z", "-x,-y,z", "y,z,x", "-y,-z,x", "y,-z,-x", "-y,z,-x", "z,x,y", "-z,x,-y",
            "-z,-x,y", "z,-x,-y", "y,x,z", "-y,x,-z", "y,-x,-z", "-y,-x,z", "z,y,x", "-z,-y,x", "-z,y,-x", "z,-y,-x",
            "x,z,y", "x,-z,-y", "-x,-z,y", "-x,z,-y"]
GROUPS = {
    "P m -3 m": dict(number=221, hall="-P 4 2 3", system="Cubic", laue="m-3m", pg="m-3m", lattice="cP", mult=48,
                     ngen=3, asu=(0.5, 0.5, 0.5), ops=PM3M_OPS),
    "P -1": dict(number=2, hall="-P 1", system="Triclinic", laue="-1", pg="-1", lattice="aP", mult=2, ngen=0,
                 asu=(0.5, 1.0, 1.0), ops=["x,y,z"]),
}

# code: job-file lines and the job's values (as the file gives them).
JOBS = {
    "srtio3_neutrons": dict(
        title="SrTiO3 neutrons", cell=(3.905, 3.905, 3.905, 90.0, 90.0, 90.0), group="P m -3 m", neutrons=True,
        lam=1.56, uvwx=(0.02, -0.02, 0.12, 0.0015), pattern=(10.0, 0.05, 60.0), backgd=20.0, sizes=(4900.0, 4900.0),
        reflist=True, supcel=None, randomb=0.0, atoms=SRTIO3_ATOMS,
        text=["Cell     3.905   3.905  3.905   90.0  90.0  90.0", "Spgr  P m -3 m", "Jobtype   neutrons",
              "Lambda      1.56", "UVWX         0.02  -0.02   0.12   0.0015", "Pattern        10.00        0.05      60.00",
              "Backgd       20.0", "Size_LG    4900.0   4900.0", "Reflist"]),
    "srtio3_xrays": dict(
        title="SrTiO3 copper X-rays", cell=(3.905, 3.905, 3.905, 90.0, 90.0, 90.0), group="P m -3 m", neutrons=False,
        lam=1.5406, uvwx=(0.012, -0.008, 0.009, 0.0021), pattern=(12.0, 0.04, 60.0), backgd=35.5,
        sizes=(1500.0, 2500.0), reflist=True, supcel=None, randomb=0.0, atoms=SRTIO3_ATOMS,
        text=["Cell     3.905   3.905  3.905   90.0  90.0  90.0", "Spgr  P m -3 m", "Jobtype   X-rays",
              "Lambda      1.5406", "UVWX         0.012  -0.008   0.009   0.0021",
              "Pattern        12.00        0.04      60.00", "Backgd       35.5", "Size_LG    1500.0   2500.0", "Reflist"]),
    "supercell": dict(
        title="Triclinic FeS enlarged 2 x 1 x 2", cell=(5.1234, 6.2345, 7.3456, 81.5, 97.25, 103.75), group="P -1",
        neutrons=True, lam=1.56, uvwx=(0.02, -0.02, 0.12, 0.0015), pattern=(5.0, 0.1, 45.0), backgd=10.0,
        sizes=(3000.0, 4000.0), reflist=False, supcel=(2, 1, 2), randomb=0.12, seed=(7, 9),
        atoms=[("Fe1", "Fe", 0.125, 0.25, 0.375, 0.5, 1.0, 2), ("S1", "S", 0.625, 0.8125, 0.0625, 0.75, 1.0, 2)],
        text=["Cell     5.1234  6.2345  7.3456  81.5  97.25  103.75", "Spgr  P -1", "Jobtype   neutrons",
              "Lambda      1.56", "UVWX         0.02  -0.02   0.12   0.0015", "Pattern         5.00        0.10      45.00",
              "Backgd       10.0", "Size_LG    3000.0   4000.0", "SupCel    2   1   2    Y", "RandomB     0.12"]),
}


def f32(x):
    """A real literal of the single-precision value of x."""
    t = "%.9g" % float(np.float32(x))
    return t if ("." in t or "e" in t or "n" in t) else t + ".0"


# ---- numbers of the structure lines -------------------------------------------------------

def structure_number(word):
    """A number of the cell and atom lines as the structure reader gives it: the single-precision
    number nearest to the decimal word, as the dialog's fields read it too."""
    return np.float32(float(word))


def atom_line(lab, chem, x, y, z, b, occ):
    return "Atom   %-4s %-4s %7.4f %7.4f %7.4f %7.4f %7.3f" % (lab, chem, x, y, z, b, occ)


# ---- the uniform generator of the seed -----------------------------------------------------

M64, M32 = (1 << 64) - 1, (1 << 32) - 1


def uniforms(seed, count):
    a, b = seed
    x = ((a & M32) << 32) | (b & M32)

    def splitmix():
        nonlocal x
        x = (x + 0x9E3779B97F4A7C15) & M64
        z = x
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
        return z ^ (z >> 31)

    r0, r1 = splitmix(), splitmix()
    s = [r0 & M32, r0 >> 32, r1 & M32, r1 >> 32]

    def rotl(v, k):
        return ((v << k) | (v >> (32 - k))) & M32

    out = []
    for _ in range(count):
        result = (rotl((s[1] * 5) & M32, 7) * 9) & M32
        t = (s[1] << 9) & M32
        s[2] ^= s[0]
        s[3] ^= s[1]
        s[1] ^= s[2]
        s[0] ^= s[3]
        s[2] ^= t
        s[3] = rotl(s[3], 11)
        out.append(np.float32(2 * (result >> 9) + 1) * np.float32(2.0 ** -24))
    return out


# ---- group records, checked against cctbx ---------------------------------------------------

def op_matrix(text):
    rows = []
    for part in text.split(","):
        row = [0, 0, 0]
        sign = 1
        for ch in part:
            if ch == "-":
                sign = -1
            elif ch == "+":
                sign = 1
            else:
                row["xyz".index(ch)] = sign
                sign = 1
        rows.append(row)
    return rows


def checked_group(symbol):
    g = GROUPS[symbol]
    info = sgtbx.space_group_info(symbol)
    assert info.type().number() == g["number"] and info.type().hall_symbol() == g["hall"], symbol
    assert info.group().laue_group_type() == g["laue"] and info.group().point_group_type() == g["pg"], symbol
    assert info.group().order_z() == g["mult"], symbol
    # The operators without inversion: one of each pair {R, -R} of the group, all different.
    rots = {tuple(int(v) for v in op.r().as_double()) for op in info.group()}
    mine = [tuple(v for row in op_matrix(t) for v in row) for t in g["ops"]]
    assert len(set(mine)) == len(mine) == g["mult"] // 2, symbol
    for m in mine:
        assert m in rots and tuple(-v for v in m) in rots, (symbol, m)
    return g


# ---- reflections --------------------------------------------------------------------------

def candidates(cell, symbol, smax):
    cs = crystal.symmetry(cell, symbol)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / (1.05 * smax))
    out = []
    for hkl, m in zip(ms.indices(), ms.multiplicities().data()):
        if symbol == "P m -3 m":
            hkl = tuple(sorted((abs(v) for v in hkl), reverse=True))
        out.append((hkl, int(m)))
    return out


def cell_read(job):
    """The cell as the structure reader gives it from the job file's Cell line."""
    line = next(t for t in job["text"] if t.startswith("Cell"))
    return tuple(float(structure_number(w)) for w in line.split()[1:])


def supercell_cell(job):
    a, b, c, al, be, ga = cell_read(job)
    n1, n2, n3 = job["supcel"]
    return (float(np.float32(np.float32(a) * np.float32(n1))), float(np.float32(np.float32(b) * np.float32(n2))),
            float(np.float32(np.float32(c) * np.float32(n3))), al, be, ga)


def smax_of(job):
    thmin, step, thmax = job["pattern"]
    x = min(np.float32(np.float32(thmax) + np.float32(10.0)) * np.float32(0.5), np.float32(90.0))
    return float(np.float32(np.float32(np.sin(float(x) * 0.017453292519943295)) / np.float32(job["lam"])))


# ---- the Fortran program ------------------------------------------------------------------

FORTRAN = r"""
module cellmod
  implicit none
  real, parameter :: degrad = 0.017453292519943295
contains
  real function cosd_sp(x)
    real, intent(in) :: x
    cosd_sp = real(cos(dble(x) * 0.017453292519943295d0))
  end function cosd_sp
  real function sind_sp(x)
    real, intent(in) :: x
    sind_sp = real(sin(dble(x) * 0.017453292519943295d0))
  end function sind_sp
  real function asind_sp(x)
    real, intent(in) :: x
    if (x > 1.0) then
      asind_sp = 90.0
    else if (x < -1.0) then
      asind_sp = -90.0
    else
      asind_sp = real(dble(asin(x)) * 57.29577951308232d0)
    end if
  end function asind_sp
  real function atan2d_sp(y, x)
    real, intent(in) :: y, x
    atan2d_sp = real(dble(atan2(y, x)) * 57.29577951308232d0)
  end function atan2d_sp
%(acosd_sp)s
%(inverse3)s
  subroutine metric(l, ang, g)
    real, intent(in) :: l(3), ang(3)
    real, intent(out) :: g(3,3)
    g(1,1) = l(1)*l(1); g(2,2) = l(2)*l(2); g(3,3) = l(3)*l(3)
    g(1,2) = l(1)*l(2)*cosd_sp(ang(3)); g(2,1) = g(1,2)
    g(1,3) = l(1)*l(3)*cosd_sp(ang(2)); g(3,1) = g(1,3)
    g(2,3) = l(2)*l(3)*cosd_sp(ang(1)); g(3,2) = g(2,3)
  end subroutine metric
  ! The cell record in frame A (x // a) or C (z // c).
  subroutine build_cell(cl, ca, frame, rl, ra, gd, gr, co, oc, bl, bli, v, rv)
    real, intent(in) :: cl(3), ca(3)
    character(len=1), intent(in) :: frame
    real, intent(out) :: rl(3), ra(3), gd(3,3), gr(3,3), co(3,3), oc(3,3), bl(3,3), bli(3,3), v, rv
    real :: cs(3), sn(3), cgs, sgs, cas, sas
    cs = (/ cosd_sp(ca(1)), cosd_sp(ca(2)), cosd_sp(ca(3)) /)
    sn = (/ sind_sp(ca(1)), sind_sp(ca(2)), sind_sp(ca(3)) /)
    v = cl(1)*cl(2)*cl(3)*sqrt(abs(1.0 - cs(1)*cs(1) - cs(2)*cs(2) - cs(3)*cs(3) + 2.0*cs(1)*cs(2)*cs(3)))
    rv = 1.0 / v
    rl(1) = sn(1)*cl(2)*cl(3)/v
    rl(2) = sn(2)*cl(3)*cl(1)/v
    rl(3) = sn(3)*cl(1)*cl(2)/v
    ra(1) = acosd_sp((cs(2)*cs(3) - cs(1))/(sn(2)*sn(3)))
    ra(2) = acosd_sp((cs(1)*cs(3) - cs(2))/(sn(1)*sn(3)))
    ra(3) = acosd_sp((cs(1)*cs(2) - cs(3))/(sn(1)*sn(2)))
    co = 0.0
    if (frame == 'A') then
      cas = (cs(3)*cs(2) - cs(1))/(sn(3)*sn(2))
      sas = sqrt(1.0 - cas*cas)
      co(1,1) = cl(1)
      co(1,2) = cl(2)*cs(3)
      co(1,3) = cl(3)*cs(2)
      co(2,2) = cl(2)*sn(3)
      co(2,3) = -cl(3)*sn(2)*cas
      co(3,3) = cl(3)*sn(2)*sas
    else
      cgs = (cs(1)*cs(2) - cs(3))/(sn(1)*sn(2))
      sgs = sqrt(1.0 - cgs*cgs)
      co(1,1) = cl(1)*sn(2)*sgs
      co(2,1) = -cl(1)*sn(2)*cgs
      co(2,2) = cl(2)*sn(1)
      co(3,1) = cl(1)*cs(2)
      co(3,2) = cl(2)*cs(1)
      co(3,3) = cl(3)
    end if
    call inverse3(co, oc)
    call metric(cl, ca, gd)
    call metric(rl, ra, gr)
    if (frame == 'A') then
      bl = 0.0
      bl(1,1) = rl(1)
      bl(1,2) = rl(2)*cosd_sp(ra(3))
      bl(1,3) = rl(3)*cosd_sp(ra(2))
      bl(2,2) = rl(2)*sind_sp(ra(3))
      bl(2,3) = -rl(3)*sind_sp(ra(2))*cosd_sp(ca(1))
      bl(3,3) = 1.0/cl(3)
      call inverse3(bl, bli)
    else
      bl = transpose(oc)
      bli = transpose(co)
    end if
  end subroutine build_cell
  subroutine write_cell(u, cl, ca, frame)
    integer, intent(in) :: u
    real, intent(in) :: cl(3), ca(3)
    character(len=1), intent(in) :: frame
    real :: rl(3), ra(3), gd(3,3), gr(3,3), co(3,3), oc(3,3), bl(3,3), bli(3,3), v, rv
    integer :: i
    call build_cell(cl, ca, frame, rl, ra, gd, gr, co, oc, bl, bli, v, rv)
    write(u,'(a)') ""
    write(u,'(a)') "        Metric information:"
    write(u,'(a)') "        -------------------"
    write(u,'(a)') ""
    write(u,'(a)') " => Direct cell parameters:"
    write(u,'(a)') ""
    write(u,'(3(a,f12.4))') "         a = ", cl(1), "      b = ", cl(2), "      c = ", cl(3)
    write(u,'(3(a,f12.3))') "     alpha = ", ca(1), "   beta = ", ca(2), "  gamma = ", ca(3)
    write(u,'(a,f12.4)') "                        Direct Cell Volume = ", v
    write(u,'(a)') ""
    write(u,'(a)') " => Reciprocal cell parameters:"
    write(u,'(a)') ""
    write(u,'(3(a,f12.6))') "         a*= ", rl(1), "      b*= ", rl(2), "      c*= ", rl(3)
    write(u,'(3(a,f12.3))') "     alpha*= ", ra(1), "   beta*= ", ra(2), "  gamma*= ", ra(3)
    write(u,'(a,f12.8)') "                    Reciprocal Cell Volume = ", rv
    write(u,'(a)') ""
    write(u,'(a)') " => Direct and Reciprocal Metric Tensors:"
    write(u,'(a)') ""
    write(u,'(a)') "                   GD                                       GR"
    do i = 1, 3
      write(u,'(3f12.4,a,3f12.6)') gd(i,:), "      ", gr(i,:)
    end do
    write(u,'(a)') ""
    if (frame == "A") then
      write(u,'(a)') " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "
    else
      write(u,'(a)') " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "
    end if
    write(u,'(a)') ""
    write(u,'(a)') "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"
    write(u,'(a)') "              Cr_Orth_cel                               Orth_Cr_cel  "
    do i = 1, 3
      write(u,'(3f12.4,a,3f12.6)') co(i,:), "      ", oc(i,:)
    end do
    write(u,'(a)') ""
    write(u,'(a)') "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"
    write(u,'(a)') "                BL_M                                      BL_Minv  "
    do i = 1, 3
      write(u,'(3f12.6,a,3f12.4)') bl(i,:), "      ", bli(i,:)
    end do
  end subroutine write_cell
end module cellmod

program selvora_goldens
  use cellmod
  implicit none
  character(len=80) :: code, outname
  character(len=140) :: title
  character(len=40) :: hm, hall, system, laue, pg, lattice, optext(24), centre
  character(len=39) :: values
  character(len=180) :: ptitle
  character(len=10) :: label(2000)
  character(len=2) :: chem(2000)
  character(len=4) :: sym4(100)
  integer :: neutrons, reflist, supcel, n(3), number, nred, gmult, ngen, nops, nfull, nat, e, natc
  integer :: rot(3,3,48), frot(3,3,48), mult(2000), amult(100), i, j, k, m, i1, i2, i3, next, ncand, nref
  integer :: hkl(3,20000), cmult(20000), chkl(3,20000), order(20000), npts, j1, j2, nn, u
  real :: cl(3), ca(3), lam, uu, vv, ww, xx, ls, gs, thmin, step, thmax, backgd, randomb, amin(3), amax(3)
  real :: x(3,100), biso(100), occ(100), fermi(100), coef(9,100), fp(100), fpp(100)
  real :: ox(3,2000), ob(2000), oocc(2000), of(2000), ofp(2000), ofpp(2000), ocoef(9,2000), rnd(60000)
  real :: rl(3), ra(3), gd(3,3), gr(3,3), co(3,3), oc(3,3), bl(3,3), bli(3,3), vol, rvol, scl(3)
  real :: smax, s(20000), fc(20000), ph(20000), aa(20000), bb(20000), box(3), d(3), xc(3)
  real :: q, s2, f0, w, ug, a, b, c4, d4, e4, g4, sf2, mf, phi, t
  real :: xg(20000), y(20000), gq, gsz, lsz, sin_t, cos_t, tan_t, tth, hg, hl, hg2, hl2, hsum, h, eta
  real :: reach, inten, dx, pv, gv, lv, h2
  logical :: centric
  character(len=1) :: frame

  read(*,'(a)') code
  read(*,'(a)') outname
  read(*,'(a)') title
  read(*,*) neutrons, reflist, supcel, n
  read(*,*) cl, ca
  read(*,'(a)') frame
  read(*,*) lam, uu, vv, ww, xx, ls, gs, thmin, step, thmax, backgd, randomb
  read(*,'(a)') hm
  read(*,'(a)') hall
  read(*,'(a)') system
  read(*,'(a)') laue
  read(*,'(a)') pg
  read(*,'(a)') lattice
  read(*,*) number, nred, gmult, ngen, amax
  amin = 0.0
  centric = .true.
  centre = "Centric (-1 at origin)"
  read(*,*) nops
  do k = 1, nops
    read(*,'(a)') optext(k)
    read(*,*) rot(:,:,k)
  end do
  ! The full set: each operator and its negative (the groups here are centric at the origin).
  nfull = 2*nops
  do k = 1, nops
    frot(:,:,k) = rot(:,:,k)
    frot(:,:,nops+k) = -rot(:,:,k)
  end do
  read(*,*) nat
  do j = 1, nat
    read(*,'(a)') label(j)
    read(*,'(a)') chem(j)
    read(*,*) x(:,j), biso(j), occ(j), mult(j), fermi(j), coef(:,j), fp(j), fpp(j)
  end do
  read(*,*) ncand
  do i = 1, ncand
    read(*,*) chkl(:,i), cmult(i)
  end do
  if (supcel == 1) read(*,*) rnd(1:3*n(1)*n(2)*n(3)*2*nat)

  ! ---- the scattering atoms ----
  if (supcel == 1) then
    box = (/ 0.5*randomb/cl(1), 0.5*randomb/cl(2), 0.5*randomb/cl(3) /)
    scl = (/ cl(1)*real(n(1)), cl(2)*real(n(2)), cl(3)*real(n(3)) /)
    ! The orbits in the group, each image reduced into [0, 1): the group's operators have no
    ! translations and every coordinate here is a short binary fraction, so u + 10 minus its
    ! integer part is exact.
    e = 0
    do j = 1, nat
      do k = 1, nfull
        xc = matmul(real(frot(:,:,k)), x(:,j))
        if (k > 1) xc = (xc + 10.0) - aint(xc + 10.0)
        if (k == 1) xc = x(:,j)
        e = e + 1
        ox(:,e) = xc
        ob(e) = biso(j)
        sym4(e) = chem(j)
        amult(e) = j
      end do
    end do
    natc = 0
    next = 0
    do i1 = 0, n(1) - 1
      do i2 = 0, n(2) - 1
        do i3 = 0, n(3) - 1
          do m = 1, e
            do k = 1, 3
              next = next + 1
              d(k) = (2.0*rnd(next) - 1.0)*box(k)
            end do
            natc = natc + 1
            ! ox(:, e + natc) holds the supercell atoms after the orbit positions.
            ox(1,e+natc) = (real(i1) + d(1) + ox(1,m))/real(n(1))
            ox(2,e+natc) = (real(i2) + d(2) + ox(2,m))/real(n(2))
            ox(3,e+natc) = (real(i3) + d(3) + ox(3,m))/real(n(3))
            write(label(nat+natc), '(a,a,3i2.2)') trim(sym4(m)), "_", i1, i2, i3
            chem(nat+natc) = sym4(m)(1:2)
            ob(e+natc) = ob(m)
            oocc(e+natc) = 1.0
            of(e+natc) = fermi(amult(m))
            ofp(e+natc) = fp(amult(m)); ofpp(e+natc) = fpp(amult(m)); ocoef(:,e+natc) = coef(:,amult(m))
          end do
        end do
      end do
    end do
  end if

  ! ---- reflections up to Smax, by increasing s ----
  smax = sind_sp(min((thmax + 10.0)*0.5, 90.0))/lam
  if (supcel == 1) then
    call build_cell(scl, ca, 'C', rl, ra, gd, gr, co, oc, bl, bli, vol, rvol)
  else
    call build_cell(cl, ca, frame, rl, ra, gd, gr, co, oc, bl, bli, vol, rvol)
  end if
  nref = 0
  do i = 1, ncand
    q = gr(1,1)*real(chkl(1,i))*real(chkl(1,i)) + gr(2,2)*real(chkl(2,i))*real(chkl(2,i)) &
      + gr(3,3)*real(chkl(3,i))*real(chkl(3,i)) + 2.0*gr(1,2)*real(chkl(1,i))*real(chkl(2,i)) &
      + 2.0*gr(1,3)*real(chkl(1,i))*real(chkl(3,i)) + 2.0*gr(2,3)*real(chkl(2,i))*real(chkl(3,i))
    t = 0.5*sqrt(q)
    if (t > smax) cycle
    nref = nref + 1
    hkl(:,nref) = chkl(:,i)
    cmult(nref) = cmult(i)
    s(nref) = t
  end do
  do i = 1, nref
    order(i) = i
  end do
  do i = 2, nref
    k = order(i)
    j = i - 1
    do while (j >= 1)
      if (s(order(j)) <= s(k)) exit
      order(j+1) = order(j)
      j = j - 1
    end do
    order(j+1) = k
  end do
  do i = 2, nref
    if (s(order(i)) == s(order(i-1))) stop "two reflections at the same s"
  end do

  ! ---- structure factors ----
  if (supcel == 1) then
    mf = 1.0
  else
    mf = 2.0
  end if
  do i = 1, nref
    k = order(i)
    s2 = s(k)*s(k)
    c4 = 0.0; d4 = 0.0; e4 = 0.0; g4 = 0.0
    if (supcel == 1) then
      do j = 1, natc
        phi = real(6.283185307179586d0*(dble(hkl(1,k))*dble(ox(1,e+j)) + dble(hkl(2,k))*dble(ox(2,e+j)) &
              + dble(hkl(3,k))*dble(ox(3,e+j)) + 0.0d0))
        a = cos(phi)
        b = sin(phi)
        w = oocc(e+j)*exp(-ob(e+j)*s2)*(mf*of(e+j))
        ug = oocc(e+j)*exp(-ob(e+j)*s2)*(mf*0.0)
        c4 = c4 + a*w
        d4 = d4 + a*ug
        e4 = e4 + b*w
        g4 = g4 + b*ug
      end do
    else
      do j = 1, nat
        a = 0.0
        do m = 1, nops
          phi = real(6.283185307179586d0*(dble(sum(hkl(:,k)*rot(:,1,m)))*dble(x(1,j)) &
                + dble(sum(hkl(:,k)*rot(:,2,m)))*dble(x(2,j)) + dble(sum(hkl(:,k)*rot(:,3,m)))*dble(x(3,j)) + 0.0d0))
          a = a + cos(phi)
        end do
        if (neutrons == 1) then
          w = occ(j)*exp(-biso(j)*s2)*(mf*fermi(j))
          ug = occ(j)*exp(-biso(j)*s2)*(mf*0.0)
        else
          f0 = coef(9,j)
          do m = 1, 4
            f0 = f0 + coef(m,j)*exp(-coef(4+m,j)*s2)
          end do
          w = occ(j)*exp(-biso(j)*s2)*(mf*(f0 + fp(j)))
          ug = occ(j)*exp(-biso(j)*s2)*(mf*fpp(j))
        end if
        c4 = c4 + a*w
        d4 = d4 + a*ug
      end do
    end if
    sf2 = c4*c4 + g4*g4 + d4*d4 + e4*e4
    fc(k) = sqrt(sf2)
    aa(k) = c4 - g4
    bb(k) = d4 + e4
    ph(k) = atan2d_sp(bb(k), aa(k))
  end do

  ! ---- the profile ----
  npts = int((thmax - thmin)/step + 1.02)
  do i = 1, npts
    xg(i) = thmin + real(i - 1)*step
    y(i) = 0.0
  end do
  gq = real(dble(lam)*57.29577951308232d0/dble(gs))
  gsz = gq*gq
  lsz = real(dble(lam)*57.29577951308232d0/dble(ls))
  do i = 1, nref
    k = order(i)
    sin_t = s(k)*lam
    cos_t = sqrt(abs(1.0 - sin_t*sin_t))
    tan_t = sin_t/cos_t
    tth = 2.0*asind_sp(sin_t)
    hg = sqrt(gsz/(cos_t*cos_t) + ww + (uu*tan_t + vv)*tan_t)
    hl = lsz/cos_t + xx*tan_t
    hg2 = hg*hg
    hl2 = hl*hl
    hsum = hg2*hg2*hg + 2.69269*hg2*hg2*hl + 2.42843*hg2*hg*hl2 + 4.47163*hg2*hl2*hl + 0.07842*hg*hl2*hl2 + hl2*hl2*hl
    h = abs(hsum)**0.2
    q = hl/h
    eta = max(1.36603*q - 0.47719*q*q + 0.11116*q*q*q, 1.0e-6)
    nn = nint(10.0*eta)
    if (nn <= 2) then
      reach = 25.0*h
    else if (nn <= 5) then
      reach = 45.0*h
    else if (nn <= 7) then
      reach = 60.0*h
    else
      reach = 90.0*h
    end if
    j1 = max(locate(tth - reach), 1)
    j2 = min(locate(tth + reach), npts)
    inten = real(cmult(k))*rvol*fc(k)*fc(k)*0.5/(cos_t*sin_t*sin_t)
    h2 = h*h
    do j = j1, j2
      dx = xg(j) - tth
      gv = (0.93943727/h)*exp(-2.7725887*dx*dx/h2)
      lv = (0.63661975/h)/(1.0 + 4.0*dx*dx/h2)
      pv = (1.0 - eta)*gv + eta*lv
      y(j) = y(j) + inten*pv
    end do
  end do

  ! ---- the pattern file ----
  write(values, '(a,f7.4,2f7.1)') " => lambda,Ls,Gs: ", lam, ls, gs
  ptitle = trim(adjustl(title)) // " " // values
  open(newunit=u, file=trim(outname), status='replace')
  write(u, '(a)') "!" // trim(ptitle)
  write(u, '(3f10.4)') thmin, step, thmax
  write(u, '(8f16.4)') (y(i) + backgd, i = 1, npts)
  close(u)

  ! ---- the listing ----
  open(newunit=u, file=trim(code) // ".powder", status='replace')
  write(u, '(/,/,a,/,a,/,a,/,a,/,a,/)') "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------", &
    "                     ---- Version 0.1 April-2009----", &
    "    ***********************************************************************", &
    "    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *", &
    "    ***********************************************************************"
  call write_cell(u, cl, ca, frame)
  call write_group(u)
  if (supcel == 1) then
    write(u, '(/,a)') " -- SUPERCELL Calculations, atoms randomly generated around ideal positions"
    write(u, '(a)') " -- The Effective Space Group after atom ramdomization is 'P 1' "
    write(u, '(a,f8.4)') " -- Box side for atom generation in angstroms: ", randomb
    write(u, '(a,i3,a,i3,a,i3)') "    Lomerine : ", n(1), " x ", n(2), " x ", n(3)
    write(u, '(a,3f9.5)') "    Fractional (Subcell) Box Values for atom generation: ", box
    call write_cell(u, scl, ca, 'C')
    write(u, '(/,a)') "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... "
  end if
  write(u, '(/,a)') "        Atoms information:"
  write(u, '(a,/)') "        ------------------"
  write(u, '(t5,a)') "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult"
  write(u, '(t5,a)') repeat("=", 75)
  if (supcel == 1) then
    do j = 1, natc
      write(u, '(t5,a,t16,a,t21,5f10.4,i9,a)') label(nat+j), chem(nat+j), ox(:,e+j), ob(e+j), oocc(e+j), 1, "  "
    end do
  else
    do j = 1, nat
      write(u, '(t5,a,t16,a,t21,5f10.4,i9,a)') label(j), chem(j), x(:,j), biso(j), occ(j), mult(j), "  "
    end do
  end if
  write(u, '(a,/,a)') " ", " "
  if (neutrons == 1) then
    write(u, '(/,a)') " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
  else
    write(u, '(/,a)') " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN "
  end if
  write(u, '(a,4f10.5)') " => Resolution parameters UVWX: ", uu, vv, ww, xx
  write(u, '(a,f10.5)') " => Lambda: ", lam
  write(u, '(a,f10.5,a)') " => Background level: ", backgd, " counts"
  write(u, '(a,2f10.2)') " => Lorentzian and Gaussian sizes: ", ls, gs
  write(u, '(a,3f10.5)') " => 2Theta range and step: ", thmin, step, thmax
  write(u, '(a,f10.5)') " => Maximum sin(Theta)/Lambda (for generating reflections): ", smax
  if (reflist == 1) then
    if (neutrons == 1) then
      write(u, '(/,/,a)') "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
      write(u, '(a)') "    " // repeat("=", 51)
    else
      write(u, '(/,/,a)') "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)"
      write(u, '(a)') "    " // repeat("=", 49)
    end if
    write(u, '(/,a,/)') "   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          " // &
      "F-Real        F-Imag       |Fc|^2      Num"
    do i = 1, nref
      k = order(i)
      write(u, '(3i4,i5,6f14.5,f14.3,i8)') hkl(:,k), cmult(k), s(k), 0.5/s(k), fc(k), ph(k), aa(k), bb(k), &
        fc(k)*fc(k), i
    end do
  end if
  close(u)
contains
  ! The point i with x(i) < v <= x(i+1); 1 at or below the first point, npts at or above the last.
  integer function locate(v)
    real, intent(in) :: v
    integer :: p
    if (v <= xg(1)) then
      locate = 1
      return
    end if
    if (v >= xg(npts)) then
      locate = npts
      return
    end if
    do p = 1, npts - 1
      if (xg(p) < v .and. v <= xg(p+1)) then
        locate = p
        return
      end if
    end do
    locate = npts
  end function locate
  subroutine write_group(u)
    integer, intent(in) :: u
    character(len=100) :: page(24)
    integer :: kk, L
    write(u,'(a)') ''
    write(u,'(a)') ''
    write(u,'(a)') '        Information on Space Group: '
    write(u,'(a)') '        --------------------------- '
    write(u,'(a)') ''
    write(u,'(a,i3)') ' =>  Number of Space group: ', number
    write(u,'(a,a)') ' => Hermann-Mauguin Symbol: ', trim(hm)
    write(u,'(a,a)') ' =>            Hall Symbol: ', trim(hall)
    write(u,'(a,a)') ' =>   Table Setting Choice: ', ''
    write(u,'(a,a)') ' =>           Setting Type: ', '%(setting)s'
    write(u,'(a,a)') ' =>         Crystal System: ', trim(system)
    write(u,'(a,a)') ' =>             Laue Class: ', trim(laue)
    write(u,'(a,a)') ' =>            Point Group: ', trim(pg)
    write(u,'(a,a)') ' =>        Bravais Lattice: ', 'P'
    write(u,'(a,a)') ' =>         Lattice Symbol: ', trim(lattice)
    write(u,'(a,i3)') ' => Reduced Number of S.O.: ', nred
    write(u,'(a,i3)') ' =>   General multiplicity: ', gmult
    write(u,'(a,a)') ' =>         Centrosymmetry: ', trim(centre)
    write(u,'(a,i3)') ' => Generators (exc. -1&L): ', ngen
    write(u,'(a,f6.3,a,f6.3)') ' =>        Asymmetric unit: ', amin(1), ' <= x <= ', amax(1)
    write(u,'(a,f6.3,a,f6.3)') '                            ', amin(2), ' <= y <= ', amax(2)
    write(u,'(a,f6.3,a,f6.3)') '                            ', amin(3), ' <= z <= ', amax(3)
    write(u,'(a)') ' => List of S.O. without inversion and lattice centring translations'
    page = ' '
    L = 1
    do kk = 1, nops
      if (mod(kk,2) /= 0) then
        write(page(L)(1:50),'(a,i2,a,a)') ' => SYMM(', kk, '): ', trim(optext(kk))
      else
        write(page(L)(51:100),'(a,i2,a,a)') ' => SYMM(', kk, '): ', trim(optext(kk))
        L = L + 1
      end if
    end do
    do kk = 1, min(L,24)
      write(u,'(a)') trim(page(kk))
    end do
  end subroutine write_group
end program selvora_goldens
""" % {"acosd_sp": ACOSD_SP, "inverse3": INVERSE3, "setting": SETTING}


def job_file(code, job):
    lines = ["Title  " + job["title"]] + job["text"] + ["POWfile %s_selvora.dat" % code]
    for lab, chem, x, y, z, b, occ, _ in job["atoms"]:
        lines.append(atom_line(lab, chem, x, y, z, b, occ))
    with open(os.path.join(OUT, "selvora_%s.cfl" % code), "w") as f:
        f.write("\n".join(lines) + "\n")


# The dialog's formats (decimals) of the values that the window shows and reads back.
DIALOG_DECIMALS = dict(length=5, angle=3, x=4, biso=4, occ=4, lam=5, uvwx=5, thmin=2, step=4, thmax=2, backgd=3,
                       size=3, randomb=2)


def shown(value, kind, through_dialog):
    """A value as the job holds it: as read, or shown in the dialog with its field's decimals and
    read back from that text (to double, then single precision)."""
    v = np.float32(value)
    if not through_dialog:
        return v
    return np.float32(float("%.*f" % (DIALOG_DECIMALS[kind], float(v))))


def program_input(code, job, through_dialog=False):
    d = lambda v, kind: shown(v, kind, through_dialog)  # noqa: E731
    g = checked_group(job["group"])
    xr, anom, lengths = xray_rows(), anomalous_rows(), element_lengths()
    col = anode_column(job["lam"])
    smax = smax_of(job)
    cell = supercell_cell(job) if job["supcel"] else job["cell"]
    cand = candidates(cell, "P 1" if job["supcel"] else job["group"], smax)
    thmin, step, thmax = job["pattern"]
    lines = [code, "%s_selvora.dat" % code, job["title"],
             "%d %d %d %s" % (job["neutrons"], job["reflist"], job["supcel"] is not None,
                              " ".join(str(v) for v in (job["supcel"] or (1, 1, 1)))),
             " ".join([f32(d(v, "length")) for v in cell_read(job)[:3]] + [f32(d(v, "angle")) for v in cell_read(job)[3:]]),
             # The structure reader builds the cell in frame A, the dialog in frame C.
             "C" if through_dialog else "A",
             " ".join(f32(v) for v in (d(job["lam"], "lam"), *(d(v, "uvwx") for v in job["uvwx"]),
                                       *(d(v, "size") for v in job["sizes"]), d(thmin, "thmin"), d(step, "step"),
                                       d(thmax, "thmax"), d(job["backgd"], "backgd"), d(job["randomb"], "randomb"))),
             job["group"], g["hall"], g["system"], g["laue"], g["pg"], g["lattice"],
             "%d %d %d %d %s" % (g["number"], len(g["ops"]), g["mult"], g["ngen"], " ".join(f32(v) for v in g["asu"])),
             str(len(g["ops"]))]
    for t in g["ops"]:
        # Fortran reads the matrix column by column: r(i, j) is row i.
        m = op_matrix(t)
        lines += [t, " ".join(str(m[i][j]) for j in range(3) for i in range(3))]
    lines.append(str(len(job["atoms"])))
    for lab, chem, x, y, z, b, occ, mult in job["atoms"]:
        x, y, z, b, occ = (structure_number(w) for w in atom_line(lab, chem, x, y, z, b, occ).split()[3:])
        x, y, z, b, occ = d(x, "x"), d(y, "x"), d(z, "x"), d(b, "biso"), d(occ, "occ")
        z_, co = xr[chem.lower().ljust(4)]
        a1, a2, a3, a4, b1, b2, b3, b4, c = co
        fp, fpp = anom[chem.lower().ljust(2)]
        lines += [lab, chem, " ".join([f32(v) for v in (x, y, z, b, occ)] + [str(mult)] +
                                      [f32(lengths[chem.upper().ljust(2)])] +
                                      [f32(v) for v in (a1, a2, a3, a4, b1, b2, b3, b4, c)] +
                                      [f32(fp[col - 1]), f32(fpp[col - 1])])]
    lines.append(str(len(cand)))
    for hkl, m in cand:
        lines.append("%d %d %d %d" % (*hkl, m))
    if job["supcel"]:
        n1, n2, n3 = job["supcel"]
        count = 3 * n1 * n2 * n3 * 2 * len(job["atoms"])
        lines.append(" ".join("%.9g" % float(r) for r in uniforms(job["seed"], count)))
    return "\n".join(lines) + "\n"


def main():
    with built_program(FORTRAN, "selvora_goldens", flags=("-O0", "-ffree-line-length-none")) as exe:
        runs = [(code, job, False, "") for code, job in JOBS.items()]
        # The neutron job opened in the window and calculated from its dialog.
        runs.append(("srtio3_neutrons", JOBS["srtio3_neutrons"], True, "_window"))
        for code, job, through_dialog, suffix in runs:
            job_file(code, job)
            subprocess.run([exe], input=program_input(code, job, through_dialog).encode(), check=True, cwd=OUT)
            for old, new in (("%s_selvora.dat" % code, "selvora_%s%s.dat" % (code, suffix)),
                             ("%s.powder" % code, "selvora_%s%s.powder" % (code, suffix))):
                os.replace(os.path.join(OUT, old), os.path.join(OUT, new))


if __name__ == "__main__":
    main()
