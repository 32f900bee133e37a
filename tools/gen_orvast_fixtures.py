#!/usr/bin/python3
"""Reference data for the console Fourier-map program orvast (density_maps/).

Sources, as packaged by Debian: cctbx (python3-cctbx) for the structure factors and the
maps, NumPy for the fast Fourier transforms. Run: /usr/bin/python3 tools/gen_orvast_fixtures.py
(byte-identical on re-runs: nothing is random but the seeded choice of sampled grid points).

Writes into density_maps/tests/data, but fft_numpy.txt into murvlib/tests/data (the FFT
module's tests):
- orvast_p21c.fou, orvast_linbo3.fou, orvast_small.fou: reflection files of a P 1 21/c 1
  structure, of LiNbO3 in R 3 c (hexagonal axes) and of a small P 21 21 21 structure (d > 1.5 A,
  the run whose binary map file is checked), one line per reflection of the asymmetric unit (cctbx's
  complete set to d = 0.9 A, systematic absences left out): h k l Fobs Fcal phase sigma A B.
  Fcal and phase are cctbx's structure factors (F = sum f exp(+2 pi i h.x)); Fobs, A and B are
  derived from them by factors that depend on sin(theta)/lambda alone, so they keep the
  symmetry: Fobs = Fcal (1 + 0.08 sin 17s), A + iB = Fcal exp(i phase) (1 - 0.1 cos 11s).
  Every value is rounded as written, and the maps below are computed from the rounded values.
- orvast_rutile.fou: rutile TiO2 in P 42/m n m (d > 1.0 A), whose Patterson map holds the
  Ti-Ti vector (1/2, 1/2, 1/2) beside the origin peak; its map is the Patterson of Fcal^2 only
  ("patt" of the list below with Fcal for Fobs), with the grid points (1/2, 1/2, 1/2) and the
  origin among the sampled points.
- orvast_maps_cctbx.txt: for each structure and synthesis type (the small one: fobs only), "map <structure> <type> <nx>
  <ny> <nz> <max|rho|> <count>" followed by <count> lines "i j k rho" (grid indices from 1).
  rho is cctbx's map: the coefficients of the asymmetric unit taken to P1 (expand_to_p1, which
  applies F(hR) = F(h) exp(-2 pi i h.t); the Patterson coefficients Fobs^2 move without a phase),
  fft_map on the grid orvast chooses (a point per 0.25 A or 2H + 1, raised to a power of two),
  with apply_volume_scaling: rho = (1/V) sum F(h) exp(-2 pi i h.x). The points are the map's
  largest value and 400 grid points drawn with a seeded generator.
- fft_numpy.txt: transforms of complex inputs x(j) = cos(0.731 j + 0.2) + 0.3 sin(2.17 j)
  + i (cos(1.311 j) - 0.2 sin(0.57 j)), j the flat index (first index fastest), each value
  rounded to single precision first:
  "fft3d n1 n2 n3 dir count" then "p q r re im": dir -1 is numpy fftn / N, +1 is ifftn * N;
  "split n mode" then n lines "re im": fft (mode FWD) or ifft (mode INV);
  "mixed n" then n lines: fft / sqrt(n); "mixed2d n1 n2" then n1*n2 lines: the array
  transformed along its second dimension only, divided by sqrt(n2).
"""
import math
import os

import numpy as np
from cctbx import crystal, maptbx, miller, xray
from cctbx.array_family import flex

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "density_maps", "tests", "data")
D_MIN = 0.9

