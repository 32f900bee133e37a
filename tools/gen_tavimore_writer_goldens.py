"""Writes classic_plot/tests/data/writers/: the files of the classic plot program's pattern
writers for small fixed inputs, written by gfortran from the records' format lists
(background and selected points, the extra-pattern file, the XY export, the INSTRM=0 export,
single scans with their buffer file, XYN and XYY files). tavimore_writers_test fills the
store with the same inputs, runs the program's writers and compares the files byte for byte.

Each golden file is written the way the program's own text describes it: one WRITE per
record with the format list given for it, texts trimmed where it says trimmed, the
120-character caption of a point file at its declared length of 128, numbers rounded by
gfortran's edit descriptors. The INSTRM=0 counts are those of the straight line the fixture
samples (the spline through a straight line is that line), taken as floor(v + 0.5).

Run with /usr/bin/python3 from the repository root (gfortran installed)."""
import os
import subprocess

from gfortran_helpers import built_program

SOURCE = r"""
program writer_goldens
  implicit none
  real, parameter :: pi = 3.14159265
  character(len=1), parameter :: tab = char(9)
  character(len=1) :: ang
  ang = char(197)
  call background_file()
  call point_file()
  call sup_files()
  call xy_files()
  call instrm_0_file()
  call single_scans()
  call xyn_files()
  call xyy_file()
contains

  subroutine background_file()
    real :: x1(3) = (/ 10.5, 20.125, 35.0 /), y1(3) = (/ 120.25, 98.5, 1234567.0 /)
    integer :: i, u
    open(newunit=u, file='background.BGR', status='replace')
    write(u, '(2A)') '! Data file : ', '/data/quartz.dat'
    write(u, '(A,I4)') '! Format:    ', 1
    write(u, '(A,I6)') '! Number of background points: ', 3
    write(u, '(A)') '! background:  positions   intensity: '
    write(u, '(A)') '!--------------------------------------'
    do i = 1, 3
      write(u, '(2(2X,F12.5))') x1(i), y1(i)
    end do
    write(u, '(2A)') '! Data file : ', '/data/run2.dat'
    write(u, '(A,I4)') '! Format:    ', 2
    write(u, '(A,I6)') '! Number of background points: ', 1
    write(u, '(A)') '! background:  positions   intensity: '
    write(u, '(A)') '!--------------------------------------'
    write(u, '(2(2X,F12.5))') 40.0, -5.5
    close(u)
  end subroutine background_file

  real function ratio(a, b)
    real, intent(in) :: a, b
    if (b == 0.0) then
      ratio = 0.0
    else
      ratio = a / b
    end if
  end function ratio

  real function bragg(lambda, d)
    real, intent(in) :: lambda, d
    real :: s, root, angle
    if (d == 0.0) then
      bragg = 0.0
      return
    end if
    s = lambda / (2.0 * d)
    if (s * s >= 1.0) then
      bragg = 180.0
      return
    end if
    root = real(sqrt(dble(1.0 - s * s)))
    angle = real(atan(dble(s / root)))
    bragg = 2.0 * angle * real(180.0d0 / 3.14159265358979323846d0)
  end function bragg

  ! One call of the point writer: space 1-5, kind 1 2theta / 2 tof / 3 energy.
  subroutine point_block(u, space, kind, lambda, p, n, x, y)
    integer, intent(in) :: u, space, kind, n
    real, intent(in) :: lambda, p, x(n), y(n)
    character(len=128) :: caption
    character(len=200) :: line
    character(len=12) :: own
    character(len=18) :: first
    real :: c(4), s, d, q, kept_a, kept_b, konst
    integer :: i, nc
    logical :: short
    konst = p
    if (kind == 1) konst = lambda
    short = konst < 1.0e-6
    if (space == 1 .and. kind == 1 .and. lambda >= 1.0e-6) then
      write(u, '(A)') '#'
      write(u, '(A,F15.5)') '# Wave (A): ', lambda
      write(u, '(A)') '#'
    end if
    select case (kind)
    case (1)
      own = '2Theta(deg.)'
      first = '#     2Theta(deg.)'
    case (2)
      own = 'tof(micrsec)'
      first = '#    tof(micrsec.)'
    case default
      own = 'Energy(Kev) '
      first = '#    Energy (KeV) '
    end select
    select case (space)
    case (1)
      if (short) then
        caption = first // '   intensity'
      else
        caption = first // '        d(' // ang // ')       Q(' // ang // '-1)      sinTh/l    intensity'
      end if
    case (2)
      caption = '#          Q(' // ang // '-1)        d(' // ang // ')      sinTh/l ' // own // ' intensity'
    case (3)
      caption = '#            d(' // ang // ')      Q(' // ang // '-1)      sinTh/l ' // own // ' intensity'
    case (4)
      caption = '#         sinTh/l      Q(' // ang // '-1)         d(' // ang // ') ' // own // ' intensity'
    case default
      caption = '#          s(' // ang // '-1)      Q(' // ang // '-1)         d(' // ang // ') ' // own // ' intensity'
    end select
    write(u, '(A)') caption
    write(u, '(A,80A1)') '#', ('-', i = 1, 80)
    kept_a = 0.0
    kept_b = 0.0
    do i = 1, n
      nc = 4
      c(1) = x(i)
      select case (space)
      case (1)
        if (short) then
          nc = 1
        else if (kind == 1) then
          s = sin(x(i) * pi / 360.0)
          c(2) = ratio(lambda, 2.0 * s)
          c(3) = 4.0 * pi * s / lambda
          c(4) = s / lambda
        else
          if (kind == 2) then
            d = ratio(x(i), p)
          else
            d = ratio(p, x(i))
          end if
          q = ratio(2.0 * pi, d)
          c(2) = d
          c(3) = q
          c(4) = q / (4.0 * pi)
        end if
      case (2)
        if (kind /= 1 .and. short) then
          nc = 1
        else
          if (abs(x(i)) > 1.0e-6) then
            kept_a = 2.0 * pi / x(i)
            kept_b = x(i) / (4.0 * pi)
          end if
          c(2) = kept_a
          c(3) = kept_b
          if (kind == 1) then
            c(4) = bragg(lambda, kept_a)
          else if (kind == 2) then
            c(4) = ratio(2.0 * pi * p, x(i))
          else
            c(4) = p * x(i) / (2.0 * pi)
          end if
        end if
      case (3)
        if (kind == 2 .and. short) then
          nc = 1
        else
          if (x(i) > 1.0e-6) then
            kept_a = 2.0 * pi / x(i)
            kept_b = 1.0 / (2.0 * x(i))
          end if
          c(2) = kept_a
          c(3) = kept_b
          if (kind == 1) then
            c(4) = bragg(lambda, x(i))
          else if (kind == 2) then
            c(4) = p * x(i)
          else
            c(4) = ratio(p, x(i))
          end if
        end if
      case default
        if (kind == 2 .and. short) then
          nc = 1
        else
          if (space == 4) then
            q = 4.0 * pi * x(i)
            d = ratio(1.0, 2.0 * x(i))
          else
            q = 2.0 * pi * x(i)
            d = ratio(1.0, x(i))
          end if
          c(2) = q
          c(3) = d
          if (kind == 1) then
            c(4) = bragg(lambda, d)
          else if (kind == 2) then
            c(4) = ratio(2.0 * pi * p, q)
          else
            c(4) = ratio(p, d)
          end if
        end if
      end select
      if (nc == 1) then
        write(line, '(1X,I3,2(1X,F12.5))') i, c(1), y(i)
      else
        write(line, '(1X,I3,5(1X,F12.5))') i, c(1), c(2), c(3), c(4), y(i)
      end if
      write(u, '(A)') trim(line)
    end do
  end subroutine point_block

  ! The cases of tavimore_writers_test, in its order, appended to one file.
  subroutine point_file()
    integer :: u
    open(newunit=u, file='points.PIC', status='replace')
    call point_block(u, 1, 1, 1.5406, 0.0, 2, (/ 20.0, 45.5 /), (/ 100.0, 250.75 /))
    call point_block(u, 1, 1, 0.0, 0.0, 1, (/ 20.0 /), (/ 100.0 /))
    call point_block(u, 1, 2, 0.0, 5000.0, 1, (/ 10000.0 /), (/ 50.0 /))
    call point_block(u, 1, 2, 0.0, 0.0, 1, (/ 10000.0 /), (/ 50.0 /))
    call point_block(u, 1, 3, 0.0, 6.2, 1, (/ 30.0 /), (/ 40.0 /))
    call point_block(u, 1, 3, 0.0, 0.0, 1, (/ 30.0 /), (/ 40.0 /))
    call point_block(u, 2, 1, 1.5406, 0.0, 3, (/ 2.0, 0.0, 3.0 /), (/ 10.0, 20.0, 30.0 /))
    call point_block(u, 2, 2, 0.0, 5000.0, 2, (/ 2.0, 0.0 /), (/ 10.0, 20.0 /))
    call point_block(u, 2, 3, 0.0, 0.0, 1, (/ 2.0 /), (/ 10.0 /))
    call point_block(u, 3, 1, 1.5406, 0.0, 2, (/ 2.5, 0.0 /), (/ 10.0, 20.0 /))
    call point_block(u, 3, 2, 0.0, 0.0, 1, (/ 2.5 /), (/ 10.0 /))
    call point_block(u, 3, 3, 0.0, 6.2, 1, (/ 2.5 /), (/ 10.0 /))
    call point_block(u, 4, 1, 1.5406, 0.0, 2, (/ 0.25, 0.0 /), (/ 10.0, 20.0 /))
    call point_block(u, 4, 2, 0.0, 5000.0, 1, (/ 0.25 /), (/ 10.0 /))
    call point_block(u, 5, 1, 1.5406, 0.0, 1, (/ 0.5 /), (/ 10.0 /))
    call point_block(u, 5, 3, 0.0, 6.2, 1, (/ 0.5 /), (/ 10.0 /))
    close(u)
  end subroutine point_file

  subroutine sup_header(u, name)
    integer, intent(in) :: u
    character(len=*), intent(in) :: name
    integer :: i
    write(u, '(2A)') '! ', 'Sum of 2 patterns'
    write(u, '(A)') '!'
    write(u, '(A)') '!  Saved as Sup. File in Tavimore'
    write(u, '(2A)') '!  Saved in Directory:', 'OUT/'
    write(u, '(2A)') '!  File:', name
    write(u, '(A,80A1)') '!', ('-', i = 1, 80)
  end subroutine sup_header

  subroutine sup_files()
    integer :: u
    open(newunit=u, file='sup.XY', status='replace')
    call sup_header(u, 'sup.XY')
    write(u, '(10X,2(2X,F15.5))') 10.0, 5.25
    write(u, '(10X,2(2X,F15.5))') 10.5, -1.0e11
    close(u)
    open(newunit=u, file='empty.XY', status='replace')
    call sup_header(u, 'empty.XY')
    close(u)
  end subroutine sup_files

  subroutine xy_header(u)
    integer, intent(in) :: u
    character(len=256) :: legend_x, legend_y
    integer :: i
    legend_x = '2Theta (deg.)'
    legend_y = 'Intensity (arb. units)'
    write(u, '(2A)') '! Initial file:   ', '/data/quartz.dat'
    write(u, '(A,I3)') '! Initial format: ', 1
    write(u, '(A,F10.5)') '! WAVE : ', 1.5406
    write(u, '(2A)') '! X_data : ', legend_x
    write(u, '(2A)') '! Y_data : ', legend_y
    write(u, '(A,80A1)') '!', ('-', i = 1, 80)
  end subroutine xy_header

  subroutine xy_files()
    integer :: u
    open(newunit=u, file='quartz_dat.XY', status='replace')
    call xy_header(u)
    write(u, '(1X,F10.4,F10.0)') 10.0, 1234.4
    write(u, '(1X,F10.4,F10.0)') 15.5, 2.5
    write(u, '(1X,F10.4,F10.0)') 20.0, 99999999999.0
    close(u)
  end subroutine xy_files

  subroutine instrm_0_file()
    character(len=256) :: kind
    integer :: counts(501), k, u
    double precision :: v
    kind = 'INSTRM=3 test data'
    do k = 0, 500
      v = 100.0d0 + 10.0d0 * (10.0d0 + 0.02d0 * k)
      counts(k + 1) = int(floor(v + 0.5d0))
    end do
    open(newunit=u, file='line_INSTRM0.dat', status='replace')
    write(u, '(A)') '! INSTRM_0 file created by Tavimore:'
    write(u, '(2A)') '!   Initial file:   ', '/data/line.dat'
    write(u, '(2A)') '!   Initial format: ', kind
    write(u, '(A)') '! '
    write(u, '(A)') '!   Initial data have been multiplied by the mean number of detector'
    write(u, '(A)') '!   for each counting: sigmas will not be rigourously right !!'
    write(u, '(A)') '! '
    write(u, '(3(1X,F14.6),2X,A)') 10.0, 0.02, 10.0 + 500.0 * 0.02, 'Straight line'
    write(u, '(10I8)') counts
    close(u)
  end subroutine instrm_0_file

  subroutine single_scans()
    real :: t(3) = (/ 300.0, 0.01, 12.5 /)
    real :: x(2, 3), y(2, 3)
    character(len=12) :: name
    integer :: i, j, u, b
    x = reshape((/ 10.0, 10.5, 11.0, 11.5, 12.0, 12.5 /), (/ 2, 3 /))
    y = reshape((/ 100.0, 121.0, -4.0, 0.0, 2.25, 1.0e6 /), (/ 2, 3 /))
    open(newunit=b, file='scans_scans.buf', status='replace')
    do i = 1, 3
      write(name, '(A,I1,A)') 'scans_s', i, '.dat'
      open(newunit=u, file=trim(name), status='replace')
      write(u, '(A)') '! File created by Tavimore '
      write(u, '(2A)') '! INITIAL .UXD FILE: ', '/data/scans.uxd'
      write(u, '(A,I4)') '! SCAN #:            ', i
      write(u, '(2A)') '! KORVALIN format:   ', 'INSTRM_10 (X,Y,sig)'
      write(u, '(2A)') '! DATE:              ', '05-Mar-2026'
      write(u, '(2A)') '! SAMPLE:            ', 'Sample A'
      write(u, '(A)') '! DIFFRACTOMETER:    '
      write(u, '(A,F10.5)') '! WAVE (A):          ', 1.5406
      if (t(i) > 0.01) write(u, '(A,F7.2)') '! TEMPERATURE        ', t(i)
      write(u, '(A,I6)') '! NUMBER OF DATA:    ', 2
      write(u, '(A)') '! '
      do j = 1, 2
        write(u, '(1X,3F15.5)') x(j, i), y(j, i), sqrt(abs(y(j, i)))
      end do
      close(u)
      if (t(i) > 0.01) then
        write(b, '(A,5X,F7.2)') trim(name), t(i)
      else
        write(b, '(A)') trim(name)
      end if
    end do
    close(b)
  end subroutine single_scans

  ! The label of a Y column: blanks and the first characters of the title, 16 in all; with
  ! the deviations, blanks, "sig(", the first characters and ")", 16 more.
  function y_label(title, sigma) result(label)
    character(len=*), intent(in) :: title
    logical, intent(in) :: sigma
    character(len=32) :: label
    integer :: l, nn, w, mm, w2
    l = len_trim(title)
    if (l >= 16) then
      nn = 1
      w = 15
      mm = 1
      w2 = 10
    else
      nn = 16 - l
      w = l
      if (l >= 11) then
        mm = 1
        w2 = 10
      else
        mm = 11 - l
        w2 = l
      end if
    end if
    label = repeat(' ', nn) // title(1:w)
    if (sigma) label = repeat(' ', nn) // title(1:w) // repeat(' ', mm) // 'sig(' // title(1:w2) // ')'
  end function y_label

  subroutine xyn_files()
    character(len=1024) :: row
    character(len=16) :: cell, filler
    character(len=256) :: legend_x, legend_y
    character(len=20) :: titles(2)
    real :: x(5, 2), y(5, 2), s(5, 2)
    integer :: n(2), i, j, k, u
    logical :: values
    filler = ' ' // repeat('0', 15)
    titles(1) = 'quartz'
    titles(2) = 'a_title_of_twenty_ch'
    n = (/ 3, 5 /)
    x = reshape((/ 10.0, 10.1, 10.2, 0.0, 0.0, 10.05, 10.15, 10.25, 10.35, 10.45 /), (/ 5, 2 /))
    y = reshape((/ 1.0, 2.0, 3.0, 0.0, 0.0, 11.0, 12.0, 13.0, 14.0, 15.0 /), (/ 5, 2 /))
    s = reshape((/ 0.5, 0.25, 0.125, 0.0, 0.0, 1.5, 1.25, 1.125, 1.0, 0.75 /), (/ 5, 2 /))
    legend_x = '2Theta (deg.)'
    legend_y = 'Intensity (arb. units)'
    open(newunit=u, file='two.XYN', status='replace')
    write(u, '(A)') '! XYN file created by Tavimore'
    write(u, '(2A)') '! Initial file:   ', '/data/quartz.dat'
    write(u, '(A,I3)') '! Initial format: ', 1
    write(u, '(A,F10.5)') '! WAVE : ', 1.5406
    write(u, '(2A)') '! X_data : ', legend_x
    write(u, '(2A)') '! Y_data : ', legend_y
    write(u, '(A,80A1)') '!', ('-', i = 1, 80)
    row = '!'
    do k = 1, 2
      if (trim(row) == '!') then
        write(row, '(A,10X,A,I1)') '!', '  X_', k
      else
        row = trim(row) // repeat(' ', 11) // '  X_' // char(48 + k)
      end if
      row = trim(row) // y_label(titles(k), .true.)
    end do
    write(u, '(A)') trim(row)
    do j = 1, 5
      row = ''
      values = .false.
      do k = 1, 2
        if (j <= n(k)) then
          write(cell, '(1X,F15.5)') x(j, k)
          row = trim(row) // cell
          values = .true.
        else
          row = trim(row) // filler
        end if
        if (j <= n(k) .and. 10.0 < x(j, k) .and. x(j, k) < 10.35) then
          write(cell, '(1X,F15.5)') y(j, k)
          row = trim(row) // cell
          write(cell, '(1X,F15.5)') s(j, k)
          row = trim(row) // cell
        else
          row = trim(row) // filler // filler
        end if
      end do
      if (values) write(u, '(A)') trim(row)
    end do
    close(u)
    ! A hundred patterns of one point, two or more drawn: X of 9, 10, 99 and 100, Y of 100.
    open(newunit=u, file='hundred.XYN', status='replace')
    write(u, '(A)') '! XYN file created by Tavimore'
    row = '!' // repeat(' ', 10) // '  X_9' // repeat(' ', 11) // ' X_10' // repeat(' ', 11) // ' X_99' &
          // repeat(' ', 11) // 'X_100' // y_label('p100', .false.)
    write(u, '(A)') trim(row)
    row = ''
    do k = 1, 100
      if (k == 9 .or. k == 10 .or. k == 99 .or. k == 100) then
        write(cell, '(1X,F15.5)') real(k)
        row = trim(row) // cell
      end if
    end do
    write(cell, '(1X,F15.5)') 1000.0
    row = trim(row) // cell
    write(u, '(A)') trim(row)
    close(u)
  end subroutine xyn_files

  subroutine xyy_file()
    character(len=256) :: legend
    character(len=24) :: titles(3)
    character(len=16) :: xcell
    character(len=15) :: vcell
    character(len=200) :: head
    real :: x(4, 3), y(4, 3)
    integer :: n(3), c, c2, j, u, l, nn, w
    titles(1) = 'quartz'
    titles(2) = 'a much longer title name'
    titles(3) = 's'
    n = (/ 4, 2, 1 /)
    x = reshape((/ 10.0, 10.1, 10.2, 10.3, 10.0, 10.2, 0.0, 0.0, 10.1, 0.0, 0.0, 0.0 /), (/ 4, 3 /))
    y = reshape((/ 1.0, 2.0, 3.0, 4.0, 5.5, 6.5, 0.0, 0.0, -7.25, 0.0, 0.0, 0.0 /), (/ 4, 3 /))
    legend = '2Theta (deg.)'
    open(newunit=u, file='three.XYY', status='replace')
    write(u, '(A)') '! XYY file created by Tavimore'
    l = len_trim(legend)
    if (l >= 14) then
      w = 14
      nn = 1
    else
      w = l
      nn = 15 - l
    end if
    head = '!' // repeat(' ', nn) // legend(1:w)
    do c = 1, 3
      l = len_trim(titles(c))
      if (l >= 15) then
        nn = 1
        w = 14
      else
        nn = 15 - l
        w = l
      end if
      head = trim(head) // tab // repeat(' ', nn) // titles(c)(1:w)
    end do
    write(u, '(A)') trim(head)
    do c = 1, 3
      do j = 1, n(c)
        if (x(j, c) < 10.0 .or. x(j, c) > 10.2) cycle
        write(xcell, '(1X,F15.5)') x(j, c)
        head = xcell
        do c2 = 1, 3
          if (c2 == c) then
            write(vcell, '(F15.5)') y(j, c)
          else
            vcell = ''
          end if
          head = head(1:16 + 16 * (c2 - 1)) // tab // vcell
        end do
        write(u, '(A)') head(1:64)
      end do
    end do
    close(u)
  end subroutine xyy_file

end program writer_goldens
"""

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = os.path.join(root, "classic_plot", "tests", "data", "writers")
os.makedirs(out, exist_ok=True)
with built_program(SOURCE, "writer_goldens") as exe:
    subprocess.run([exe], check=True, cwd=out)
