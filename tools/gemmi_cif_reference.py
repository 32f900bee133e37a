"""gemmi's reading of a CIF structure written as a .ref file, shared by the CIF fixture scripts
(gen_cif_structure_fixtures.py, gen_cif_real_fixtures.py). Imported by scripts in this folder,
run with Debian's /usr/bin/python3 (python3-gemmi).

Layout of a .ref file: "cell a b c alpha beta gamma", "ops N" (the operators the caller
chose, centrings included), then per atom site "atom label x y z occ U_iso mult" and, for
anisotropic sites, the betas 2 pi^2 a*_i a*_j U_ij in the order 11 22 33 12 13 23, from
gemmi's U and reciprocal cell. The multiplicity counts the distinct images of the site under
the operators, modulo lattice translations, within 1e-4."""
import math

import gemmi

BETA_PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]


def multiplicity(ops, fract):
    images = []
    for op in ops:
        p = op.apply_to_xyz([fract.x, fract.y, fract.z])
        p = [v - math.floor(v + 1e-6) for v in p]
        if not any(all(min(abs(a - b), 1 - abs(a - b)) < 1e-4 for a, b in zip(p, q)) for q in images):
            images.append(p)
    return len(images)


def site_line(site, ops, ar):
    s = site
    line = "atom %s %.6f %.6f %.6f %.6f %.6f %d" % (s.label, s.fract.x, s.fract.y, s.fract.z, s.occ, s.u_iso,
                                                   multiplicity(ops, s.fract))
    if s.aniso.nonzero():
        u = [s.aniso.u11, s.aniso.u22, s.aniso.u33, s.aniso.u12, s.aniso.u13, s.aniso.u23]
        betas = [2 * math.pi ** 2 * ar[i] * ar[j] * uij for (i, j), uij in zip(BETA_PAIRS, u)]
        line += " " + " ".join("%.8f" % b for b in betas)
    return line


def write_reference(path, st, ops):
    """Writes beside the CIF at path (its name with .ref for .cif) gemmi's small structure st
    read under the operators ops."""
    c = st.cell
    rec = c.reciprocal()
    ar = [rec.a, rec.b, rec.c]
    out = ["cell %.6f %.6f %.6f %.6f %.6f %.6f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma),
           "ops %d" % len(ops)]
    out += [site_line(s, ops, ar) for s in st.sites]
    with open(path[:-4] + ".ref", "w") as f:
        f.write("\n".join(out) + "\n")