STRUCTURES = {
    "p21c": dict(cell=(5.21, 6.13, 7.37, 90.0, 104.7, 90.0), group="P 1 21/c 1",
                 atoms=[("Fe1", "Fe", (0.12, 0.23, 0.31), 0.6), ("O1", "O", (0.41, 0.08, 0.19), 0.9),
                        ("O2", "O", (0.27, 0.44, 0.62), 1.1), ("C1", "C", (0.73, 0.31, 0.05), 0.8)]),
    "linbo3": dict(cell=(5.1483, 5.1483, 13.8631, 90.0, 90.0, 120.0), group="R 3 c :H",
                   atoms=[("Nb1", "Nb", (0.0, 0.0, 0.0), 0.4), ("Li1", "Li", (0.0, 0.0, 0.2829), 0.9),
                          ("O1", "O", (0.0492, 0.3446, 0.0647), 0.6)]),
    "small": dict(cell=(3.0, 3.5, 4.0, 90.0, 90.0, 90.0), group="P 21 21 21", d_min=1.5,
                  atoms=[("Cu1", "Cu", (0.1, 0.2, 0.3), 0.5), ("O1", "O", (0.35, 0.6, 0.05), 0.8)]),
    "rutile": dict(cell=(4.5937, 4.5937, 2.9587, 90.0, 90.0, 90.0), group="P 42/m n m", d_min=1.0,
                   atoms=[("Ti1", "Ti", (0.0, 0.0, 0.0), 0.6), ("O1", "O", (0.3048, 0.3048, 0.0), 0.8)]),
}
# The synthesis types whose maps are written, per structure.
KINDS = {"small": ["fobs"], "rutile": ["pattc"]}
TYPES = ["fobs", "fcal", "diff", "patt", "aabb"]


def f32(x):
    return float(np.float32(x))


def orvast_grid(cell, indices):
    """The grid orvast chooses: per axis N = S if S > 2H else 2H + 1 (S = int(a/0.25 + 0.5)),
    raised to the next power of two from 8."""
    sizes = []
    for d in range(3):
        h = max(abs(i[d]) for i in indices)
        s = int(f32(cell[d]) * 4.0 + 0.5)
        n = s if s > 2 * h else 2 * h + 1
        p = 8
        while p < n:
            p *= 2
        sizes.append(p)
    return tuple(sizes)


def reflections(name, spec):
    cs = crystal.symmetry(unit_cell=spec["cell"], space_group_symbol=spec["group"])
    scat = flex.xray_scatterer()
    for label, elem, site, b in spec["atoms"]:
        scat.append(xray.scatterer(label=label, site=site, b=b, scattering_type=elem))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scat)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=spec.get("d_min", D_MIN))
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    rows = []
    for h, f, s in zip(fc.indices(), fc.data(), fc.sin_theta_over_lambda_sq().data()):
        stol = math.sqrt(s)
        amp = abs(f)
        if amp < 1e-3:
            continue
        phase = math.degrees(math.atan2(f.imag, f.real))
        fcal = float("%.4f" % amp)
        ph = float("%.3f" % phase)
        fobs = float("%.4f" % (fcal * (1.0 + 0.08 * math.sin(17.0 * stol))))
        k = 1.0 - 0.1 * math.cos(11.0 * stol)
        a = float("%.4f" % (fcal * math.cos(math.radians(ph)) * k))
        b = float("%.4f" % (fcal * math.sin(math.radians(ph)) * k))
        sig = float("%.4f" % (0.02 * fobs))
        rows.append((h, fobs, fcal, ph, sig, a, b))
    with open(os.path.join(OUT, "orvast_%s.fou" % name), "w") as f:
        f.write("! %s: structure factors from cctbx, d > %.2f A\n" % (name, spec.get("d_min", D_MIN)))
        f.write("    h   k   l        Fobs        Fcal     Phase     Sigma           A           B\n")
        for h, fobs, fcal, ph, sig, a, b in rows:
            f.write("%4d%4d%4d%12.4f%12.4f%10.3f%10.4f%12.4f%12.4f\n" % (h + (fobs, fcal, ph, sig, a, b)))
    return cs, rows


def coefficients(cs, rows, kind):
    idx = flex.miller_index([r[0] for r in rows])
    ms = miller.set(cs, idx, anomalous_flag=False)
    if kind in ("patt", "pattc"):
        amp = miller.array(ms, flex.double([(r[1] if kind == "patt" else r[2]) ** 2 for r in rows])).expand_to_p1()
        return miller.array(amp, flex.complex_double(amp.data(), flex.double(amp.size(), 0.0)))
    vals = []
    for h, fobs, fcal, ph, sig, a, b in rows:
        e = complex(math.cos(math.radians(ph)), math.sin(math.radians(ph)))
        vals.append({"fobs": fobs * e, "fcal": fcal * e, "diff": (fobs - fcal) * e, "aabb": complex(a, b)}[kind])
    return miller.array(ms, flex.complex_double(vals)).expand_to_p1()


