! Reference layouts of the reflection printouts and the propagation-vector group printout,
! written directly with the edit descriptors of the layouts (gfortran). The values are the
! test cases' values: P 1 21/c 1 for the asymmetric unit, a three-reflection list, and the
! groups of a general k in P -1 and P 1 2 1 and of k = 0 in P 1 2/m 1.
! Run: gfortran reflections_golden.f90 -o golden && ./golden  (writes the .txt files here)
program reflections_golden
  implicit none
  call asu_golden()
  call reflist_golden()
  call kgroup_golden()
contains
  subroutine asu_golden()
    character(len=120) :: buf
    open(10, file='reflections_asu_p21c.txt', status='replace')
    buf = ' ['//'2/m  '//']'//'  '//'hkl: k >=0, l >=0   hk0: h >=0'
    write(10,'(a)') ' => Reciprocal Asymmetric Unit '
    write(10,'(3x,a)') buf
    close(10)
  end subroutine

  subroutine list_tail(u, n, hmax, hmin)
    integer, intent(in) :: u, n, hmax(3), hmin(3)
    write(u,'(a)') ' '
    write(u,'(a)') ' '
    write(u,'(a,i6)') ' => Number of Reflections: ', n
    write(u,'(a,i4,3x,a,i4,3x,a,i4)') ' => H_max: ', hmax(1), ' K_max: ', hmax(2), ' L_max: ', hmax(3)
    write(u,'(a,i4,3x,a,i4,3x,a,i4)') ' => H_min: ', hmin(1), ' K_min: ', hmin(2), ' L_min: ', hmin(3)
    write(u,'(a)') ' '
  end subroutine

  subroutine reflist_golden()
    integer :: h(3,3), m(3), i
    real :: s(3), fo(3), sf(3), fc(3)
    h = reshape([1,0,0, -2,3,-11111, 12,-4,5], [3,3])
    m = [6, 24, 2]
    s = [0.125, 0.3789012, 0.75]
    fo = [12.5, 0.0, 1234.56789]
    sf = [0.5, 0.0, 2.25]
    fc = [10.25, 3.333333, 1000.0]
    open(10, file='reflections_list_empty.txt', status='replace')
    write(10,'(a)') '    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)'
    write(10,'(a)') '    ================================================='
    write(10,'(a)') ''
    write(10,'(a)') '   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta'
    write(10,'(a)') ''
    call list_tail(10, 0, [-2147483647-1, -2147483647-1, -2147483647-1], [2147483647, 2147483647, 2147483647])
    close(10)
    open(10, file='reflections_list_nuclear.txt', status='replace')
    write(10,'(a)') ''
    write(10,'(a)') ''
    write(10,'(a)') '    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)'
    write(10,'(a)') '    ==================================================='
    write(10,'(a)') ''
    write(10,'(a)') '   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta'
    write(10,'(a)') ''
    do i = 1, 3
      write(10,'(3i4,i5,5f12.5)') h(:,i), m(i), s(i), fo(i), sf(i), fc(i), fo(i) - fc(i)
    end do
    call list_tail(10, 3, [12, 3, 5], [-2, -4, -11111])
    close(10)
  end subroutine

  ! The header of the group printout.
  subroutine k_header(u, k, minus_k, arms)
    integer, intent(in) :: u, arms
    real, intent(in) :: k(3)
    logical, intent(in) :: minus_k
    write(u,'(a)') ''
    write(u,'(a)') '      PROPAGATION VECTOR GROUP INFORMATION'
    write(u,'(a)') '      ===================================='
    write(u,'(a)') ''
    write(u,'(a,3f8.4,a)') ' => The input propagation vector is: K=(', k, ' )'
    if (minus_k) then
      write(u,'(a)') ' => K .. IS .. equivalent to -K '
    else
      write(u,'(a)') ' => K .. IS NOT .. equivalent to -K '
    end if
    write(u,'(a)') ' => The operators following the k-vectors constitute the co-set decomposition G[Gk]'
    write(u,'(a)') '    The list of equivalent k-vectors are also given on the right of operators.     '
    write(u,'(a,i3,a)') ' => The star of K is formed by the following ', arms, ' vectors:'
    write(u,'(a)') ''
  end subroutine

  subroutine k_arm(u, prefix, label, arm, rep, sym)
    integer, intent(in) :: u, rep
    character(len=*), intent(in) :: prefix, label, sym
    real, intent(in) :: arm(3)
    character(len=4) :: lab
    lab = label
    write(u,'(a)') ''
    write(u,'(a,3f8.4,a,i3,2a)') prefix//lab//' = (', arm, ' )    Op: (', rep, ') ', trim(sym)
  end subroutine

  subroutine k_op(u, o, sym, w, image)
    integer, intent(in) :: u, o, w
    character(len=*), intent(in) :: sym
    real, intent(in) :: image(3)
    character(len=w) :: col
    col = sym
    write(u,'(a,i3,3a,3f8.4,a)') '                                                 Op: (', o, ') ', col, '  -> ( ', image, ' )'
  end subroutine

  subroutine k_gk_head(u)
    integer, intent(in) :: u
    write(u,'(a)') ''
    write(u,'(a)') ' => G_k has the following symmetry operators: '
    write(u,'(a)') ''
  end subroutine

  subroutine k_note(u)
    integer, intent(in) :: u
    write(u,'(a)') ''
    write(u,'(a)') ' => The original space group is non-centrosymmetric and K is not equivalent to -K'
    write(u,'(a)') '    If the vector k=-K does not appear within the arm of the K-vector, the propagation'
    write(u,'(a)') '    vector k=-K should be included in applications where final vector components have '
    write(u,'(a)') '    to be real values.   '
    write(u,'(a)') ''
  end subroutine

  subroutine kgroup_golden()
    real :: k(3), z(3)
    character(len=11) :: blank11
    blank11 = ' '
    k = [0.1, 0.2, 0.3]
    z = [0.0, 0.0, 0.0]
    ! P -1, general k: G_k = {1}, arms k and -k.
    open(10, file='reflections_kgroup_p-1.txt', status='replace')
    call k_header(10, k, .false., 2)
    call k_arm(10, blank11, 'k_1', k, 1, 'x,y,z')
    call k_arm(10, '  Eqv. -K: ', 'k_2', -k, 2, '-x,-y,-z')
    call k_gk_head(10)
    write(10,'(a,i3,a,i3,2a)') '    ', 1, ' SYMM(', 1, ') = ', 'x,y,z'
    close(10)
    ! P 1 2 1, general k: two arms, the closing note.
    open(10, file='reflections_kgroup_p2.txt', status='replace')
    call k_header(10, k, .false., 2)
    call k_arm(10, blank11, 'k_1', k, 1, 'x,y,z')
    call k_arm(10, blank11, 'k_2', [-0.1, 0.2, -0.3], 2, '-x,y,-z')
    call k_gk_head(10)
    write(10,'(a,i3,a,i3,2a)') '    ', 1, ' SYMM(', 1, ') = ', 'x,y,z'
    call k_note(10)
    close(10)
    ! P 1 2/m 1, k = 0: every operator in G_k, one arm.
    open(10, file='reflections_kgroup_p2m_k0.txt', status='replace')
    call k_header(10, z, .true., 1)
    call k_arm(10, '  Eqv. -K: ', 'k_1', z, 1, 'x,y,z')
    call k_op(10, 2, '-x,y,-z', 8, z)
    call k_op(10, 3, '-x,-y,-z', 8, z)
    call k_op(10, 4, 'x,-y,z', 8, z)
    call k_gk_head(10)
    write(10,'(a,i3,a,i3,2a)') '    ', 1, ' SYMM(', 1, ') = ', 'x,y,z'
    write(10,'(a,i3,a,i3,2a)') '    ', 2, ' SYMM(', 2, ') = ', '-x,y,-z'
    write(10,'(a,i3,a,i3,2a)') '    ', 3, ' SYMM(', 3, ') = ', '-x,-y,-z'
    write(10,'(a,i3,a,i3,2a)') '    ', 4, ' SYMM(', 4, ') = ', 'x,-y,z'
    close(10)
  end subroutine
end program
