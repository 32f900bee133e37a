"""Writes the goldens of the 3-D viewer's scene file writer and magnetic moment listing with
gfortran, into viewer3d/tests/data:

- scene_writer_full.kvs, scene_writer_genr.kvs, scene_writer_empty.kvs: the scene file lines
  of three scenes (the test builds the same scenes), each field written by gfortran with its
  edit descriptor (BKG 4F7.3, CELL 6F10.4 and 4F7.3, BOX 6F8.3, ROTAX F9.3 and 3F9.5, ATOM
  3F9.5 with F6.3, BOND and CONN 2F7.3/F7.3 with a colour and 2F6.3/F6.3 without, K 3F8.4,
  MATOM 3F9.5 with F5.2, SKP 2I3 and 7F9.3 with 4F6.3), the fields joined side by side and a
  field whose first column is not blank after one whose last column is not given one blank
  before it;
- moment_listing_cases.txt and moment_listing_<case>.golden: the listing's input (box, the
  cell's edge matrix, the tables, the magnetic atoms with the components at each position)
  and the listing gfortran computes from it in single precision (2 pi = 6.2831855,
  alpha = -2 pi (k . t + phase), m = Re(M) cos alpha - Im(M) sin alpha, Mtot = |U S|).

Run with /usr/bin/python3 from anywhere (gfortran installed)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "viewer3d", "tests", "data")

JOIN = r"""
  subroutine add(s, f)
    character(len=:), allocatable, intent(inout) :: s
    character(len=*), intent(in) :: f
    if (len(s) > 0 .and. len(f) > 0) then
      if (s(len(s):len(s)) /= ' ' .and. f(1:1) /= ' ') s = s // ' '
    end if
    s = s // f
  end subroutine add
  subroutine txt(s, f, w)
    character(len=:), allocatable, intent(inout) :: s
    character(len=*), intent(in) :: f
    integer, intent(in) :: w
    character(len=w) :: t
    t = f
    call add(s, t)
  end subroutine txt
  subroutine num(s, w, d, x)
    character(len=:), allocatable, intent(inout) :: s
    integer, intent(in) :: w, d
    real, intent(in) :: x
    character(len=40) :: b, f
    write(f, '(a,i0,a,i0,a)') '(f', w, '.', d, ')'
    write(b, f) x
    call add(s, b(1:w))
  end subroutine num
  subroutine int3(s, k)
    character(len=:), allocatable, intent(inout) :: s
    integer, intent(in) :: k
    character(len=3) :: b
    write(b, '(i3)') k
    call add(s, b)
  end subroutine int3
  subroutine tail(s, hidden)
    character(len=:), allocatable, intent(inout) :: s
    logical, intent(in) :: hidden
    if (hidden) then
      call add(s, ' NODISPLAY')
    else
      call add(s, repeat(' ', 10))
    end if
    write(*, '(a)') s
  end subroutine tail
  subroutine line(s)
    character(len=:), allocatable, intent(inout) :: s
    write(*, '(a)') s
  end subroutine line
