#!/usr/bin/python3
"""Peak positions of the calculator's X-ray jobs from pymatgen's XRDCalculator
(pattern_calculator/tests/data/selvora_peaks.txt): for each structure the 2theta of every
peak pymatgen finds at the Cu K-alpha1 wavelength (1.5406 A) from 10 to 120 degrees, with
the Miller indices of one reflection of the peak and pymatgen's relative intensity.

Structures (space group, cell, atoms as the calculator's job takes them):
  srtio3     P m -3 m, a = 3.905: Sr 1/2 1/2 1/2, Ti 0 0 0, O 1/2 0 0
  p21c       P 1 21/c 1, a 7.12, b 5.43, c 9.81, beta 104.3: Cu, O and C on general positions
  i4mmm      I 4/m m m, a 3.9625, c 13.0168: Ba 0 0 0, Fe 0 1/2 1/4, As 0 0 0.3545 (BaFe2As2)

Lines: case NAME / group HM / cell a b c alpha beta gamma / atom LABEL ELEMENT x y z /
peak 2THETA h k l RELATIVE_INTENSITY / end.
Run: /usr/bin/python3 tools/gen_selvora_peaks.py   (python3-pymatgen)
"""
import os

from pymatgen.analysis.diffraction.xrd import XRDCalculator
from pymatgen.core import Lattice, Structure

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "pattern_calculator", "tests", "data", "selvora_peaks.txt")

CASES = [
    ("srtio3", "P m -3 m", "Pm-3m", (3.905, 3.905, 3.905, 90, 90, 90),
     [("Sr", "Sr", 0.5, 0.5, 0.5), ("Ti", "Ti", 0.0, 0.0, 0.0), ("O", "O", 0.5, 0.0, 0.0)]),
    ("p21c", "P 1 21/c 1", "P2_1/c", (7.12, 5.43, 9.81, 90, 104.3, 90),
     [("Cu1", "Cu", 0.2412, 0.1177, 0.3624), ("O1", "O", 0.4120, 0.3320, 0.1841), ("C1", "C", 0.0812, 0.6091, 0.0633)]),
    ("i4mmm", "I 4/m m m", "I4/mmm", (3.9625, 3.9625, 13.0168, 90, 90, 90),
     [("Ba", "Ba", 0.0, 0.0, 0.0), ("Fe", "Fe", 0.0, 0.5, 0.25), ("As", "As", 0.0, 0.0, 0.3545)]),
]


def main():
    lines = ["# Peak positions from pymatgen's XRDCalculator (Cu K-alpha1 1.5406 A), written by",
             "# tools/gen_selvora_peaks.py", ""]
    calc = XRDCalculator(wavelength=1.5406)
    for name, hm, pmg_symbol, cell, atoms in CASES:
        lattice = Lattice.from_parameters(*cell)
        s = Structure.from_spacegroup(pmg_symbol, lattice, [a[1] for a in atoms], [a[2:] for a in atoms])
        pattern = calc.get_pattern(s, two_theta_range=(10, 120))
        lines += ["case %s" % name, "group %s" % hm, "cell %s" % " ".join("%.4f" % v for v in cell)]
        for lab, el, x, y, z in atoms:
            lines.append("atom %s %s %.4f %.4f %.4f" % (lab, el, x, y, z))
        for tt, inten, hkls in zip(pattern.x, pattern.y, pattern.hkls):
            h = hkls[0]["hkl"]
            h3 = (h[0], h[1], h[-1])  # pymatgen gives four indices for hexagonal cells
            lines.append("peak %.5f %d %d %d %.4f" % (tt, h3[0], h3[1], h3[2], inten))
        lines += ["end", ""]
    with open(OUT, "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
