! Reference layouts of the space-group and Wyckoff printouts, written directly with the
! edit descriptors of the listing (gfortran); the records are the test fixtures' records.
! Build and run it from this folder, where it rewrites the print_*.txt files:
!   gfortran -J /tmp -o /tmp/print_golden print_golden.f90 && /tmp/print_golden
! (tools/check-fixtures runs it the same way in a scratch copy and compares the files).
module golden
  implicit none
  type wpos
    integer :: mult = 0, nsize = 0
    character(len=40) :: orb(48) = ' '
  end type
contains
  subroutine header(u, num, hm, hall, sc, st, cs, laue, pg, lat, lsym, nred, mult, ctext, ngen, amin, amax)
    integer, intent(in) :: u, num, nred, mult, ngen
    character(len=*), intent(in) :: hm, hall, sc, st, cs, laue, pg, lat, lsym, ctext
    real, intent(in) :: amin(3), amax(3)
    write(u,'(a)') ''
    write(u,'(a)') ''
    write(u,'(a)') '        Information on Space Group: '
    write(u,'(a)') '        --------------------------- '
    write(u,'(a)') ''
    write(u,'(a,i3)') ' =>  Number of Space group: ', num
    write(u,'(a,a)') ' => Hermann-Mauguin Symbol: ', trim(hm)
    write(u,'(a,a)') ' =>            Hall Symbol: ', trim(hall)
    write(u,'(a,a)') ' =>   Table Setting Choice: ', trim(sc)
    write(u,'(a,a)') ' =>           Setting Type: ', trim(st)
    write(u,'(a,a)') ' =>         Crystal System: ', trim(cs)
    write(u,'(a,a)') ' =>             Laue Class: ', trim(laue)
    write(u,'(a,a)') ' =>            Point Group: ', trim(pg)
    write(u,'(a,a)') ' =>        Bravais Lattice: ', trim(lat)
    write(u,'(a,a)') ' =>         Lattice Symbol: ', trim(lsym)
    write(u,'(a,i3)') ' => Reduced Number of S.O.: ', nred
    write(u,'(a,i3)') ' =>   General multiplicity: ', mult
    write(u,'(a,a)') ' =>         Centrosymmetry: ', trim(ctext)
    write(u,'(a,i3)') ' => Generators (exc. -1&L): ', ngen
    write(u,'(a,f6.3,a,f6.3)') ' =>        Asymmetric unit: ', amin(1), ' <= x <= ', amax(1)
    write(u,'(a,f6.3,a,f6.3)') '                            ', amin(2), ' <= y <= ', amax(2)
    write(u,'(a,f6.3,a,f6.3)') '                            ', amin(3), ' <= z <= ', amax(3)
  end subroutine
  subroutine centring(u, zlat, nlat, vtext)
    integer, intent(in) :: u, nlat
    logical, intent(in) :: zlat
    character(len=*), intent(in) :: vtext(:)
    character(len=100) :: page(24)
    integer :: k, L
    page = ' '
    if (zlat) then
      write(u,'(a,i3)') ' => Non-conventional Centring vectors:', nlat
    else
      write(u,'(a,i3)') ' => Centring vectors:', nlat - 1
    end if
    L = 1
    do k = 1, nlat - 1
      if (mod(k,2) /= 0) then
        write(page(L)(1:50),'(a,i2,a,a)') ' => Latt(', k, '): ', trim(vtext(k))
      else
        write(page(L)(51:100),'(a,i2,a,a)') ' => Latt(', k, '): ', trim(vtext(k))
        L = L + 1
      end if
    end do
    do k = 1, L
      write(u,'(a)') page(k)
    end do
  end subroutine
  subroutine compact(u, n, ops)
    integer, intent(in) :: u, n
    character(len=*), intent(in) :: ops(:)
    character(len=100) :: page(24)
    integer :: k, L
    write(u,'(a)') ' => List of S.O. without inversion and lattice centring translations'
    page = ' '
    L = 1
    do k = 1, n
      if (mod(k,2) /= 0) then
        write(page(L)(1:50),'(a,i2,a,a)') ' => SYMM(', k, '): ', trim(ops(k))
      else
        write(page(L)(51:100),'(a,i2,a,a)') ' => SYMM(', k, '): ', trim(ops(k))
        L = L + 1
      end if
    end do
    do k = 1, min(L,24)
      write(u,'(a)') trim(page(k))
    end do
  end subroutine
  subroutine fulllist(u, n, ops, syms)
    integer, intent(in) :: u, n
    character(len=*), intent(in) :: ops(:), syms(:)
    integer :: k
    write(u,'(a)') ''
    write(u,'(a)') ' => List of all Symmetry Operators and Symmetry Symbols'
    write(u,'(a)') ''
    do k = 1, n
      write(u,'(a,i3,a,a,t50,a,a)') ' => SYMM(', k, '): ', trim(ops(k)), 'Symbol: ', trim(syms(k))
    end do
  end subroutine
  subroutine wyckoff(u, n, pos, symb, order)
    integer, intent(in) :: u, n, order(:)
    type(wpos), intent(in) :: pos(:)
    character(len=*), intent(in) :: symb
    character(len=15) :: work
    integer :: i, j, p
    if (n == 0) return
    write(u,'(/,a,a)') ' => Special Wyckoff Positions for ', trim(symb)
    write(u,'(a)') ' '
    write(u,'(a)') '    Multp     Site        Representative Coordinates (centring translations excluded)'
    do i = n, 1, -1
      p = order(i)
      work = ' '
      write(work(1:3),'(i3)') pos(p)%mult
      work(4:15) = achar(iachar('a') + i - 1)
      do j = 0, (pos(p)%nsize + 2)/3 - 1
        write(u,'(4x,a,t15,a,t30,a,t50,a,t70,a)') work(1:3), work(4:15), pos(p)%orb(3*j+1), &
             pos(p)%orb(3*j+2), pos(p)%orb(3*j+3)
        work = ' '
      end do
      write(u,'(a)') ' '
    end do
  end subroutine
