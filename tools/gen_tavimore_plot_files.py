"""Writes the golden plot files of classic_plot/tests/data/plot_files/: the fixture plots of
tavimore_plot_files_test (a plain plot, a refinement profile with reflection labels in both
plotting orders, a microstructure plot, the profile template, and a plot with no drawn
pattern) as plot graph files, and the plain plot as a plot file (.tvm), written line by line
by gfortran from the files' line tables, with their edit lists, so that the program's
writers are checked against an independent transcription and formatter. The fixture values below are those the test sets in the plot state; the clock is
the tests' fixed 5 March 2026, 09:04:07.
Run with /usr/bin/python3 from the repository root (gfortran installed)."""
import os
import subprocess

from gfortran_helpers import built_program

SOURCE = r"""
module fixture
  implicit none
  integer :: u
  logical :: tpl, labels
contains
  function rgb(c) result(t)
    integer, intent(in) :: c
    character(len=16) :: t
    integer :: r, g, b
    b = c / 65536
    g = (c - 65536 * b) / 256
    r = c - 65536 * b - 256 * g
    write(t, '(a,i3,a,i3,a,i3,a)') 'RGB(', r, ',', g, ',', b, ')'
  end function rgb

  subroutine header(xspace, code, scale, nreg, alow, ahigh, npat)
    integer, intent(in) :: xspace, code, nreg, npat
    character(len=*), intent(in) :: scale
    real, intent(in) :: alow(:), ahigh(:)
    integer :: r
    if (tpl) then
      write(u, '(a)') '# PRF template file created by Tavimore:'
    else
      write(u, '(a)') '# .PGF (Tavimore Graphics file) created by Tavimore:'
    end if
    write(u, '(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)') '# ', 5, '-', 3, '-', 2026, '  at ', 9, ':', 4, ':', 7
    write(u, '(a)') '#'
    write(u, '(a,2i3)') '# X SPACE:         ', xspace, code
    write(u, '(2a)') '# Y SCALE:         ', trim(scale)
    write(u, '(2a)') '# MAIN LEGEND TEXT: ', 'Fixture plot'
    write(u, '(2a)') '# X LEGEND TEXT   : ', '2q (' // char(176) // ')'
    write(u, '(2a)') '# Y LEGEND TEXT   : ', 'Intensity (arb. units)'
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') '#      X LEGEND POSITION AND ROTATION:     ', 0.6, 0.92, 0.0
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') '#      Y LEGEND POSITION AND ROTATION:     ', 0.05, 0.5, 90.0
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') '#   MAIN LEGEND POSITION AND ROTATION:     ', -1.0, 0.05, 0.0
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') '#      FILENAME POSITION AND ROTATION:     ', 0.7, 0.25, 0.0
    write(u, '(a,4(2x,f15.5),2(2x,i2))') '# XMIN XMAX:           ', 10.0, 20.0, 10.5, 19.5, 1, 0
    write(u, '(a,4(2x,f15.5),2(2x,i2))') '# YMIN YMAX:           ', -5.0, 125.25, 0.0, 120.0, 0, 1
    if (nreg /= 0) then
      write(u, '(a,i3)') '# NUMBER OF EXCLUDED REGIONS: ', nreg
      do r = 1, nreg
        write(u, '(a,i2,a,2f15.5)') '#        EXCLUDED REGION ', r, ': ', alow(r), ahigh(r)
      end do
    end if
    write(u, '(a,4i3)') '# X AND Y GRADUATIONS: ', 5, 0, 4, 2
    write(u, '(a,4i3)') '# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name): ', 1, 1, 0, 1
    write(u, '(a,2i3)') '# GRID (X and Y):          ', 0, 1
    write(u, '(a,f5.2,9(2x,i3))') '# FRAME FEATURES:          ', 0.7, 3, 3, 2, 1, 1, 4, 5, 3, 2
    write(u, '(a)') '# DRAW ERROR BARRS       :  N'
    write(u, '(2a)') '# MAIN TITLE COLOR       :  ', rgb(255)
    write(u, '(2a)') '# X LEGEND COLOR         :  ', rgb(0)
    write(u, '(2a)') '# Y LEGEND COLOR         :  ', rgb(65280)
    write(u, '(2a)') '# X GRADUATIONS COLOR    :  ', rgb(16711680)
    write(u, '(2a)') '# Y GRADUATIONS COLOR    :  ', rgb(1193046)
    write(u, '(2a)') '# BACKGROUND SCREEN COLOR:  ', rgb(16777215)
    write(u, '(2a)') '# BACKGROUND TEXT COLOR  :  ', rgb(255)
    write(u, '(2a)') '# BACKGROUND PLOT COLOR  :  ', rgb(15132390)
    write(u, '(2a)') '# PLOT FRAME COLOR       :  ', rgb(0)
    write(u, '(a)') '# TEXT FONTS:     Typeface               point     italic  underline  strikeout       bold'
    call font('#    MAIN TITLE:  ', 'Times New Roman', 16, 'FFFT')
    call font('#      X LEGEND:  ', 'Symbol', 14, 'TFFT')
    call font('#      Y LEGEND:  ', 'Arial', 14, 'TFFF')
    call font('# X GRADUATIONS:  ', 'Courier New', 12, 'FFFF')
    call font('# Y GRADUATIONS:  ', 'Courier New', 12, 'FTFF')
    call font('#     FILE NAME:  ', 'Courier', 10, 'FFTF')
    if (labels) call font('# (hkl) INDICES:  ', 'Times New Roman', 10, 'FFFF')
    call font('#  DIALOG BOXES:  ', 'Times New Roman', 12, 'FFFF')
    write(u, '(a,i6)') '# NUMBER OF PATTERNS:       ', npat
  end subroutine header

  ! A font line; the typeface is the window library's 32-character text, of which A20 keeps
  ! the first 20 characters.
  subroutine font(label, face, points, flags)
    character(len=*), intent(in) :: label, face, flags
    integer, intent(in) :: points
    character(len=32) :: typeface
    typeface = face
    write(u, '(a,a20,5x,i3,4(10x,a1))') label, typeface, points, flags(1:1), flags(2:2), flags(3:3), flags(4:4)
  end subroutine font

  subroutine block(i, fname, title, np, mtype, msize, colour, mstyle, pen)
    integer, intent(in) :: i, np, mtype, colour, mstyle, pen
    character(len=*), intent(in) :: fname, title
    real, intent(in) :: msize
    write(u, '(a)') '#' // repeat('-', 128)
    write(u, '(a,i6)') '# >>>>>>>> PATTERN #: ', i
    if (.not. tpl .and. len_trim(fname) > 0) write(u, '(2a)') '#        FILE NAME  : ', trim(fname)
    if (len_trim(title) > 0) write(u, '(2a)') '#            TITLE  : ', trim(title)
    if (.not. tpl) write(u, '(a,i10)') '#  NUMBER OF POINTS : ', np
    write(u, '(a,i6)') '#            MARKER : ', mtype
    write(u, '(a,f6.1)') '#              SIZE : ', msize
    write(u, '(2a)') '#          RGBCOLOR : ', rgb(colour)
    write(u, '(a,i6)') '#             STYLE : ', mstyle
    write(u, '(a,i6)') '#         PEN WIDTH : ', pen
  end subroutine block

  subroutine end_file()
    write(u, '(a)') '# END OF FILE'
    close(u)
  end subroutine end_file

  ! The indices, phase and propagation vector of a reflection.
  function comment(hkl, phase, vk) result(t)
    character(len=*), intent(in) :: hkl, vk
    integer, intent(in) :: phase
    character(len=80) :: t
    write(t, '(a,1x,i2,4x,a)') trim(hkl), phase, trim(vk)
  end function comment

  ! The label of a reflection at x: indices, then position and/or d-spacing by phase flags.
  function label(hkl, phase, vk, x, at_position, at_d) result(t)
    character(len=*), intent(in) :: hkl, vk
    integer, intent(in) :: phase
    real, intent(in) :: x
    logical, intent(in) :: at_position, at_d
    character(len=132) :: t
    character(len=12) :: pos, dtxt
    character(len=60) :: part
    real :: d
    write(pos, '(f12.4)') x
    d = 1.5406 / (2.0 * sin(x * 3.14159265 / 360.0))
    write(dtxt, '(f12.4)') d
    if (at_position .and. at_d) then
      part = pos // ' [d = ' // trim(adjustl(dtxt)) // ' A]'
    else if (at_position) then
      part = pos
    else if (at_d) then
      part = ' [d = ' // trim(adjustl(dtxt)) // ' A]'
    else
      part = ' '
    end if
    t = trim(comment(hkl, phase, vk)) // '  ' // trim(part)
  end function label

  subroutine plain()
    real :: none(1) = 0.0
    open(newunit=u, file='plain.pgf', status='replace')
    tpl = .false.
    labels = .false.
    call header(1, 0, 'LINEAR', 0, none, none, 2)
    call block(1, '/data/run/a1.dat', 'first', 3, 4, 1.5, 16711680, 1, 2)
    write(u, '(a)') '#   DATA: X Y '
    write(u, '(2f15.7)') 10.0, 1.5
    write(u, '(2f15.7)') 10.25, 12.125
    write(u, '(2f15.7)') 10.5, -3.0625
    call block(2, '/data/run/b2.xy', 'second pattern', 2, 2, 2.25, 0, 0, 1)
    write(u, '(a)') '#   DATA: X Y SIGY'
    write(u, '(3f15.7)') 11.0, 100.0, 10.0
    write(u, '(3f15.7)') 11.5, 50.5, 7.1063352
    call end_file()
  end subroutine plain

  subroutine profile(positive, template)
    logical, intent(in) :: positive, template
    real :: alow(2) = (/ 5.0, 150.5 /), ahigh(2) = (/ 10.0, 160.0 /)
    character(len=20) :: titles(4) = (/ 'Yobs          ', 'Ycalc         ', 'Yobs-Ycalc    ', 'Bragg_position' /)
    integer :: colours(4) = (/ 255, 0, 16711680, 65280 /), types(4) = (/ 1, 0, 0, 5 /)
    integer :: styles(4) = (/ 0, 1, 1, 0 /), pens(4) = (/ 1, 2, 1, 1 /)
    real :: sizes(4) = (/ 1.0, 0.0, 0.0, 3.0 /)
    real :: x(3) = (/ 20.0, 20.1, 20.2 /)
    real :: y(3, 3)
    real :: tx(2) = (/ 20.05, 20.15 /), ty(2) = (/ -30.0, -40.0 /), th(2) = (/ 240.0, 245.5 /)
    character(len=40) :: dir
    integer :: i, k, first, last, step
    y(:, 1) = (/ 105.5, 230.25, 98.0 /)
    y(:, 2) = (/ 100.0, 228.0, 99.5 /)
    y(:, 3) = (/ -14.5, -17.75, -21.5 /)
    tpl = template
    labels = .true.
    if (template) then
      open(newunit=u, file='profile.tpl', status='replace')
    else if (positive) then
      open(newunit=u, file='profile_positive.pgf', status='replace')
    else
      open(newunit=u, file='profile_negative.pgf', status='replace')
    end if
    call header(1, 0, 'LINEAR', 2, alow, ahigh, 5)
    if (positive) then
      first = 1; last = 5; step = 1
    else
      first = 5; last = 1; step = -1
    end if
    dir = '/data/prf/'
    do k = first, last, step
      if (k == 5) then
        call block(5, ' ', ' ', 2, 0, 0.0, 0, 0, 0)
        if (tpl) cycle
        write(u, '(a)') '#   DATA: X Y TEXT'
        write(u, '(2f15.7,5x,a)') tx(1), th(1), trim(label('( 1 0 0)', 1, ' ', tx(1), .true., .true.))
        write(u, '(2f15.7,5x,a)') tx(2), th(2), trim(label('( 1 1 1)', 2, '(0.5,0,0)', tx(2), .false., .true.))
        cycle
      end if
      i = k
      if (positive) then
        call block(i, trim(dir) // 'pbso4.prf', titles(i), merge(2, 3, i == 4), types(i), sizes(i), colours(i), &
                   styles(i), pens(i))
      else
        ! Plotted in decreasing order, the curves take the settings' styles and their own
        ! (blank) data-file names.
        call block(i, ' ', titles(i), merge(2, 3, i == 4), 6, 2.0, 40 * i, 0, 1)
      end if
      if (tpl) cycle
      if (i == 4) then
        write(u, '(a)') '#   DATA: X Y COMMENT'
        write(u, '(2f15.7,5x,a)') tx(1), ty(1), trim(comment('( 1 0 0)', 1, ' '))
        write(u, '(2f15.7,5x,a)') tx(2), ty(2), trim(comment('( 1 1 1)', 2, '(0.5,0,0)'))
      else
        write(u, '(a)') '#   DATA: X Y '
        write(u, '(2f15.7)') x(1), y(1, i)
        write(u, '(2f15.7)') x(2), y(2, i)
        write(u, '(2f15.7)') x(3), y(3, i)
      end if
    end do
    call end_file()
  end subroutine profile

  subroutine microstructure()
    real :: none(1) = 0.0
    open(newunit=u, file='microstructure.pgf', status='replace')
    tpl = .false.
    labels = .false.
    call header(0, -1, 'LOG', 0, none, none, 1)
    call block(1, '/mic/fe.whp', 'WHP', 2, 3, 1.5, 255, 0, 1)
    write(u, '(a)') '#   DATA: X Y '
    write(u, '(2f15.7)') 0.1, 0.002
    write(u, '(2f15.7)') 0.2, 0.0035
    call end_file()
  end subroutine microstructure

  subroutine empty()
    real :: none(1) = 0.0
    open(newunit=u, file='empty.pgf', status='replace')
    tpl = .false.
    labels = .false.
    call header(1, 0, 'LINEAR', 0, none, none, 2)
    call end_file()
  end subroutine empty
  subroutine tvm_font(label, face, points, flags)
    character(len=*), intent(in) :: label, face, flags
    integer, intent(in) :: points
    character(len=32) :: typeface
    typeface = face
    write(u, '(a,a20,5x,i3,4(10x,a1))') label, typeface, points, flags(1:1), flags(2:2), flags(3:3), flags(4:4)
  end subroutine tvm_font

  ! The plain plot as a plot file; the list names are the 24-column texts of the layout.
  subroutine plain_tvm()
    character(len=256) :: directory
    character(len=24) :: name
    directory = '/data/plots/'
    open(newunit=u, file='plain.tvm', status='replace')
    write(u, '(a,2i3)') '[X_space]: ', 1, 0
    write(u, '(2a)') '[Main legend]: ', 'Fixture plot'
    write(u, '(2a)') '[X legend]: ', '2 Theta (deg.)'
    write(u, '(2a)') '[Y legend]: ', 'Intensity (arb. units)'
    write(u, '(a,4(2x,f15.5),2(2x,i2))') '[Xmin Xmax]:         ', 10.0, 20.0, 10.5, 19.5, 1, 0
    write(u, '(a,4(2x,f15.5),2(2x,i2))') '[Ymin Ymax]:         ', -5.0, 125.25, 0.0, 120.0, 0, 1
    write(u, '(a,2(2x,f15.5))') '[X_shift Y_shift]:   ', 0.5, -2.25
    write(u, '(a,2(2x,f15.5))') '[X_offset Y_offset]: ', 0.0, 10.0
    write(u, '(a,4i3)') '[X and Y graduations]: ', 5, 0, 4, 2
    write(u, '(a,4i3)') '[Write text](X grad., Y grad. , Yneg. grad. , file_name): ', 1, 1, 0, 1
    write(u, '(a,2i3)') '[Grid (X and Y)]:          ', 0, 1
    write(u, '(a,f5.2,9(2x,i3))') '[Frame features]:          ', 0.7, 3, 3, 2, 1, 1, 4, 5, 3, 2
    write(u, '(a,2(2x,i3))') '[Hidden part / 3Dlines step]:     ', 1, 3
    write(u, '(a,a256)') '[Data directory]:                 ', directory
    write(u, '(a)') repeat('-', 128)
    write(u, '(a)') '    File_name             format   color  marker_type   marker_size    style   pen_width   title'
    name = 'a1.dat'
    write(u, '(2x,a24,1x,i4,2x,a16,2x,i6,8x,f5.2,8x,i3,8x,i3,8x,a)') name, 1, rgb(16711680), 4, 1.5, 1, 2, 'first'
    name = 'b2.xy'
    write(u, '(2x,a24,1x,i4,2x,a16,2x,i6,8x,f5.2,8x,i3,8x,i3,8x,a)') name, 16, rgb(0), 2, 2.25, 0, 1, 'second pattern'
    write(u, '(a)') repeat('-', 128)
    write(u, '(a)') '[COLORS]:'
    write(u, '(2a)') '   main title             :  ', rgb(255)
    write(u, '(2a)') '   X legend               :  ', rgb(0)
    write(u, '(2a)') '   Y legend               :  ', rgb(65280)
    write(u, '(2a)') '   X graduations          :  ', rgb(16711680)
    write(u, '(2a)') '   Y graduations          :  ', rgb(1193046)
    write(u, '(2a)') '   background screen color:  ', rgb(16777215)
    write(u, '(2a)') '   background text color  :  ', rgb(255)
    write(u, '(2a)') '   background plot color  :  ', rgb(15132390)
    write(u, '(2a)') '   plot frame color       :  ', rgb(0)
    write(u, '(a)') '[TEXT FONTS]:    Typeface               point     italic  underline  strikeout       bold'
    call tvm_font(' main title   :  ', 'Times New Roman', 16, 'FFFT')
    call tvm_font(' X legend     :  ', 'Arial', 14, 'TFFT')
    call tvm_font(' Y legend     :  ', 'Arial', 14, 'TFFF')
    call tvm_font(' X graduations:  ', 'Courier New', 12, 'FFFF')
    call tvm_font(' Y graduations:  ', 'Courier New', 12, 'FTFF')
    call tvm_font(' file name    :  ', 'Courier', 10, 'FFTF')
    call tvm_font(' (hkl) indices:  ', 'Times New Roman', 10, 'FFFF')
    call tvm_font(' dialog boxes :  ', 'Times New Roman', 12, 'FFFF')
    write(u, '(a)') '[LEGENDS POSITIONS AND ROTATION]'
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') '   X legend:     ', 0.6, 0.92, 0.0
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') '   Y legend:     ', 0.05, 0.5, 90.0
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') ' main title:     ', -1.0, 0.05, 0.0
    write(u, '(a,1x,f6.3,1x,f6.3,1x,f5.1)') 'files names:     ', 0.7, 0.25, 0.0
    close(u)
  end subroutine plain_tvm
end module fixture

program plot_files
  use fixture
  implicit none
  call plain()
  call profile(.true., .false.)
  call profile(.false., .false.)
  call profile(.true., .true.)
  call microstructure()
  call empty()
  call plain_tvm()
end program plot_files
"""

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out_dir = os.path.join(root, "classic_plot", "tests", "data", "plot_files")
os.makedirs(out_dir, exist_ok=True)
with built_program(SOURCE, "plot_files") as exe:
    subprocess.run([exe], check=True, cwd=out_dir)