"""


def r(x):
    """A Fortran default-real literal of the value."""
    return repr(float(x))


class Program:
    """Fortran statements of one scene file."""

    def __init__(self):
        self.out = []

    def start(self, text):
        self.out.append("s = '%s'" % text)

    def text(self, t, w=None):
        self.out.append("call txt(s, '%s', %d)" % (t, len(t) if w is None else w))

    def nums(self, w, d, values):
        for v in values:
            self.out.append("call num(s, %d, %d, %s)" % (w, d, r(v)))

    def ints(self, values):
        for v in values:
            self.out.append("call int3(s, %d)" % v)

    def tail(self, hidden):
        self.out.append("call tail(s, .%s.)" % ("true" if hidden else "false"))

    def end(self):
        self.out.append("call line(s)")

    def raw(self, text):
        self.out.append("write(*, '(a)') '%s'" % text)

    def source(self):
        body = "\n".join("  " + s for s in self.out)
        return ("program scene\n  implicit none\n  character(len=:), allocatable :: s\n%s\ncontains\n%s\nend program scene\n"
                % (body, JOIN))


def pad(t, w):
    return t[:w].ljust(w)


def bkg_rotax(p, bkg, angle, axis):
    p.start("BKG"); p.nums(7, 3, bkg); p.end()
    p.start("ROTAX "); p.nums(9, 3, [angle]); p.nums(9, 5, axis); p.end()


def full_scene():
    p = Program()
    p.start("BKG"); p.nums(7, 3, [0.1, 0.2, 0.3, 1.0]); p.end()
    p.start("CELL "); p.nums(10, 4, [5.4321, 6.1, 7.25, 90, 101.5, 90]); p.text(" COLOR")
    p.nums(7, 3, [0.5, 0.5, 0.5, 1.0]); p.text(" MULTIPLE"); p.tail(True)
    p.start("BOX"); p.nums(8, 3, [-0.15, 1.15, -0.25, 1.25, 0, 2]); p.end()
    # The view (0.5, 0.5, 0.5, 0.5): 120 degrees about (1, 1, 1)/sqrt(3).
    p.start("ROTAX "); p.nums(9, 3, [120.0]); p.nums(9, 5, [0.57735026] * 3); p.end()
    p.raw("SPACEG " + pad("P 21/c", 20))
    # Atoms: one coloured from the table, one with its colour, a 10-character label and a
    # coordinate below -10.
    p.start("ATOM "); p.text("O1", 10); p.text("O", 2); p.nums(9, 5, [0.1, 0.2, 0.3])
    p.text(" RADIUS"); p.nums(6, 3, [0.6]); p.tail(False)
    p.start("ATOM "); p.text("ABCDEFGHIJ", 10); p.text("Fe", 2); p.nums(9, 5, [-10.5, 0.25, 1.0])
    p.text(" COLOR"); p.nums(6, 3, [1, 0, 0, 1]); p.text(" RADIUS"); p.nums(6, 3, [1.25]); p.tail(True)
    # Bonds: coloured (the first group's colour), a CONN rule whose maximum overflows, two
    # 10-character names.
    p.start("BOND "); p.text("Fe1", 10); p.text("O1", 10); p.nums(7, 3, [1.5, 2.25]); p.text(" RADIUS")
    p.nums(7, 3, [0.1]); p.text(" COLOR"); p.nums(6, 3, [0.2, 0.4, 0.6, 1.0]); p.tail(False)
    p.start("CONN "); p.text("Fe", 10); p.text("O", 10); p.nums(6, 3, [0, 105]); p.text(" RADIUS")
    p.nums(6, 3, [0.05]); p.tail(False)
    p.start("BOND "); p.text("LONGLABEL1", 10); p.text("LONGLABEL2", 10); p.nums(6, 3, [1, 2]); p.text(" RADIUS")
    p.nums(6, 3, [0.1]); p.tail(True)
    # The magnetic block.
    p.raw("{")
    p.raw("LATTICE I")
    for k in ([0.5, 0, 0.5], [0, 0, 0]):
        p.start("K "); p.nums(8, 4, k); p.end()
    for sym, msyms in (("x,y,z", ["MSYM u,v,w,0.0", "MSYM -u,-v,-w,0.5"]),
                       ("-x,y,-z", ["MSYM -u,v,-w,0.0", "MSYM u,-v,w,0.5"])):
        p.raw("SYMM " + pad(sym, 80))
        for m in msyms:
            p.raw(pad(m, 80))

    def matom(label, sp, pos, scale, group):
        p.start("MATOM "); p.text(label, 10); p.text(sp, 2); p.nums(9, 5, pos); p.text(" SCALE ")
        p.nums(5, 2, [scale]); p.text(" GROUP" if group else "      ")

    def skp(k, s, re, im, phase, colour):
        p.start("SKP "); p.ints([k, s]); p.nums(9, 3, re + im + [phase]); p.text(" COLOR "); p.nums(6, 3, colour); p.end()

    matom("Fe1", "Fe", [0, 0, 0], 1.0, True); p.tail(False)
    skp(1, 1, [1, 0, -3.25], [0, 2, 0.5], 0.25, [1, 0.64, 0, 1])
    skp(2, 2, [0, 0, 1], [0, 0, 0], 0, [0, 0, 1, 1])
    matom("Mn2", "Mn", [0.5, 0.5, 0.5], 2.5, False); p.text(" ENVELOP ENVELOPCOL ")
    p.nums(5, 2, [0.1, 0.2, 0.3, 0.4]); p.tail(False)
    skp(1, 1, [0, 1.5, 0], [0, 0, 0], 0, [0.2, 0.2, 0.2, 1])
    matom("Co3", "Co", [0.25, 0.75, 0.125], 0.5, False); p.text(" ENVELOP ENVELOPCOL ")
    p.nums(5, 2, [0.5, 0.5, 0.5, 0.5]); p.text(" EDGE EDGECOL "); p.nums(5, 2, [0, 0, 0, 1]); p.text(" RADIUS ")
    p.nums(5, 2, [1.5]); p.tail(True)
    skp(12, 100, [-1000, 0, 0], [0, 0, 0], 0.5, [1, 1, 1, 1])
    p.raw("}")
    for name, colour, hidden in (("Fe1", [0.1, 0.2, 0.3, 0.5], False), ("Fe1", [0.6, 0.7, 0.8, 0.9], False),
                                 ("Ti1", [1, 1, 1, 1], True)):
        p.start("POLY "); p.text(name, 10); p.text(" COLOR"); p.nums(6, 3, colour); p.tail(hidden)
    return p


def genr_scene():
    p = Program()
    bkg_rotax(p, [0.9, 0.9, 0.9, 1.0], 0.0, [0, 0, 0])
    p.raw("GENR x,y,z")
    p.raw("GENR -x,-y,-z")
    p.raw("{")
    p.raw("}")
    return p


def empty_scene():
    p = Program()
    bkg_rotax(p, [0.9, 0.9, 0.9, 1.0], 0.0, [0, 0, 0])
    p.raw("{")
    p.raw("}")
    return p


LISTING = r"""
program listing
  implicit none
  real, parameter :: tpi = 6.2831855
  real :: box(6), u(3,3), ks(3,24), x(3,48), ph(8), m(3), s(3), v(3), al, ca, sa, dot, kv(3)
  complex :: comp(3,48,8)
  integer :: hascell, haslat, nk, nsym, nset, hasops, nat, iat, npos, nterm, kidx(8), kset(8)
  integer :: i, j, p, it, tx, ty, tz, t(3)
  character(len=80) :: symm(24), msym(24,24), word
  character(len=10) :: label
  character(len=2) :: species
  character(len=1) :: lat
  character(len=80) :: where
  read(*, *) word, word
  read(*, *) word, box
  read(*, *) word, hascell
  if (hascell == 1) read(*, *) u
  read(*, *) word, haslat
  if (haslat == 1) read(*, *) lat
  read(*, *) word, nk
  do i = 1, nk
    read(*, *) ks(:, i)
  end do
  read(*, *) word, hasops, nsym, nset
  do i = 1, nsym
    read(*, '(a)') symm(i)
    do j = 1, nset
      read(*, '(a)') msym(i, j)
    end do
  end do
  read(*, *) word, nat
  if (nat == 0) then
    write(*, '(a)') 'No moments found'
    stop
  end if
  if (haslat == 1) write(*, '(a)') ' Magnetic lattice type : ' // lat
  write(*, '(a)') ' '
  if (nk >= 0) then
    write(*, '(a)') ' Magnetic k-vectors :'
    do i = 1, nk
      write(*, '(3f8.3)') ks(:, i)
    end do
  end if
  write(*, '(a)') ' '
  if (hasops == 1) then
    write(*, '(a)') ' Symmetry operations :'
    do i = 1, nsym
      write(*, '(a,a)') 'SYMM ', symm(i)
      do j = 1, nset
        write(*, '(a)') msym(i, j)
      end do
    end do
  end if
  write(*, '(a)') ' '
  do iat = 1, nat
    read(*, *) word, label, species, npos, nterm
    do p = 1, npos
      read(*, *) x(:, p)
    end do
    do it = 1, nterm
      read(*, *) word, kidx(it), kset(it), ph(it)
      do p = 1, npos
        read(*, *) (comp(j, p, it), j = 1, 3)
      end do
    end do
    write(*, '(a,a,a)') 'Atom : ', label, species
    write(*, '(a)') repeat('-', 84)
    write(*, '(a)') '        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot'
    do p = 1, npos
      write(*, '(3f9.3)') x(:, p)
      do tx = int(box(1)) - 1, int(box(2)) + 1
        do ty = int(box(3)) - 1, int(box(4)) + 1
          do tz = int(box(5)) - 1, int(box(6)) + 1
            t = (/ tx, ty, tz /)
            v = x(:, p) + real(t)
            if (v(1) < box(1) .or. v(1) > box(2) .or. v(2) < box(3) .or. v(2) > box(4) .or. &
                v(3) < box(5) .or. v(3) > box(6)) cycle
            where = ' '
            write(where, '(a,i4,a,i4,a,i4,a)') '(', tx, ',', ty, ',', tz, ')'
            write(*, '(30x,a80)') where
            s = 0.0
            do it = 1, nterm
              kv = 0.0
              if (kidx(it) >= 1 .and. kidx(it) <= nk) kv = ks(:, kidx(it))
              dot = kv(1) * real(tx) + kv(2) * real(ty) + kv(3) * real(tz)
              al = -tpi * (dot + ph(it))
              ca = cos(al)
              sa = sin(al)
              do j = 1, 3
                m(j) = real(comp(j, p, it)) * ca - aimag(comp(j, p, it)) * sa
                s(j) = s(j) + m(j)
              end do
              write(*, '(46x,2i5,3f9.3)') kidx(it), kset(it), m
            end do
            write(*, '(56x,a)') repeat('-', 36)
            if (hascell == 1) then
              do i = 1, 3
                v(i) = u(i, 1) * s(1) + u(i, 2) * s(2) + u(i, 3) * s(3)
              end do
            else
              v = s
            end if
            write(*, '(56x,4f9.3)') s, sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3))
          end do
        end do
      end do
    end do
  end do
