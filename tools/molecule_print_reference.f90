! Reference listings of molecules and free atoms, written by gfortran's run time.
!
! Source: the layouts of the molecule and free-atom listings, each line written here with its
! own write statement and edit descriptors, for the molecules that
! murvlib/tests/murv_molecules_print_test.cpp builds with the same values. gfortran decides
! every field (T positioning, F rounding, asterisks for values too wide); the C++ listing must
! match its output byte for byte.
!
! Run (from the repository root):
!   gfortran -J /tmp -o /tmp/molecule_print_reference tools/molecule_print_reference.f90
!   /tmp/molecule_print_reference > murvlib/tests/data/molecules/print_molecule.golden
! Nothing is random: the output is the same on every run.
module listing
  implicit none
contains
  subroutine print_mol(name, ctype, inc, atype, tls, cen, cenc, ori, oric, t, tc, l, lc, s, sc, e, &
                       n, lab, sym, x, conn, b, occ, xc, bc, oc)
    character(len=*), intent(in) :: name, ctype, atype, tls
    logical, intent(in) :: inc
    real, intent(in) :: cen(3), cenc(3), ori(3), oric(3), t(6), tc(6), l(6), lc(6), s(3,3), sc(3,3), e(3,3)
    integer, intent(in) :: n, conn(3,n)
    character(len=6), intent(in) :: lab(n)
    character(len=4), intent(in) :: sym(n)
    real, intent(in) :: x(3,n), b(n), occ(n), xc(3,n), bc(n), oc(n)
    character(len=120) :: head
    real :: sums(3)
    integer :: i
    write(*,'(/,/,a,a)') ' =>  MOLECULE of name :  ', trim(name)
    select case (ctype)
    case ('C', 'c')
      write(*,'(a)') '            Type of Molecular description: CARTESIAN COORDINATES'
      head = 'Atom    Type        XC          YC          ZC    N1  N2  N3 '
    case ('F', 'f')
      write(*,'(a)') '            Type of Molecular description: FRACTIONAL COORDINATES'
      head = 'Atom    Type        X           Y           Z     N1  N2  N3 '
    case ('S', 's')
      write(*,'(a)') '            Type of Molecular description: SPHERICAL COORDINATES'
      head = 'Atom    Type    distance      Theta       Phi     N1  N2  N3 '
    case ('Z', 'z')
      write(*,'(a)') '            Type of Molecular description: Z-MATRIX'
      head = 'Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 '
    case default
      write(*,'(a)') '            Type of Molecular description: UNKNOWN '
      head = 'Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 '
    end select
    write(*,'(a,i3)') '                          Number of atoms: ', n
    if (inc) then
      write(*,'(a,3f11.5)') '         Fractional coordinates of centre: ', cen
      write(*,'(a,3f11.5)') '                         Refinement codes: ', cenc
      if (atype == 'E') then
        write(*,'(a,3f11.5,a,3f9.5,a)') '   Orientation EULER angles (alp,bet,gam): ', ori, ' (radians:', &
            dble(ori) * 0.017453292519943295d0, ')'
      else
        write(*,'(a,3f11.5,a,3f9.5,a)') '   Orientation POLAR angles (PHI,THE,CHI): ', ori, ' (radians:', &
            dble(ori) * 0.017453292519943295d0, ')'
      end if
      write(*,'(a,3f11.5)') '                         Refinement codes: ', oric
      if (tls(1:1) == 'T') then
        write(*,'(a,6f11.5)') '       T-tensor (T11,T22,T33,T12,T13,T23): ', t
        write(*,'(a,6f11.5)') '                         Refinement codes: ', tc
      end if
      if (tls(2:2) == 'L') then
        write(*,'(a,6f11.5)') '       L-tensor (L11,L22,L33,L12,L13,L23): ', l
        write(*,'(a,6f11.5)') '                         Refinement codes: ', lc
      end if
      if (tls(3:3) == 'S') then
        write(*,'(a,3f11.5,5x,3f11.5)') '       S-tensor             (S11,S12,S13): ', s(1,:), sc(1,:)
        write(*,'(a,3f11.5,5x,3f11.5)') '     + Refinement codes     (S21,S22,S23): ', s(2,:), sc(2,:)
        write(*,'(a,3f11.5,5x,3f11.5)') '                            (S31,S32,S33): ', s(3,:), sc(3,:)
      end if
      head = trim(head) // '      Biso        Occ '
    end if
    write(*,'(t29,a)') trim(head) // ' '
    sums = 0.0
    do i = 1, n
      if (inc) then
        if (trim(sym(i)) /= 'ZE') sums = sums + x(:,i)
        write(*,'(t29,a6,2x,a4,3f12.5,3i4,2f12.5)') lab(i), sym(i), x(:,i), conn(:,i), b(i), occ(i)
        if (any(abs(xc(:,i)) > 1e-5) .or. abs(bc(i)) > 1e-5 .or. abs(oc(i)) > 1e-5) &
          write(*,'(t41,3f12.5,12x,2f12.5)') xc(:,i), bc(i), oc(i)
      else
        if (trim(sym(i)) /= 'DU') sums = sums + x(:,i)
        write(*,'(t29,a6,2x,a4,3f12.5,3i4)') lab(i), sym(i), x(:,i), conn(:,i)
      end if
    end do
    sums = sums / real(n)
    if (ctype == 'C' .or. ctype == 'c' .or. ctype == 'F' .or. ctype == 'f') &
      write(*,'(/,/,a,3f10.5)') '  => Geometrical centre of molecule ( ' // trim(name) // ' ):', sums
    write(*,'(/,a)') '  => Euler Matrix of molecule ( ' // trim(name) // ' ):'
    do i = 1, 3
      write(*,'(t29,3f10.5)') e(i,:)
    end do
  end subroutine print_mol

  subroutine print_free(n, lab, chem, x, occ, biso)
    integer, intent(in) :: n
    character(len=10), intent(in) :: lab(:)
    character(len=2), intent(in) :: chem(:)
    real, intent(in) :: x(:,:), occ(:), biso(:)
    integer :: i
    write(*,'(a)') ' '
    write(*,'(a,i4)') ' => Number of Free Atoms: ', n
    write(*,'(a)') ' '
    write(*,'(t5,a)') ' Atom      Chem        x/a        y/b        z/c       Occ     Biso'
    write(*,'(t5,a)') repeat('=', 68)
    do i = 1, n
      write(*,'(t5,a10,t16,a2,t21,5f11.4)') lab(i), chem(i), x(:,i), occ(i), biso(i)
    end do
  end subroutine print_free
