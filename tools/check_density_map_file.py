#!/usr/bin/python3
"""Reads a magnetization-density map written by the refinement program (NAME.bin and NAME.vts)
with outside readers and checks them against each other: the .bin with scipy's FortranFile
(record sizes 80, 5, 300, 68784, 4, 332 n, 652, 28, 56, 8, then 4 N3 per (i, j)), the .vts with
an XML parser and numpy on the raw appended block (the "density" array and the points).

Run: /usr/bin/python3 tools/check_density_map_file.py NAME   (numpy, scipy)
"""
import sys
import xml.etree.ElementTree as ET

import numpy
from scipy.io import FortranFile


def read_bin(path):
    f = FortranFile(path, "r", header_dtype=numpy.uint32)
    recs = []
    while True:
        try:
            recs.append(f.read_record(numpy.uint8).tobytes())
        except Exception:
            break
    return recs


def main(name):
    recs = read_bin(name + ".bin")
    n_at = int(numpy.frombuffer(recs[4], "<i4")[0])
    n1, n2, n3 = (int(v) for v in numpy.frombuffer(recs[8][:12], "<i4"))
    sizes = [len(r) for r in recs]
    want = [80, 5, 300, 68784, 4, 332 * n_at, 652, 28, 56, 8] + [4 * n3] * (n1 * n2)
    assert sizes == want, (sizes[:12], want[:12])
    assert recs[0].decode().rstrip() == " Magnetization Density map" and recs[1] == b"03.20"
    grid = numpy.array([numpy.frombuffer(r, "<f4") for r in recs[10:]]).reshape(n1, n2, n3)
    for axis in range(3):
        first = numpy.take(grid, 0, axis=axis)
        last = numpy.take(grid, -1, axis=axis)
        assert numpy.array_equal(first, last), "closure plane %d" % axis

    text = open(name + ".vts", "rb").read()
    head, _, tail = text.partition(b"<AppendedData encoding=\"raw\">")
    head = head + b"</VTKFile>" if b"</VTKFile>" not in head else head
    start = tail.index(b"_") + 1
    root = ET.fromstring(head.replace(b"</VTKFile>", b"") + b"</Piece></StructuredGrid></VTKFile>"
                         if b"</Piece>" not in head else head)
    arrays = {e.get("Name"): e for e in root.iter("DataArray")}
    dens = arrays["density"]
    off = int(dens.get("offset"))
    n = int(numpy.frombuffer(tail[start + off:start + off + 4], "<u4")[0])
    values = numpy.frombuffer(tail[start + off + 4:start + off + 4 + n], "<f4")
    assert values.size == n1 * n2 * n3
    # VTK orders points with x fastest.
    vts = values.reshape(n3, n2, n1).transpose(2, 1, 0)
    assert numpy.array_equal(vts, grid), "the .vts density differs from the .bin map"
    print("%s: %d records, %d atoms, grid %d x %d x %d, max %.5g, sum %.6g; .vts density equal"
          % (name, len(recs), n_at, n1, n2, n3, grid.max(), grid[:-1, :-1, :-1].sum()))


if __name__ == "__main__":
    main(sys.argv[1])