end program listing
"""

# The monoclinic edge matrix of the viewer's frame (a along x, b in the xy plane), beta 100.
MONO_U = "1 0 0 0 1 0 -0.173648179 0 0.984807730"


def listing_cases():
    tables = "lattice 1\nP\nk 1\n0 0 0\nops 1 1 1\nx,y,z\nMSYM u,v,w,0.0\n"
    cases = []
    cases.append(("no_moments", "box -0.15 1.15 -0.15 1.15 -0.15 1.15\ncell 0\n" + tables + "atoms 0\n"))
    cases.append(("default_box", "box -0.15 1.15 -0.15 1.15 -0.15 1.15\ncell 1\n" + MONO_U + "\n" + tables +
                  "atoms 1\natom Fe1 Fe 1 1\n0 0 0\nterm 1 1 0\n(1,0) (0.5,0.25) (-2,0)\n"))
    cases.append(("propagation",
                  "box 0 2.2 0 0.9 0 0.9\ncell 1\n" + MONO_U + "\nlattice 1\nI\nk 2\n0.5 0 0\n0 0 0\n"
                  "ops 1 2 2\nx,y,z\nMSYM u,v,w,0.0\nMSYM u,v,w,0.25\n-x,y,-z\nMSYM -u,v,-w,0.0\nMSYM -u,v,-w,0.25\n"
                  "atoms 1\natom Mn1 Mn 2 2\n0.25 0.5 0.5\n0.75 0.5 0.5\n"
                  "term 1 1 0.125\n(2,0) (0,1) (0,0)\n(-2,0) (0,-1) (0.5,0.5)\n"
                  "term 2 2 0\n(-1,0) (0,0) (0,0)\n(1,0) (0,0) (0,0)\n"))
    cases.append(("outside_box_no_cell",
                  "box 0 0.5 0 0.5 0 0.5\ncell 0\nlattice 0\nk -1\nops 0 0 0\n"
                  "atoms 2\natom Co1 Co 1 1\n0.75 0.75 0.75\nterm 1 1 0\n(1,0) (0,0) (0,0)\n"
                  "atom O2 O 1 1\n0.25 0.25 0.25\nterm 5 1 0\n(3,0) (4,0) (0,0)\n"))
    return cases


def main():
    for name, prog in (("full", full_scene()), ("genr", genr_scene()), ("empty", empty_scene())):
        with built_program(prog.source(), "scene", ["-ffp-contract=off"]) as exe:
            res = subprocess.run([exe], capture_output=True, text=True, check=True)
        with open(os.path.join(DATA, "scene_writer_%s.kvs" % name), "w") as f:
            f.write(res.stdout)
    cases = listing_cases()
    with open(os.path.join(DATA, "moment_listing_cases.txt"), "w") as f:
        for name, text in cases:
            f.write("case %s\n%s" % (name, text))
    with built_program(LISTING, "listing", ["-ffp-contract=off"]) as exe:
        for name, text in cases:
            res = subprocess.run([exe], input="case %s\n%s" % (name, text), capture_output=True, text=True, check=True)
            with open(os.path.join(DATA, "moment_listing_%s.golden" % name), "w") as f:
                f.write(res.stdout)


if __name__ == "__main__":
    main()
