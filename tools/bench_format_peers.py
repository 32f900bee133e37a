#!/usr/bin/python3
"""Peer of bench/format_file_bench.cpp: gfortran's formatted output of 100,000 lines of ten
reals, r(k) = (10 i + k) * 0.37 - 1000 for line i, with (10f12.4) and (10e12.4), written to a
file (opened and closed in the timing, as the benchmark's unit is) and as internal writes into
a character(len=120). Compiled with -O2; best of five runs, in milliseconds per 100,000 lines,
of the elapsed time and of the process's CPU time (the benchmark's "CPU" column: on a
loaded machine the elapsed time also counts the time other processes had the core).
Writes no committed file.

Run: /usr/bin/python3 tools/bench_format_peers.py   (needs gfortran)
"""
import os
import subprocess
import tempfile

PROGRAM = r"""
program format_peer
  implicit none
  integer, parameter :: nlines = 100000
  integer :: i, k, run, which
  integer(8) :: t0, t1, rate
  real :: best(4), bestc(4), t, c0, c1
  real :: v(10)
  character(len=120) :: text
  character(len=9) :: fmts(2)
  fmts(1) = '(10f12.4)'
  fmts(2) = '(10e12.4)'
  best = 1.0e30
  bestc = 1.0e30
  do run = 1, 5
    do which = 1, 2
      call cpu_time(c0)
      call system_clock(t0, rate)
      open(7, file='peer.out', status='replace')
      do i = 1, nlines
        do k = 1, 10
          v(k) = real(10 * i + k) * 0.37 - 1000.0
        end do
        write(7, fmts(which)) v
      end do
      close(7)
      call system_clock(t1)
      call cpu_time(c1)
      t = real(t1 - t0) / real(rate) * 1000.0
      best(which) = min(best(which), t)
      bestc(which) = min(bestc(which), (c1 - c0) * 1000.0)
      call cpu_time(c0)
      call system_clock(t0, rate)
      do i = 1, nlines
        do k = 1, 10
          v(k) = real(10 * i + k) * 0.37 - 1000.0
        end do
        write(text, fmts(which)) v
      end do
      call system_clock(t1)
      call cpu_time(c1)
      t = real(t1 - t0) / real(rate) * 1000.0
      best(2 + which) = min(best(2 + which), t)
      bestc(2 + which) = min(bestc(2 + which), (c1 - c0) * 1000.0)
    end do
  end do
  if (text(1:1) == 'x') print *, text
  print '(a,f9.2,a,f9.2,a)', 'gfortran (10f12.4) to a file:  ', best(1), ' ms, CPU', bestc(1), ' ms'
  print '(a,f9.2,a,f9.2,a)', 'gfortran (10e12.4) to a file:  ', best(2), ' ms, CPU', bestc(2), ' ms'
  print '(a,f9.2,a,f9.2,a)', 'gfortran (10f12.4) into a text:', best(3), ' ms, CPU', bestc(3), ' ms'
  print '(a,f9.2,a,f9.2,a)', 'gfortran (10e12.4) into a text:', best(4), ' ms, CPU', bestc(4), ' ms'
end program
"""


def main():
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "peer.f90")
        with open(src, "w") as fh:
            fh.write(PROGRAM)
        exe = os.path.join(d, "peer")
        subprocess.run(["gfortran", "-O2", "-o", exe, src], check=True)
        subprocess.run([exe], check=True, cwd=d)


if __name__ == "__main__":
    main()