end module

program print_golden
  use golden
  implicit none
  character(len=40) :: ops(16), syms(16), vt(11)
  type(wpos) :: pos(3), p21c(4)
  integer :: u

  ! ---- P 21/c ----
  ops(1:4) = [character(len=40) :: 'x,y,z', '-x,y+1/2,-z+1/2', '-x,-y,-z', 'x,-y+1/2,z+1/2']
  syms(1:4) = [character(len=40) :: '1', '2 (0,1/2,0) 0,y,1/4', '-1 0,0,0', 'c x,1/4,z']
  pos(1)%mult = 2; pos(1)%nsize = 2; pos(1)%orb(1) = '0,0,0'; pos(1)%orb(2) = '0,1/2,1/2'
  pos(2)%mult = 2; pos(2)%nsize = 2; pos(2)%orb(1) = '1/2,0,0'; pos(2)%orb(2) = '1/2,1/2,1/2'
  open(newunit=u, file='print_p21c_compact.txt', status='replace')
  call header(u, 14, 'P 1 21/c 1', '-P 2ybc', 'b1', '', 'Monoclinic', '2/m', '2/m', 'P', 'mP', 2, 4, &
       'Centric (-1 at origin)', 1, [0.0,0.0,0.0], [1.0,0.25,1.0])
  call compact(u, 2, ops)
  close(u)
  open(newunit=u, file='print_p21c_full.txt', status='replace')
  call header(u, 14, 'P 1 21/c 1', '-P 2ybc', 'b1', '', 'Monoclinic', '2/m', '2/m', 'P', 'mP', 2, 4, &
       'Centric (-1 at origin)', 1, [0.0,0.0,0.0], [1.0,0.25,1.0])
  call centring(u, .false., 1, vt)
  call fulllist(u, 4, ops, syms)
  call wyckoff(u, 2, pos, 'P 1 21/c 1', [1,2])
  close(u)

  ! ---- I m m m, empty Wyckoff set ----
  ops = [character(len=40) :: 'x,y,z', '-x,-y,z', '-x,y,-z', 'x,-y,-z', '-x,-y,-z', 'x,y,-z', 'x,-y,z', '-x,y,z', &
       'x+1/2,y+1/2,z+1/2', '-x+1/2,-y+1/2,z+1/2', '-x+1/2,y+1/2,-z+1/2', 'x+1/2,-y+1/2,-z+1/2', &
       '-x+1/2,-y+1/2,-z+1/2', 'x+1/2,y+1/2,-z+1/2', 'x+1/2,-y+1/2,z+1/2', '-x+1/2,y+1/2,z+1/2']
  syms = [character(len=40) :: '1', '2 0,0,z', '2 0,y,0', '2 x,0,0', '-1 0,0,0', 'm x,y,0', 'm x,0,z', 'm 0,y,z', &
       't (1/2,1/2,1/2)', '2 (0,0,1/2) 1/4,1/4,z', '2 (0,1/2,0) 1/4,y,1/4', '2 (1/2,0,0) x,1/4,1/4', &
       '-1 1/4,1/4,1/4', 'n (1/2,1/2,0) x,y,1/4', 'n (1/2,0,1/2) x,1/4,z', 'n (0,1/2,1/2) 1/4,y,z']
  vt(1) = '( 1/2, 1/2, 1/2)'
  open(newunit=u, file='print_immm_full.txt', status='replace')
  call header(u, 71, 'I m m m', '-I 2 2', '', 'a''=a, b''=b, c''=c -> Origin: (0,0,0)', 'Orthorhombic', 'mmm', &
       'mmm', 'I', 'oI', 4, 16, 'Centric (-1 at origin)', 2, [0.0,0.0,0.0], [0.5,0.5,0.5])
  call centring(u, .false., 2, vt)
  call fulllist(u, 16, ops, syms)
  close(u)

  ! ---- lattice Z, centre away from the origin; one operator text longer than 35 characters ----
  ops(1:6) = [character(len=40) :: 'x,y,z', '-x+1/4,-y+1/4,-z+1/4', 'x  +  1/3  ,  y  +  2/3  ,  z  +  2/3', &
       '-x+7/12,-y+11/12,-z+11/12', 'x+2/3,y+1/3,z+1/3', '-x+11/12,-y+7/12,-z+7/12']
  syms(1:6) = [character(len=40) :: '1', '-1 1/8,1/8,1/8', 't (1/3,2/3,2/3)', '-1 7/24,11/24,11/24', &
       't (2/3,1/3,1/3)', '-1 11/24,7/24,7/24']
  vt(1) = '( 1/3, 2/3, 2/3)'; vt(2) = '( 2/3, 1/3, 1/3)'
  open(newunit=u, file='print_zlattice_compact.txt', status='replace')
  call header(u, 0, 'Z -1', '', '', 'a''=a, b''=b, c''=3c', 'Triclinic', '-1', '-1', 'Z', 'aZ', 1, 6, &
       'Centric (-1 not at origin)', 1, [0.0,0.0,0.0], [1.0,1.0,0.333333343])
  write(u,'(a,a)') ' =>              Centre at: ', '( 1/8, 1/8, 1/8)'
  call centring(u, .true., 3, vt)
  call compact(u, 1, ops)
  close(u)
  open(newunit=u, file='print_zlattice_full.txt', status='replace')
  call header(u, 0, 'Z -1', '', '', 'a''=a, b''=b, c''=3c', 'Triclinic', '-1', '-1', 'Z', 'aZ', 1, 6, &
       'Centric (-1 not at origin)', 1, [0.0,0.0,0.0], [1.0,1.0,0.333333343])
  write(u,'(a,a)') ' =>              Centre at: ', '( 1/8, 1/8, 1/8)'
  call centring(u, .true., 3, vt)
  call fulllist(u, 6, ops, syms)
  close(u)

  ! ---- three positions, with and without sorting ----
  pos(1) = wpos(); pos(2) = wpos(); pos(3) = wpos()
  pos(1)%mult = 4; pos(1)%nsize = 2; pos(1)%orb(1) = '0,0,0'; pos(1)%orb(2) = '1/2,1/2,1/2'
  pos(2)%mult = 8; pos(2)%nsize = 4
  pos(2)%orb(1:4) = [character(len=40) :: 'x,0,0', '-x,0,0', '0,x,0', '0,-x,0']
  pos(3)%mult = 12; pos(3)%nsize = 3
  pos(3)%orb(1:3) = [character(len=40) :: 'x+1/12,-x+1/12,-x+11/12', '-x+5/12,x+7/12,-x+11/12', &
       '-x+7/12,-x+5/12,x+1/12']
  open(newunit=u, file='print_wyckoff_unsorted.txt', status='replace')
  call wyckoff(u, 3, pos, 'F d -3 m   ', [1,2,3])
  close(u)
  open(newunit=u, file='print_wyckoff_sorted.txt', status='replace')
  call wyckoff(u, 3, pos, 'F d -3 m   ', [1,3,2])
  close(u)

  ! ---- the four special positions of P 21/c as the International Tables list them ----
  p21c(1)%mult = 2; p21c(1)%nsize = 2; p21c(1)%orb(1) = '0,0,0'; p21c(1)%orb(2) = '0,1/2,1/2'
  p21c(2)%mult = 2; p21c(2)%nsize = 2; p21c(2)%orb(1) = '1/2,0,0'; p21c(2)%orb(2) = '1/2,1/2,1/2'
  p21c(3)%mult = 2; p21c(3)%nsize = 2; p21c(3)%orb(1) = '0,0,1/2'; p21c(3)%orb(2) = '0,1/2,0'
  p21c(4)%mult = 2; p21c(4)%nsize = 2; p21c(4)%orb(1) = '1/2,0,1/2'; p21c(4)%orb(2) = '1/2,1/2,0'
  open(newunit=u, file='print_wyckoff_p21c_itables.txt', status='replace')
  call wyckoff(u, 4, p21c, 'P 1 21/c 1', [1,2,3,4])
  close(u)
end program
