! The layouts of the representation-analysis front end's job-file lines, as gfortran writes
! them: gfortran gvandrosk_smb_layouts.f90 && ./a.out gives the lines the gvandrosk tests expect.
program v
  write(*,'(a,3f8.4,1x,a2)') 'KVEC ', 0.5, 0.0, -0.25, 'Y '
  write(*,'(a,a4,1x,a4,3f9.5)') 'ATOM ', 'Fe_1', 'Fe_1', 0.125, 0.5, -0.33333
  write(*,'(a,a4,i6)') 'SUBL ', 'Fe  ', 2
  write(*,'(a,3f9.5)') 'At   ', 0.0, 0.25, 1.0
end program
