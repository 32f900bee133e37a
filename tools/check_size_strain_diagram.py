#!/usr/bin/python3
"""Reads a size or strain diagram written by the refinement program (NAME.bin) with scipy's
FortranFile and checks it against the direction file beside it (NAME.siz or NAME.str): the
record sizes 80, 5, 300, 68784, 4, 184, 652, 28, 56, 8 and 3721 records of 61 reals, the
title, release, dummy atom block and grid records, and every voxel against a numpy
transcription of the voxel rule applied to the file's grid (normalised by 1.05 x its maximum):
5 when the point of [-1, 1]^3 lies within the grid's radius along its direction (the lower half
mirrored through the xy plane, angles rounded half away from zero), 0 otherwise.

Run: /usr/bin/python3 tools/check_size_strain_diagram.py NAME   (numpy, scipy)
The refinement tests leave such files in a folder when KV_SIZE_STRAIN_OUT names it.
"""
import os
import sys

import numpy
from scipy.io import FortranFile


def records(path):
    f = FortranFile(path, "r", header_dtype=numpy.uint32)
    recs = []
    while True:
        try:
            recs.append(f.read_record(numpy.uint8).tobytes())
        except Exception:
            break
    return recs


def grid_of(name):
    ext = ".siz" if os.path.exists(name + ".siz") else ".str"
    rows = []
    with open(name + ext) as f:
        for line in f:
            v = line.split()
            if len(v) == 10:
                try:
                    rows.append([float(x) for x in v])
                except ValueError:
                    pass
    a = numpy.array(rows)
    assert a.shape[0] == 91 * 361, a.shape
    g = numpy.zeros((361, 91))
    g[a[:, 1].astype(int), a[:, 0].astype(int)] = a[:, 2]
    top = g.max()
    if top > 0:
        g /= 1.05 * top
    return g, ext


def nint(x):
    return numpy.sign(x) * numpy.floor(numpy.abs(x) + 0.5)


def main(name):
    recs = records(name + ".bin")
    sizes = [len(r) for r in recs]
    assert sizes == [80, 5, 300, 68784, 4, 184, 652, 28, 56, 8] + [244] * 3721, sizes[:12]
    grid, ext = grid_of(name)
    title = recs[0].decode()
    assert title.rstrip() == ("Average-Size Diagram" if ext == ".siz" else " Micro-Strain Diagram"), title
    assert recs[1] == b"03.20"
    cell = numpy.frombuffer(recs[2][:24], "<f4")
    assert numpy.allclose(cell, [5, 5, 5, 90, 90, 90]) and recs[2][296:297] == b"A"
    assert int(numpy.frombuffer(recs[4], "<i4")[0]) == 0
    atom = recs[5]
    assert atom[:12] == b"Fedum     Fe" and atom[68:77] == b"betaaniso" and atom[77:80] == b"\0\0\0"
    assert list(numpy.frombuffer(atom[12:20], "<i4")) == [26, 1]
    assert numpy.allclose(numpy.frombuffer(atom[56:64], "<f4"), [1.0, 0.45])
    assert numpy.allclose(numpy.frombuffer(atom[136:144], "<f4"), [3.0, 5.0])
    assert not any(atom[20:56]) and not any(atom[80:136]) and not any(atom[144:184])
    assert recs[6][:600] == b" " * 600
    assert numpy.allclose(numpy.frombuffer(recs[6][640:652], "<f4"), [2, 2, 0])
    g9 = recs[8]
    assert list(numpy.frombuffer(g9[:12], "<i4")) == [61, 61, 61]
    assert numpy.allclose(numpy.frombuffer(g9[12:56], "<f4"), [0, 5, 0, 1, 0, 1, 0, 1] + [1 / 60] * 3)
    assert numpy.allclose(numpy.frombuffer(recs[9], "<f4"), [5, 0])

    vox = numpy.array([numpy.frombuffer(r, "<f4") for r in recs[10:]]).reshape(61, 61, 61)  # (i, j, k)
    c = -1 + numpy.arange(61) * (2 / 60)
    x, y, z = numpy.meshgrid(c, c, c, indexing="ij")
    r = numpy.sqrt(x * x + y * y + z * z)
    theta = numpy.degrees(numpy.arccos(numpy.where(r > 0, z / numpy.where(r > 0, r, 1), 1)))
    phi = numpy.degrees(numpy.arctan2(y, x))
    on_axis = (theta < 1e-4) | (theta > 180 - 1e-4)
    phi = numpy.where(on_axis, 0, phi)
    theta = numpy.where(theta > 90, 180 - theta, theta)
    phi = numpy.where(phi < 0, phi + 360, phi)
    m = grid[nint(phi).astype(int), nint(theta).astype(int)]
    want = numpy.where(r <= m, 5.0, 0.0)
    # Points within rounding of the surface or of a half-degree boundary may fall either way.
    differ = want != vox
    assert differ.sum() <= max(5, 0.001 * vox.size), differ.sum()
    print("%s.bin: records as laid out; %d voxels inside, %d of 226981 differ from the numpy rule"
          % (name, int((vox == 5).sum()), int(differ.sum())))


if __name__ == "__main__":
    main(sys.argv[1])
