#!/usr/bin/python3
"""An independent reader of orvast's binary map file (.bin), written with NumPy from the
file's layout alone (density_maps/fourier_bin.h): it splits the file into its length-framed
records, checks the framing and the record sizes (80, 5, 300, 68784, 4, 332 n_a, 652, 28, 56,
8, Nx*Ny records of 4 Nz, then, when record 8 counts peaks, 4 and 332 n_p), and prints the
header fields, the grid statistics recomputed from the densities and the labels of the atoms
and peaks.

Run: /usr/bin/python3 tools/read_orvast_bin.py file.bin
"""
import os
import sys

import numpy as np


def records(data):
    pos, out = 0, []
    while pos < len(data):
        n = int(np.frombuffer(data, "<i4", 1, pos)[0])
        body = data[pos + 4:pos + 4 + n]
        tail = int(np.frombuffer(data, "<i4", 1, pos + 4 + n)[0])
        if tail != n:
            raise ValueError("record %d: lengths %d and %d differ" % (len(out) + 1, n, tail))
        out.append(body)
        pos += 8 + n
    return out


def labels(rec, n):
    return [rec[332 * i:332 * i + 10].decode().rstrip() for i in range(n)]


def main(path):
    recs = records(open(path, "rb").read())
    sizes = [len(r) for r in recs]
    natoms = int(np.frombuffer(recs[4], "<i4")[0])
    nx, ny, nz = (int(v) for v in np.frombuffer(recs[8], "<i4", 3))
    npeaks = int(np.frombuffer(recs[7], "<i4", 1, 24)[0])
    expected = [80, 5, 300, 68784, 4, 332 * natoms, 652, 28, 56, 8] + [4 * nz] * (nx * ny)
    if npeaks > 0:
        nlist = int(np.frombuffer(recs[10 + nx * ny], "<i4")[0])
        expected += [4, 332 * nlist]
    if sizes != expected:
        raise ValueError("record sizes differ from the layout")
    rho = np.array([np.frombuffer(r, "<f4") for r in recs[10:10 + nx * ny]]).reshape(nx, ny, nz)
    print("title", recs[0].decode().rstrip())
    print("release", recs[1].decode())
    print("group", recs[3][:20].decode().rstrip(), "number", int(np.frombuffer(recs[3], "<i4", 1, 20)[0]))
    print("atoms", natoms, labels(recs[5], natoms))
    print("options", np.frombuffer(recs[7], "<f4", 2), int(np.frombuffer(recs[7], "<i4", 1, 8)[0]), npeaks)
    print("grid", nx, ny, nz, "max", rho.max(), "min", rho.min(), "mean", rho.mean(), "std", rho.std())
    print("stored min max", np.frombuffer(recs[8], "<f4", 2, 12), "mean std", np.frombuffer(recs[9], "<f4"))
    if npeaks > 0:
        print("peak list", labels(recs[-1], nlist))


# Run as a script with the file's name (not a fixture generator: tools/check-fixtures leaves it out).
if os.path.basename(sys.argv[0]) == "read_orvast_bin.py" and len(sys.argv) == 2:
    main(sys.argv[1])
