! The layouts of the data-reduction front end's job-file lines, as gfortran writes them:
! gfortran gpilvore_red_layouts.f90 && ./a.out gives the lines the gpilvore tests expect.
program g
  real :: c(6) = [5.4312, 7.1, 12.25, 90.0, 104.33, 120.5]
  real :: t(9) = [0.,1.,0., -1.,0.,0., 0.,0.,1.]
  real :: k(3) = [0.5, 0., -0.25]
  write(*,'(3F12.6,3F12.4)') c
  write(*,'(F12.5)') 0.84
  write(*,'(A,I4)') 'HKL_T ', 4
  write(*,'(9F12.4)') t
  write(*,'(A,E12.4)') 'SCALE ', 1.5
  write(*,'(A,E12.4)') 'SCALE ', 0.000123456
  write(*,'(A,E12.4)') 'SCALE ', -2345.678
  write(*,'(A,F12.4)') 'EPSIL ', 0.05
  write(*,'(A,3F12.4)') 'KVEC ', k
  write(*,'(A,I4)') 'TWIN_typ ', 2
end program