def maps(out, name, cs, rows, rng, kinds):
    grid = orvast_grid(cs.unit_cell().parameters(), [r[0] for r in rows])
    for kind in kinds:
        p1 = coefficients(cs, rows, kind)
        cg = maptbx.crystal_gridding(unit_cell=p1.unit_cell(), space_group_info=p1.space_group_info(),
                                     pre_determined_n_real=grid)
        fm = p1.fft_map(crystal_gridding=cg)
        fm.apply_volume_scaling()
        rho = fm.real_map_unpadded().as_numpy_array()
        top = np.unravel_index(np.argmax(np.abs(rho)), rho.shape)
        points = [top] + [tuple(int(v) for v in rng.integers(0, grid, 3)) for _ in range(400)]
        if name == "rutile":
            points += [(0, 0, 0), tuple(n // 2 for n in grid)]
        out.append("map %s %s %d %d %d %.7e %d" % ((name, kind) + grid + (np.max(np.abs(rho)), len(points))))
        for p in points:
            out.append("%d %d %d %.7e" % (p[0] + 1, p[1] + 1, p[2] + 1, rho[p]))


def test_input(n):
    j = np.arange(n, dtype=np.float64)
    re = np.cos(0.731 * j + 0.2) + 0.3 * np.sin(2.17 * j)
    im = np.cos(1.311 * j) - 0.2 * np.sin(0.57 * j)
    return re.astype(np.float32).astype(np.float64) + 1j * im.astype(np.float32).astype(np.float64)


def fft_fixtures(rng):
    out = []
    for dims in [(8, 16, 32), (64, 64, 64)]:
        n1, n2, n3 = dims
        x = test_input(n1 * n2 * n3).reshape(n3, n2, n1)  # x[r, q, p]
        for direction in (-1, 1):
            y = np.fft.fftn(x) / x.size if direction < 0 else np.fft.ifftn(x) * x.size
            pts = [tuple(int(v) for v in rng.integers(0, (n1, n2, n3), 3)) for _ in range(300)]
            out.append("fft3d %d %d %d %d %d" % (n1, n2, n3, direction, len(pts)))
            for p, q, r in pts:
                v = y[r, q, p]
                out.append("%d %d %d %.9e %.9e" % (p, q, r, v.real, v.imag))
    for n in (8, 64):
        x = test_input(n)
        for mode, y in (("FWD", np.fft.fft(x)), ("INV", np.fft.ifft(x))):
            out.append("split %d %s" % (n, mode))
            out += ["%.9e %.9e" % (v.real, v.imag) for v in y]
    for n in (8, 12, 16, 30, 49, 97):
        y = np.fft.fft(test_input(n)) / math.sqrt(n)
        out.append("mixed %d" % n)
        out += ["%.9e %.9e" % (v.real, v.imag) for v in y]
    n1, n2 = 6, 10
    x = test_input(n1 * n2).reshape(n2, n1)  # x[j2, j1]
    y = np.fft.fft(x, axis=0) / math.sqrt(n2)
    out.append("mixed2d %d %d" % (n1, n2))
    out += ["%.9e %.9e" % (y[j2, j1].real, y[j2, j1].imag) for j2 in range(n2) for j1 in range(n1)]
    return out


def main():
    rng = np.random.default_rng(20261227)
    out = ["# cctbx maps of the orvast reflection files; see tools/gen_orvast_fixtures.py"]
    for name, spec in STRUCTURES.items():
        cs, rows = reflections(name, spec)
        # The rutile map draws its points from a generator of its own, so the other fixtures
        # keep theirs.
        maps(out, name, cs, rows, np.random.default_rng(2026) if name == "rutile" else rng, KINDS.get(name, TYPES))
    with open(os.path.join(OUT, "orvast_maps_cctbx.txt"), "w") as f:
        f.write("\n".join(out) + "\n")
    with open(os.path.join(HERE, "..", "murvlib", "tests", "data", "fft_numpy.txt"), "w") as f:
        f.write("\n".join(["# numpy transforms; see tools/gen_orvast_fixtures.py"] + fft_fixtures(rng)) + "\n")


if __name__ == "__main__":
    main()