end module listing

program molecule_print_reference
  use listing
  implicit none
  real :: z3(3) = 0.0, z6(6) = 0.0, z33(3,3) = 0.0, e(3,3), s(3,3), sc(3,3)
  character(len=6) :: lab(3)
  character(len=4) :: sym(3)
  real :: x(3,3), xc(3,3)
  integer :: conn(3,3)
  character(len=10) :: flab(2)
  character(len=2) :: fchem(2)
  real :: fx(3,2)

  ! A placed Cartesian molecule with Euler angles and all three tensors.
  e = reshape([0.5, -0.25, 0.125, 0.75, 0.0, -1.0, 0.333333, 0.666667, -0.999999], [3,3])
  s = reshape([0.001, 0.004, 0.007, 0.002, 0.005, 0.008, 0.003, 0.006, -0.009], [3,3])
  sc = reshape([1., 4., 7., 2., 5., 8., 3., 6., 9.], [3,3])
  lab = ['C1    ', 'C2    ', 'ZE3   ']
  sym = ['C   ', 'C   ', 'ZE  ']
  x = reshape([0.0, 0.0, 0.0, 1.39, -0.5, 0.25, 1234567.5, -2000.25, 3.0], [3,3])
  conn = reshape([0, 0, 0, 1, 0, 0, 2, 1, 0], [3,3])
  xc = reshape([0., 0., 0., 0., 0., 0., 1., 2., 3.], [3,3])
  call print_mol('benzene ring', 'C', .true., 'E', 'TLS', [0.25, 0.5, -0.125], [11., 0., 0.], &
                 [10., -20.5, 30.], [0., 41., 0.], [0.01, 0.02, 0.03, -0.004, 0.005, 0.006], &
                 [51., 52., 53., 54., 55., 56.], [1.5, 2.5, 3.5, 0.1, 0.2, 0.3], z6, s, sc, e, &
                 3, lab, sym, x, conn, [0.5, 1.2, 3.0], [1.0, 0.5, 1.0], xc, [0.0, 0.00002, 4.0], [0.0, 0.0, 5.0])

  ! A free Cartesian molecule with a dummy atom, which counts in the divisor only.
  lab = ['Oxygen', 'C2    ', 'X3    ']
  sym = ['C   ', 'C   ', 'DU  ']
  x = reshape([0., 0., 0., 3., 0., 0., 0., 3., 0.], [3,3])
  conn = reshape([0, 0, 0, 1, 0, 0, 1, 2, 0], [3,3])
  e = reshape([1., 0., 0., 0., 1., 0., 0., 0., 1.], [3,3])
  call print_mol('water', 'C', .false., ' ', '   ', z3, z3, z3, z3, z6, z6, z6, z6, z33, z33, e, &
                 3, lab, sym, x, conn, [0.5, 0.5, 0.5], [1., 1., 1.], z33, z3, z3)

  ! A placed Z-matrix with a lower-case angle letter and lower-case tensor letters.
  lab = ['N1    ', 'N2    ', 'N3    ']
  sym = ['N   ', 'N   ', 'N   ']
  x = reshape([0., 0., 0., 1.1, 0., 0., 1.2, 109.47, -60.5], [3,3])
  call print_mol('azide', 'Z', .true., 'e', 'tls', [0.1, 0.2, 0.3], z3, [90., 45., -30.], z3, &
                 z6, z6, z6, z6, z33, z33, e, 3, lab, sym, x, conn, [0.5, 0.5, 0.5], [1., 1., 1.], z33, z3, z3)

  ! Free molecules of the other letters.
  call print_mol('sph', 's', .false., ' ', '   ', z3, z3, z3, z3, z6, z6, z6, z6, z33, z33, e, &
                 1, lab(1:1), sym(1:1), reshape([1.5, 90., -45.], [3,1]), conn(:,1:1), [0.5], [1.], z33, z3, z3)
  call print_mol('odd', 'X', .false., ' ', '   ', z3, z3, z3, z3, z6, z6, z6, z6, z33, z33, e, &
                 1, lab(1:1), sym(1:1), reshape([1., 2., 3.], [3,1]), conn(:,1:1), [0.5], [1.], z33, z3, z3)

  ! Free atoms, the second with a value too wide for its field; then an empty list.
  flab = ['Fe1       ', 'Oxygen_lon']
  fchem = ['Fe', 'O ']
  fx = reshape([0.1, 0.2, 0.3, -0.25, 0.5, 1.75], [3,2])
  call print_free(2, flab, fchem, fx, [1.0, 0.5], [0.5, 12345678.0])
  call print_free(0, flab, fchem, fx, [1.0, 0.5], [0.5, 1.0])
end program molecule_print_reference
