#!/usr/bin/python3
"""Writes the data files and expected values of two whole jobs (run by refinement/tests/
kv_whole_job_test.cpp), each counted with Poisson noise from an independent computation:

- layer: a tetragonal layered structure whose control file gives the coordinates along c in
  Angstroms (LAYER_C), one atom on the mirror plane z = 1/2;
- energy_nobkg: PbSO4 by energy-dispersive X-rays without background, so that most points
  have no calculated intensity at all.

Sources: |F|^2 of cctbx's direct summation with neutron scattering lengths (as in
tools/gen_whole_job_fixtures.py, whose pieces are used here), cctbx's unique reflections and
multiplicities; numpy positions, Lorentz factors and pseudo-Voigt peaks of unit area (profile
5) whose Gaussian FWHM^2 is U tan^2 theta + V tan theta + W plus the square of the layer
broadening of a reflection off the stacking row, 2 (180/pi) lambda d l c*^2 / cos theta
(degrees), with the polynomial background B0; the energy-dispersive pattern as in
tools/gen_whole_job_fixtures.py (E = Zero + StE1/d, Lorentz factor d^2, pseudo-Voigt peaks with
FWHM^2 = U E^2 + V E + W, f' and f'' of silver K-alpha1), without its background.

Run with Debian's /usr/bin/python3 from any directory (the noise has a fixed seed):

    /usr/bin/python3 tools/gen_layer_job_fixture.py
"""
import math
import os

import numpy as np

from gen_whole_job_fixtures import (OUT, PBSO4, atom_rows, cell_rows, counts, ed_pattern, pseudo_voigt, reflections,
                                    write_expected, write_free)

# Sr on 1a, Ti on 1b (z = 1/2, the mirror plane), O1 on 1c, O2 on 4i with a free z.
LAYERED = dict(group="P 4/m m m", cell=(3.90, 3.90, 6.30, 90, 90, 90), z=1, formula={"Sr": 1, "Ti": 1, "O": 3},
               atoms=[("Sr", "Sr", (0.0, 0.0, 0.0), 0.50), ("Ti", "Ti", (0.5, 0.5, 0.5), 0.40),
                      ("O1", "O", (0.5, 0.5, 0.0), 0.60), ("O2", "O", (0.0, 0.5, 0.30), 0.70)])


def layered():
    lam, zero, wdt, b0 = 1.5, 0.02, 8.0, 60.0
    U, V, W, eta = 0.10, -0.20, 0.20, 0.30
    scale = 60.0
    a, c = LAYERED["cell"][0], LAYERED["cell"][2]
    x = 10.0 + 0.05 * np.arange(2201)
    dmin = lam / (2 * math.sin(math.radians(min(x[-1] + 2, 179.0) / 2)))
    yc = np.full_like(x, b0)
    for h, F2, m, d in reflections(LAYERED, dmin, 100.0):
        th = math.asin(lam / (2 * d))
        L = 1 / (2 * math.sin(th) ** 2 * math.cos(th))
        H2 = U * math.tan(th) ** 2 + V * math.tan(th) + W
        if h[0] != 0 or h[1] != 0:
            H2 += (2 * math.degrees(1.0) * lam * d * h[2] / (c * c) / math.cos(th)) ** 2
        yc += scale * F2 * m * L * pseudo_voigt(x - (2 * math.degrees(th) + zero), math.sqrt(H2), eta, wdt)
    y = counts(yc, 1208)
    write_free(os.path.join(OUT, "layer", "layer.dat"), 10.0, 0.05, y,
               "Layered tetragonal structure, neutrons 1.5 A: tools/gen_layer_job_fixture.py")
    z_o2 = LAYERED["atoms"][3][2][2]
    write_expected("layer", ["The layered structure (layer.pcr on layer.dat, z in Angstroms along c): the",
                             "generating values, z in Angstroms. Ti on the mirror plane keeps z = c/2, so it has",
                             "no z to refine."],
                   [("Zero_pat1", zero), ("Scale_ph1_pat1", scale), ("Cell_A_ph1_pat1", a), ("Cell_C_ph1_pat1", c),
                    ("Z_O2_ph1", z_o2 * c)])
    print("layer: max %d counts, z(O2) = %.4f A" % (y.max(), z_o2 * c))


def energy_without_background():
    zero, ste1 = 0.05, 71.0
    U, V, W, eta = 4.0e-5, 0.0, 0.02, 0.3
    scale, wdt = 4.0e-3, 3.0
    x = 20.0 + 0.02 * np.arange(3001)
    yc = ed_pattern(x, 0.0, zero, ste1, U, V, W, eta, scale, wdt)
    # Counts ten times those of the job with background: with the counts as their own variances
    # (the free format's rule) a scale fitted to low counts comes out low by about 1/count.
    y = counts(yc, 1209)
    write_free(os.path.join(OUT, "energy_nobkg", "ed0.dat"), 20.0, 0.02, y,
               "PbSO4 energy-dispersive X-rays, no background: tools/gen_layer_job_fixture.py")
    write_expected("energy_nobkg", ["PbSO4 by energy-dispersive X-rays without background (ed0.pcr on ed0.dat,",
                                    "energies in keV): the generating values."],
                   [("Zero_pat1", zero), ("Scale_ph1_pat1", scale)] + cell_rows(PBSO4["cell"]) + atom_rows(PBSO4))
    print("energy_nobkg: max %d counts, %d points without intensity" % (y.max(), int((yc == 0).sum())))


def own_note(folder):
    """The expected file names this script as its writer."""
    path = os.path.join(OUT, folder, "expected.tsv")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("tools/gen_whole_job_fixtures.py", "tools/gen_layer_job_fixture.py"))


if __name__ == "__main__":
    layered()
    energy_without_background()
    for folder in ("layer", "energy_nobkg"):
        own_note(folder)
