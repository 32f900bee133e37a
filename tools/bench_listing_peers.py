#!/usr/bin/python3
"""Peer of bench/engine_listing_bench.cpp: the atom lines of the per-cycle results listing
written by gfortran's formatted output, with the listing's own layouts, for the benchmark's
400 atoms: per atom the main-listing line (1X,A,2X,5(3F8.5,1X)), the summary line with its
value(sigma) fields, and the ATOM and SIGM records, to three files. Compiled with -O2; best of
five runs of 20 passes each, in milliseconds per pass. Writes no committed file.

Run: /usr/bin/python3 tools/bench_listing_peers.py   (needs gfortran)
"""
import os
import subprocess
import tempfile

PROGRAM = r"""
program listing_peer
  implicit none
  integer :: n, k, pass, run
  integer(8) :: t0, t1, rate
  real :: best, t
  character(len=6) :: label
  real :: v(15)
  best = 1.0e30
  open(7, file='peer.out', status='replace')
  open(8, file='peer.sum', status='replace')
  open(2, file='peer.rpa', status='replace')
  do k = 1, 15
    v(k) = 0.01 * k
  end do
  do run = 1, 5
    call system_clock(t0, rate)
    do pass = 1, 20
      do n = 1, 400
        write(label, '(a,i0)') 'A', n
        write(7, '(1x,a,2x,5(3f8.5,1x))') label, v
        write(8, "(1x,a,1x,3(f8.5,'(',i4,') '),2(f6.3,'(',i3,') '),i4)") label, v(1), 1, v(2), 1, v(3), 1, &
             v(4), 0, v(5), 0, 1
        write(2, '(a,a,5f10.5,2i3,i5)') 'ATOM ', label, v(1:5), 0, 0, 0
        write(2, '(a,5f10.5)') 'SIGM     ', v(6:10)
      end do
    end do
    call system_clock(t1)
    t = real(t1 - t0) / real(rate) * 1000.0 / 20.0
    best = min(best, t)
  end do
  print '(a,f8.3,a)', 'gfortran atom lines: ', best, ' ms per pass'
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
