#!/usr/bin/python3
"""Times a peer of the merge of equivalent reflections beside bench/engine_merge_bench,
alternating the two in one run: cctbx (miller.array.merge_equivalents, inverse-variance
weights) on the benchmark's Fourier file of 24000 lines in P 4/m m m (1500 unique reflections,
16 equivalents each), reading the lines, merging, and writing the unique reflections, as the
engine does (the engine also writes the detailed report of every group).

Usage: /usr/bin/python3 tools/bench_merge_peers.py BUILD/bench/engine_merge_bench [ROUNDS]
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import time

from cctbx import crystal, miller
from cctbx.array_family import flex


def lines():
    a, c = 7.1, 11.3
    out = []
    u = 0
    for h in range(0, 15):
        for k in range(0, h + 1):
            for l in range(0, 23):
                if u >= 1500:
                    return out
                if h == 0 and k == 0 and l == 0:
                    continue
                u += 1
                s = 0.5 * math.sqrt((h * h + k * k) / (a * a) + (l * l) / (c * c))
                images = [(h, k, l), (-h, -k, l), (-k, h, l), (k, -h, l), (k, h, -l), (-k, -h, -l), (h, -k, -l),
                          (-h, k, -l), (-h, -k, -l), (h, k, -l), (k, -h, -l), (-k, h, -l), (-k, -h, l), (k, h, l),
                          (-h, k, l), (h, -k, l)]
                for m, (x, y, z) in enumerate(images):
                    F = 100.0 + (u * 37 + m * 11) % 53
                    sig = 1.0 + (u + m) % 7
                    out.append("%4d%4d%4d%14.6f%14.6f%14.6f%14.6f%14.6f" % (x, y, z, u, 0.0, F, sig, s))
    return out


def peer(path_in, path_out, cs):
    idx, data, sig = flex.miller_index(), flex.double(), flex.double()
    with open(path_in) as f:
        for line in f:
            idx.append((int(line[0:4]), int(line[4:8]), int(line[8:12])))
            data.append(float(line[40:54]))
            sig.append(float(line[54:68]))
    ma = miller.array(miller.set(cs, idx, anomalous_flag=False), data=data, sigmas=sig)
    merged = ma.merge_equivalents()
    arr = merged.array()
    with open(path_out, "w") as f:
        for h, v, s in zip(arr.indices(), arr.data(), arr.sigmas()):
            f.write("%4d%4d%4d%14.8f%14.8f\n" % (h[0], h[1], h[2], v, s))
    return merged.r_int()


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cs = crystal.symmetry(unit_cell=(7.1, 7.1, 11.3, 90, 90, 90), space_group_symbol="P 4/m m m")
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "job.fou"), os.path.join(tmp, "unique.txt")
        with open(src, "w") as f:
            f.write("\n".join(lines()) + "\n")
        for r in range(rounds):
            out = subprocess.run([bench, "--benchmark_filter=BM_merge", "--benchmark_min_time=1"],
                                 capture_output=True, text=True).stdout
            m = re.search(r"BM_merge\S*\s+([\d.]+) ms\s+([\d.]+) ms", out)
            best = 1e9
            for _ in range(5):
                t0 = time.process_time()
                peer(src, dst, cs)
                best = min(best, time.process_time() - t0)
            print("round %d: engine %s ms (CPU), cctbx peer %.1f ms (CPU, best of 5)" % (
                r + 1, m.group(2) if m else "?", best * 1e3))


if __name__ == "__main__":
    main()
