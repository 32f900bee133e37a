#!/usr/bin/python3
"""Golden phase sections of the run set-up (refinement/tests/data/setup_phase_golden/): the
.out, .sum and .sym texts that the phase loop writes (phase header and its lines in each
pattern, phase data, symmetry operators, atom tables with the site symmetry and orbits, the
multiple-cell matrix and the composition) for the phases of hand-made control files in
refinement/tests/data/pcr/.

Each fixture below states the control file's values again (they are not read from it), with
the operator texts of the group's table rows and the group's operators as the library lists
them; the functions of this script choose the lines item by item, derive the multiplicities,
site point groups and orbits from the operators, the masses from python3-periodictable and the
composition from those in single precision, and every line is written by gfortran with the
layout of its format (through the writer of tools/gen_setup_listing_fixtures.py). The library's
space-group printout, checked against gfortran by its own fixtures, stands as the line
"@spacegroup <phase>", which kv_setup_phase_sections_test replaces by the library's printout.

Run with Debian's python3, gfortran and python3-periodictable installed:
    /usr/bin/python3 tools/gen_setup_phase_sections.py
The output is byte-identical when re-run.
"""
import fractions
import os
import subprocess
import sys

import numpy as np
import periodictable

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_setup_listing_fixtures import Listing, R, S  # noqa: E402
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_phase_golden")
f32 = np.float32
DASH = " " + "-" * 80


def parse_op(text):
    """Rotation (3x3 integers) and translation (fractions) of an operator "x+1/2,-y,z"."""
    rot, tr = [], []
    for part in text.split(","):
        row, t, sign, i = [0, 0, 0], fractions.Fraction(0), 1, 0
        tokens = part.replace("-", "+-").split("+")
        for tok in tokens:
            if not tok:
                continue
            s = -1 if tok.startswith("-") else 1
            tok = tok.lstrip("-")
            if tok in "xyz":
                row["xyz".index(tok)] = s
            else:
                t += s * fractions.Fraction(tok)
        rot.append(row)
        tr.append(t)
    return np.array(rot), tr


def apply(op, x):
    rot, tr = op
    return [f32(sum(f32(rot[i][j]) * x[j] for j in range(3)) + f32(float(tr[i]))) for i in range(3)]


def modulo(v):
    v = f32(v) - f32(np.floor(v))
    return f32(0) if v >= f32(1) else v


def same(a, b, eps=0.001):
    """Equal modulo lattice translations within eps."""
    for i in range(3):
        d = float(a[i]) - float(b[i])
        if abs(d - round(d)) > eps:
            return False
    return True


def xyz_text(rot, tr):
    """Operator text as the library writes it: "x+1/2,-y+1/2,-z+1/2"."""
    parts = []
    for i in range(3):
        s = ""
        for j in range(3):
            if rot[i][j]:
                s += ("-" if rot[i][j] < 0 else ("+" if s else "")) + "xyz"[j]
        t = tr[i]
        if t:
            s += ("+" if t > 0 else "-") + str(abs(t))
        parts.append(s)
    return ",".join(parts)


# ---- the phase loop -----------------------------------------------------------------------------

JOB_TYPES = {0: "    X-ray diffraction data", 1: "    Neutron diffraction data", -1: "    Neutron T.O.F. diffraction data",
             4: "    Electron diffraction data"}


def model_lines(L, fx):
    jbt, ph = fx["jbt"], fx["ph"]
    if jbt == 1:
        L.w(["out"], "(a)", " => Magnetic Structure Refinement")
        L.w(["sum"], "(a,i2)", " => Magnetic Structure Refinement for phase:", ph)
    if jbt == -1:
        L.w(["out"], "(a)", " => Magnetic Structure Refinement (Spherical)")
        L.w(["sum"], "(a,a,i2)", " => Magnetic Structure Refinement (Spherical)", " for phase:", ph)
    if abs(jbt) == 15:
        L.w(["out"], "(a)", " => Modulated structure description")
    if abs(jbt) in (10, 15):
        text = (" => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement" if jbt < 0 else
                " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement")
        L.w(["out"], "(a)", text)
        L.w(["sum"], "(a,a,i2)", text, " for phase:", ph)
    if fx.get("hel") == 2:
        L.w(["out"], "(a/a/a/a/a)", " => Multi Helical structure described in real space",
            "    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)",
            "    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}",
            "    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)",
            "    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix")
        L.w(["sum"], "(a,i2)", " => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ", ph)
    if abs(jbt) == 4:
        L.w(["out"], "(a)", " => Structural model: Rigid-Body refinement")
        L.w(["sum"], "(a,i2)", " => Rigid-Body refinement for phase:", ph)
        L.w(["out"], "(//a,i2)", " ==>  Rigid Body constraints for phase ", ph)
        L.w(["out"], "(a/5x,a/a/a/)", "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==",
            S("Rigid groups, TLS and Z-matrix constraints of the Korvalin Suite refinement", 72),
            "                 See Korvalin Manual for more informations",
            "                 =========================================")
    if abs(jbt) == 6:
        L.w(["out"], "(a)", " => Structural model: Structure refinement in terms of amplitudes of symmetry modes")
        L.w(["sum"], "(a,i2)", " => Structure refinement in terms of amplitudes of symmetry modes for phase:", ph)
    if abs(jbt) == 5:
        L.w(["out"], "(a)", " => Magnetic model provided by user")
        L.w(["sum"], "(a,i2)", " => Magnetic model provided by user for phase:", ph)
        conical_comments(L, ph)
    if fx.get("time_reversal"):
        L.w(["out"], "(a)", " => Time reversal operations used to describe magnetic symmetry")


def conical_comments(L, ph):
    L.w(["out"], "(a,i3)", " ==> Comments on Magnetic Refinement of phase:", ph)
    for t in ["    Magnetic structure factor calculated for a conical", "    structure following the reference:", " ",
              "  -> Conical spiral configurations of magnetic moments, PhysRev 126(2),556 (1962)", " ",
              "  -> P6 is the magnetic moment of the atom (in Bohr magnetons)",
              "  -> P7 is the half-angle cone of the atom (degrees)", "  -> P8 is the magnetic phase of the atom ",
              "  -> P9    of the first atom correspond to Phi", "  -> P10   of the first atom correspond to Theta",
              "  (Phi,Theta) are the spherical angles(degrees) of the cone axis", " "]:
        L.w(["out"], "(a)", t)
    L.w(["out"], "(a/a/a/a/a)", "   It is recommended to generate the reflections using L-1 as ",
        "   Space group symbol and use for conical structures the value",
        "   IRF=0 (Generates satellites+ fundamentals). For a pure helix", "   IFR=-1 (only satellites are generated)",
        "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)")
    L.w(["out"], "(a/)", "   ")


def domains(L, fx):
    doms = fx.get("domains", [])
    if not doms:
        return
    L.w(["out", "sum"], "(a,i2)", " => Magnetic Domains read for phase:", fx["ph"])
    chiral = isinstance(doms[0][1], tuple)
    if chiral:
        L.w(["out"], "(a)", "    Chirality domains are included for this phase")
    for d, (matrix, pop, code) in enumerate(doms, 1):
        if chiral:
            L.w(["out"], "(a,i2,2(a,2f12.4))", "      Matrix of Magnetic Domain #:", d, " -> Populations: ",
                *[R(v) for v in pop], "  Codes:", *[R(v) for v in code])
        else:
            L.w(["out"], "(a,i2,2(a,f12.4))", "      Matrix of Magnetic Domain #:", d, " -> Population: ", R(pop),
                "  Code:", R(code))
        for row in matrix:
            L.w(["out"], "(a,3i4)", " " * 20, *row)


def header(L, fx):
    L.w(["out"], "(a)", DASH)
    L.w(["out"], "(a,i2/a,a70)", " => Phase  No.", fx["ph"], "      ", S(fx["name"], 164))
    L.w(["out"], "(a)", DASH)
    for p, pc in enumerate(fx["patterns"], 1):
        L.w(["out", "sum"], "(a,i3)", " =>-------> Pattern#", p)
        if pc["jtyp"] != pc["job"]:
            L.w(["out", "sum"], "(a,i2)", " => Different job for phase:", fx["ph"])
            L.w(["out", "sum"], "(a)", S(JOB_TYPES[pc["jtyp"]], 80))
        if fx["jbt"] == 0:
            L.w(["out"], "(a)", " => Crystal Structure Refinement")
            L.w(["sum"], "(a,i2)", " => Crystal Structure Refinement for phase:", fx["ph"])
        if "layer" in fx:
            text = (" => Layered structure along " + ("a: x", "b: y", "c: z")[fx["layer"] - 1] +
                    "-coordinates in Angstroms trasformed to fractional ")
            L.w(["out"], "(a)", text)
            L.w(["sum"], "(a,i2)", text + "for phase:", fx["ph"])
        model_lines(L, fx)
        domains(L, fx)
        if abs(fx["jbt"]) == 2:
            L.w(["out"], "(a)", " => Profile Matching (fixed scale)")
            L.w(["sum"], "(a,i2)", " => Profile Matching (fixed scale) for phase:", fx["ph"])
            L.w(["out"], "(a)", " => Input data if irf=2: Integrated Intensities" if fx["jbt"] == 2 else
                " => Input data if irf=2: F(H)^2")
        if pc["npr"] != pc["pattern_npr"]:
            for u in ("out", "sum"):
                L.w([u], "(a,i4,a,i2)", " => The ", pc["npr"], "th profile function was selected for phase no. ",
                    fx["ph"])
        L.w(["out"], "(a,3f8.4)", " => Preferred orientation vector: ", *[R(v) for v in pc["pref"]])


def symmetry_block(L, fx, unit):
    g = fx["group"]
    if "file" in g:  # operators read from the control file
        laue, nmag = g["file"]
        L.w([unit], "(/a/)", " => Symmetry operators read from file")
        L.w([unit], "(a,i3,a,i3/)", "  => NUMSPG:", laue, " NMAGR:", nmag)
        L.w([unit], "(a,i4)", " -> The multiplicity of the general position is:", len(g["reduced"]))
        L.w([unit], "(a,a20)", " -> The structure is treated as", S(g["centre"], 25))
        L.w([unit], "(/a,a)", "  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation")
    else:
        L.w([unit], "(/a,a)", " => Symmetry information on space group: ", S(fx["symbol"], 20))
        L.w([unit], "(a,i4)", " -> The multiplicity of the general position is:", g["multiplicity"] if "multiplicity" in g else len(g["ops"]))
        L.w([unit], "(a,a)", " -> The space group is ", S(g["centre"], 25))
        L.w([unit], "(a,a51)", " -> Lattice type", S(g["lattice"], 51))
        L.w([unit], "(a/)", " -> Reduced set of symmetry operators:")
        L.w([unit], "(a,a)", "  No.  IT   Symmetry symbol    Rotation part", "     Associated Translation")
    for k, (row, symbol, rotation, op) in enumerate(g["reduced"], 1):
        _, tr = parse_op(op)
        L.w([unit], "(i4,a,i2,a,a14,a,a14,a,3f8.4,a)", k, ": (", row, ") ", S(symbol, 14), " --> ",
            S(rotation, 10), " + {", *[R(float(t)) for t in tr], "}")
        for j, (displacement, phase) in enumerate(g.get("displacements", {}).get(k, []), 1):
            L.w([unit], "(4x,a,i2,a,a13,a,f12.4)", "  (", j, "): ", S(displacement, 19), " DPhas: ", R(phase))
        for j, (moment, phase) in enumerate(g.get("moments", {}).get(k, []), 1):
            L.w([unit], "(4x,a,i2,a,a13,a,f12.4)", "  (", j, "): ", S(moment, 19), " MPhas: ", R(phase))
        for real, imag in g.get("basis", {}).get(k, []):
            for title, vectors in (("  Basis Vectors (Real) : ", real), ("  Basis Vectors (Imag) : ", imag)):
                if vectors is None:
                    continue
                items = [title]
                for v in vectors:
                    items += ["("] + [R(c) for c in v] + [") "]
                L.w([unit], "(1x,a,6(a,3f8.4,a)/26x,6(a,3f8.4,a))", *items)
    if "indicators" in g:
        L.w([unit], "(/a)", " => Real(0)-Imaginary(1) indicators of basis functions coefficients")
        items = []
        for b, c in enumerate(g["indicators"], 1):
            items += ["  C", b, ":", c, ","]
        L.w([unit], "(4x,9(a,i1,a,i1,a))", *items)
    if "magnetic_centre" in g:
        L.w([unit], "(/a/)", " => The magnetic structure is %s" % g["magnetic_centre"])


def phase_data(L, fx):
    L.w(["out"], "(/a,i2)", " =>-------> Data for PHASE:", fx["ph"])
    if abs(fx["jbt"]) in (1, 5):
        L.w(["out"], "(a,i4/a,i4/a,i4)", " => Number of atoms: ", len(fx["atoms"]),
            " => Number   of   distance    constraints: ", fx["dis"], " => Number of magnetic moment constraints: ",
            fx["mom"])
    else:
        L.w(["out"], "(a,i4/a,i4/a,i4)", " => Number of atoms: ", len(fx["atoms"]),
            " => Number of distance  constraints: ", fx["dis"], " => Number of angle     constraints: ", fx["ang"])
    symmetry_block(L, fx, "out")
    L.w(["out"], "(a)", "@spacegroup %d" % fx["ph"])
    if fx["sym"]:
        L.w(["sym"], "(/a)", "            --------------------------------")
        L.w(["sym"], "(a,i2)", "            SYMMETRY INFORMATION ON PHASE:", fx["ph"])
        L.w(["sym"], "(a/)", "            --------------------------------")
        symmetry_block(L, fx, "sym")
        L.w(["sym"], "(a)", "@spacegroup %d" % fx["ph"])
        L.w(["sym"], "(/a)", "       -------------------------------------------------")
        L.w(["sym"], "(a,i2)", "       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:", fx["ph"])
        L.w(["sym"], "(a/)", "       -------------------------------------------------")


def orbit(fx, x):
    ops = [parse_op(o) for o in fx["group"]["ops"]]
    points, producers = [], []
    for k, op in enumerate(ops, 1):
        y = [modulo(v) for v in apply(op, x)]
        if not any(same(y, p) for p in points):
            points.append(y)
            producers.append(k)
    stabiliser = []
    for k, op in enumerate(ops, 1):
        y = apply(op, x)
        if same(y, x):
            shift = [fractions.Fraction(round(float(x[i]) - float(y[i]))) for i in range(3)]
            stabiliser.append((k, [op[1][i] + shift[i] for i in range(3)]))
    return points, producers, stabiliser


def site_symmetry(L, fx, atom, mult, points, producers, stabiliser):
    label, x = atom["label"], [f32(v) for v in atom["x"]]
    L.w(["sym"], "(/a,a,a,3f10.5,a,i3)", "  -> Information on Atom: ", S(label, 6), " at position: ",
        *[R(v) for v in x], "  Multiplicity: ", mult)
    ops = fx["group"]["ops"]
    if len(stabiliser) >= 2:
        L.w(["sym"], "(a)", "     List of symmetry operators and symmetry elements of the site point group:")
        for i, (k, tr) in enumerate(stabiliser[1:], 2):
            rot, own = parse_op(ops[k - 1])
            assert tr == own, "shifted stabiliser operators need their own symbol in the fixture"
            L.w(["sym"], "(a,i2,a,t20,a,t50,a)", "     Operator ", i, ": ", S(xyz_text(rot, tr), 40),
                fx["group"]["symbols"][k])
        if fx["aut"]:
            L.w(["sym"], "(a,3f10.4)", "     Codes for atom coordinates  (Automatic Constraints):", *[R(0)] * 3)
            L.w(["sym"], "(a,6f10.4)", "     Codes for anisotropic betas (Automatic Constraints):", *[R(0)] * 6)
    else:
        L.w(["sym"], "(a)", "     The above atom is in a general position (no constraints in atom positions)")
    L.w(["sym"], "(/a,a/)", "     --> Complete orbit of the atom: ", S(label, 6))
    for j, (p, k) in enumerate(zip(points, producers), 1):
        L.w(["sym"], "(a,i3,a,t20,3f9.5,4x,a)", "         " + label + "(", j, ")", *[R(v) for v in p], ops[k - 1])


def atom_table(L, fx):
    L.w(["out"], "(/a/a/a)", " => Initial parameters ==>",
        " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
        "                             B11       B22       B33       B12       B13       B23")
    order = f32(len(fx["group"]["ops"]))
    for a in fx["atoms"]:
        x = [f32(v) for v in a["x"]]
        site = list(x)
        if "layer" in fx:  # the site's symmetry from the layer coordinate as a fraction of the edge
            k = fx["layer"] - 1
            site[k] = f32(site[k] / f32(fx["cell"][k]))
        points, producers, stabiliser = orbit(fx, site)
        mult = len(points)
        a["mult"] = mult
        a["site_occ"] = f32(a["occ"]) / (f32(mult) / order)
        if fx["sym"]:
            site_symmetry(L, fx, a, mult, points, producers, stabiliser)
        L.w(["out"], "(1x,a,1x,a,12x,5f10.5,7x,4i5)", S(a["label"], 6), S(a["type"], 4), *[R(v) for v in x],
            R(a["b"]), R(a["occ"]), a.get("in", 0), a.get("fin", 0), a.get("spc", 0), mult)
        L.w(["out"], "(17x,a,5f10.5)", "Codes: ", *[R(v) for v in a.get("codes", (0,) * 5)])
        icod = abs(a.get("icod", 0))
        if icod in (2, 5):
            L.w(["out"], "(17x,a,6f10.5)", "Betas: ", *[R(v) for v in a.get("betas", (0,) * 6)])
            L.w(["out"], "(17x,a,6f10.5)", "Codes: ", *[R(v) for v in a.get("beta_codes", (0,) * 6)])
        if icod == 4:
            for g in range(2):
                L.w(["out"], "(17x,a,7f10.5)", "Formf: ", *[R(v) for v in a["formf"][7 * g:7 * g + 7]])
                L.w(["out"], "(17x,a,7f10.5)", "Codes: ", *[R(0)] * 7)
            if a["type"].startswith("SASH"):
                harmonic_lines(L, a["harmonics"])


MAGNETIC_HEADS = {
    "P": (" => Initial parameters ==>",
          " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
          "                            THETA       PHI       P11       P13       P14       P15       P12"),
    "R": (" => Initial parameters ==>",
          " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
          "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase"),
    "H": (" => Initial parameters ==>",
          " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
          "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase"),
    "C": (" => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
          " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
          "                              C4        C5        C6        C7        C8       C9     MagPhase"),
    "M": (" => Initial parameters ==>",
          " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
          "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase"),
}


DENSITY_TEXTS = {
    "MULT": [" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
             "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
             "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
             "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
             "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"],
    "DIPO": [" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
             "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"],
    "QUAD": [" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
             "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)", "     Phi(21-), A(20+), Phi(20+), Zeff"],
    "HXAP": [" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
             "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
             "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"],
    "DISP": [" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
             "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)", "     Phi(00+), Zeff(p),  Zeff(s)"],
}


def harmonic_lines(L, harmonics):
    kind, n, matrix, terms = harmonics
    L.w(["out"], "(2x,a,a,a,i3)", "Symmetry Adapted Spherical Harmonics: ", S(kind, 4), "   Number of coefficients: ", n)
    L.w(["out"], "(2x,a)", "Transformation matrix to local cartesian axes: ")
    for row in matrix:
        L.w(["out"], "(15x,3f10.4)", *[R(v) for v in row])
    per = {"ylmp": 3, "klj": 2}.get(kind.strip(), 0)
    if per:
        L.w(["out"], "(2x,a,12(%di3,2x))" % per, "Indices of ylmp (l,m,p): " if per == 3 else "Indices of Klj (l,j): ",
            *[t for term in terms for t in term])


def density_lines(L, a):
    kind = a["type"]
    for t in DENSITY_TEXTS[kind]:
        L.w(["out"], "(2x,a)", t)
    exponents, frame = a["density"]
    if kind == "MULT":
        L.w(["out"], "(2x,a,6i3)", " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", *exponents)
    elif kind == "DISP":
        L.w(["out"], "(2x,a,2i3)", " Radial Model (np, ns):", *exponents)
    else:
        L.w(["out"], "(2x,a,i3)", " Radial Model (n):", exponents[0])
    if isinstance(frame, str):
        L.w(["out"], "(2x,a)", " Local cartesian axes obtained from the following info: ")
        L.w(["out"], "(2x,a)", " -> V1 V2  Atoms 1->4 : " + frame)
    else:
        angle, axis = frame
        L.w(["out"], "(2x,a)", " Rotation to local cartesian axes: ")
        L.w(["out"], "(15x,a,f8.4,a,3f8.4)", " -> Angle: ", R(angle), "    -> Axis: ", *[R(v) for v in axis])


def general_table(L, fx):
    L.w(["out"], "(/a/a)", " => Initial parameters ==>",
        " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult")
    order = f32(fx["group"]["multiplicity"])
    for a in fx["atoms"]:
        a["site_occ"] = f32(a["occ"]) / (f32(a["mult"]) / order)
        L.w(["out"], "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,i8,2i5)", S(a["label"], 6), S(a["type"], 4), a["mag"],
            a["vek"], *[R(v) for v in a["x"]], R(a["b"]), R(a["occ"]), a["icod"], a["spc"], a["mult"])
        L.w(["out"], "(17x,a,5f10.2)", "Codes: ", *[R(0)] * 5)
        icod = a["icod"]
        if icod in (1, 3):
            L.w(["out"], "(16x,a,7f10.5)", "Mag Par ", *[R(v) for v in a["magpar"]])
            L.w(["out"], "(17x,a,7f10.2)", "Codes: ", *[R(v) for v in a["magpar_codes"]])
        if icod in (2, 3, 5):
            L.w(["out"], "(17x,a,6f10.5)", "Betas: ", *[R(v) for v in a["betas"]])
            L.w(["out"], "(17x,a,6f10.2)", "Codes: ", *[R(0)] * 6)
        if icod in (4, 5):
            formf = a["formf"]
            for g in range(len(formf) // 7):
                L.w(["out"], "(17x,a,7f10.5)", "Formf: ", *[R(v) for v in formf[7 * g:7 * g + 7]])
                L.w(["out"], "(17x,a,7f10.5)", "Codes: ", *[R(0)] * 7)
            if a["type"] == "SASH":
                harmonic_lines(L, a["harmonics"])
            if a["type"] in DENSITY_TEXTS:
                density_lines(L, a)


def wave_table(L, fx):
    L.w(["out"], "(/a/a)", " => Initial parameters ==>",
        " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ")
    for a in fx["atoms"]:
        waves = a.get("waves", [])
        L.w(["out"], "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,2i4,i5)", S(a["label"], 6), S(a["type"], 4), a["mag"], a["vek"],
            *[R(v) for v in a["x"]], R(a["b"]), R(a["occ"]), a["icod"], len(waves), a["mult"])
        L.w(["out"], "(17x,a,5f10.2)", "Codes: ", *[R(0)] * 5)
        if a["icod"] not in (0, 2, 4):
            L.w(["out"], "(16x,a,7f10.5)", "Mag Par ", *[R(v) for v in a["magpar"]])
            L.w(["out"], "(17x,a,7f10.2)", "Codes: ", *[R(v) for v in a["magpar_codes"]])
        for values, dep, dvek in waves:
            L.w(["out"], "(17x,a,7f10.5,2i4)", "depla: ", *[R(v) for v in values], dep, dvek)
            L.w(["out"], "(17x,a,7f10.2)", "Codes: ", *[R(0)] * 7)


def rigid_table(L, fx):
    """The rigid-body table: 16 slots per atom, the angular ones in F10.3 for groups given in
    degrees; the multiplicity from the group's operators."""
    L.w(["out"], "(/a//a/a/a/a//a/a/)", " => Initial parameters ==>",
        " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
        "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
        "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
        "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY",
        " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
        "                               P9       P10       P11       P12       P13       P14       P15       P16")
    order = f32(len(fx["group"]["ops"]))
    for a in fx["atoms"]:
        x = [f32(v) for v in a["x"]]
        a["mult"] = len(orbit(fx, x)[0])
        a["site_occ"] = f32(a["occ"]) / (f32(a["mult"]) / order)
        p = [R(v) for v in a["x"]] + [R(a["b"]), R(a["occ"])] + [R(v) for v in a["slots"]]
        L.w(["out"], "(1x,a,1x,a,12x,6f10.5,2f10.3,2i5)" if a["degrees"] else "(1x,a,1x,a,12x,8f10.5,2i5)",
            S(a["label"], 6), S(a["type"], 4), *p[:8], 0, a["mult"])
        L.w(["out"], "(17x,a,8f10.2)", "Codes: ", *[R(0)] * 8)
        L.w(["out"], "(17x,a,f10.5,2f10.3,3f10.5,2f10.3)" if a["degrees"] else "(17x,a,8f10.5)", " P9--> ", *p[8:16])
        L.w(["out"], "(17x,a,7f10.2)", "Codes: ", *[R(0)] * 7)


def magnetic_key(fx):
    """The column heads of a magnetic table: P (|Jbt| 5), R / H (Jbt -1, Hel 2), M / C (Jbt 1, Isy -2)."""
    jbt = fx["jbt"]
    if abs(jbt) == 5:
        return "P"
    if jbt == -1:
        return "H" if fx.get("hel") == 2 else "R"
    return "C" if fx.get("isy") == -2 else "M"


def magnetic_table(L, fx):
    key = magnetic_key(fx)
    L.w(["out"], "(/a/a/a)", *MAGNETIC_HEADS[key])
    tag = "P9-15->" if key == "P" else "       " if (fx.get("isy") == -2 or fx.get("hel") == 2) else " Imm-> "
    for a in fx["atoms"]:
        L.w(["out"], "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5,i5)", S(a["label"], 6), S(a["type"], 4), a["mag"], a["vek"],
            *[R(v) for v in a["x"]], R(a["b"]), R(a["occ"]), *[R(v) for v in a["moment"]])
        L.w(["out"], "(17x,a,8f10.2)", "Codes: ", *[R(v) for v in a["codes"]])
        L.w(["out"], "(17x,a,7f10.5)", tag, *[R(v) for v in a["more"]])
        L.w(["out"], "(17x,a,7f10.5)", "Codes: ", *[R(v) for v in a["more_codes"]])


def element_mass(fx, symbol):
    """The element's mass: the fixture's where the library's table differs from
    periodictable's, 0 for a symbol that names no element."""
    if symbol in fx.get("masses", {}):
        return fx["masses"][symbol]
    element = getattr(periodictable, symbol.capitalize(), None) if symbol else None
    return element.mass if element is not None and hasattr(element, "mass") else 0.0


def composition(L, fx):
    atoms = fx["atoms"]
    F = atoms[0]["site_occ"]
    if len(atoms) >= 2 and sum(abs(float(f32(p) - f32(q))) for p, q in zip(atoms[0]["x"], atoms[1]["x"])) < 0.001:
        F = f32(F + atoms[1]["site_occ"])
    total = f32(0)
    for a in atoms:
        total = f32(total + a["site_occ"])
    mean = f32(total / f32(len(atoms)))
    L.w(["out"], "(/a/a/a)", " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
        "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
        "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)")
    if mean < f32(0.9999999):
        L.w(["out"], "(a)", "    The phase contains sites partially occupied")
    elif mean >= f32(1):
        L.w(["out"], "(a,f8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", R(F))
    s_mass = f32(0)
    for a in atoms:
        icod = a.get("icod", 0)
        source = a["type"][1:3] if icod == 1 else a["label"][:2] if icod == 4 else a["type"][:2]
        symbol = source.upper().ljust(2)
        if not ("A" <= symbol[1] <= "Z"):
            symbol = symbol[0] + " "
        if F != 0:  # a first site of zero occupation leaves the occupations as they are
            a["site_occ"] = f32(a["site_occ"] / F)
        w = f32(element_mass(fx, symbol.strip()))
        if icod == 4 and not a["type"].startswith("MULT"):
            w = f32(f32(a["formf"][1]) * w)  # the mass factor of the form-factor line
        s_mass = f32(s_mass + f32(f32(a["mult"]) * a["site_occ"]) * w)
        L.w(["out"], "(5a,f10.4)", "      -> Atom: ", S(a["type"], 4), ",  Chemical element: ", symbol,
            "  Atomic Mass: ", R(w))
    atz = f32(f32(F * F) * s_mass)
    L.w(["out"], "(a,f10.2)", " => The suggested value of ATZ is", R(atz))
    L.w(["out"], "(a)", "    This value will be used for quantitative analysis and ouput to the PCR/NEW file")
    L.w(["out"], "(a)", " => The chemical content of the unit cell is: ")
    items = []
    for i, a in enumerate(atoms):
        items += [R(f32(a["mult"]) * a["site_occ"]), " ", S(a["type"], 4), "   " if i == len(atoms) - 1 else " + "]
    L.w(["out"], "(20(5x,10(f8.4,a,a,a)/))", *items)
    L.w(["out"], "(a)", " => The normalized site occupation numbers in % are: ")
    items = []
    for i, a in enumerate(atoms):
        items += [R(f32(100) * a["site_occ"]), " ", S(a["label"], 6), "   " if i == len(atoms) - 1 else " : "]
    L.w(["out"], "(20(10(5x,f8.4,a,a,a)/))", *items)
    a_, b_, c_ = (f32(v) for v in fx["cell"][:3])
    if fx["cell"][3:] == (90, 90, 90):
        volume = f32(f32(a_ * b_) * c_)
    else:
        ca, cb, cg = (np.cos(np.radians(v)) for v in fx["cell"][3:])
        volume = f32(float(a_) * float(b_) * float(c_) * np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg))
    rho = f32(f32(1.66058) * s_mass / volume)
    L.w(["out"], "(a,f8.3,a)", " => The density (volumic mass) of the compound is: ", R(rho), " g/cm3")
    L.w(["sum"], "(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", fx["ph"], " is: ", R(rho), " g/cm3")


def symmetry_modes(L, fx):
    """Polarisation vectors and amplitudes of a mode phase, then its multiple-cell matrix."""
    vectors, amplitudes = fx["modes"]
    L.w(["out"], "(/a)", " ==>  Polarisation Vectors of Symmetry Modes for each atom ")
    L.w(["out"], "(a,i4)", "      Number of vector modes: ", len(vectors))
    L.w(["out"], "(/a)", " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff")
    labels = {a["label"] for a in fx["atoms"]}
    for n, atm, irrep, v, coeff in vectors:
        L.w(["out"], "(i8,2(8x,a),2x,3f10.6,f12.6)", n, S(atm, 6), S(irrep, 12), *[R(c) for c in v], R(coeff))
    for n, atm, irrep, v, coeff in vectors:
        if atm not in labels:
            L.w(["out"], "(/a)", "  W A R N I N G! The following polarisation vector contribution not applied ")
            L.w(["out"], "(i8,2(8x,a),2x,3f10.6)", n, S(atm, 6), S(irrep, 12), *[R(c) for c in v])
            L.w(["out"], "(a)", "  The atom label " + atm.ljust(6) + " is not in the asymmetric unit! ")
    L.w(["out"], "(/a)", " ==>   Amplitudes of Symmetry Modes  ")
    L.w(["out"], "(a,i4)", "       Number of independent modes: ", len(amplitudes))
    L.w(["out"], "(/a)", "   Amplitude_Name         Amplitude_value      Refinement_code     ")
    for name, value, code in amplitudes:
        L.w(["out"], "(6x,a,3x,f14.6,10x,f10.4)", S(name, 14), R(value), R(code))
    if abs(fx.get("jdi", 0)) == 2:
        L.w(["out"], "(a)", " => Transformation Matrix for Multiple Cell coordinate calculations: ")
        L.w(["out"], "(a)", "    International Tables convention :   (a',b',c') = (a, b, c) . M " if fx["jdi"] == 2 else
            "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ")
        for row in fx["matrix"]:
            L.w(["out"], "(3f6.1,f8.5)", *[R(v) for v in row])


def phase_loop(L, fx):
    header(L, fx)
    phase_data(L, fx)
    if abs(fx["jbt"]) == 2 and not fx["atoms"]:
        return
    if fx["jbt"] == 0:
        atom_table(L, fx)
        composition(L, fx)
    elif abs(fx["jbt"]) == 4:
        rigid_table(L, fx)
        composition(L, fx)
    elif abs(fx["jbt"]) == 15:
        wave_table(L, fx)
    elif abs(fx["jbt"]) == 10:
        general_table(L, fx)
        composition(L, fx)
    elif abs(fx["jbt"]) == 6:
        # Outside Jdi 3 and 4 a mode phase has no atom table, so no multiplicity is computed
        # and its atoms count with site occupation 0 in the composition.
        for a in fx["atoms"]:
            a["mult"], a["site_occ"] = 0, f32(0)
        symmetry_modes(L, fx)
        composition(L, fx)
    else:
        magnetic_table(L, fx)


# ---- the fixtures ---------------------------------------------------------------------------------

PNMA = {
    "centre": "Centric (-1 at origin)",
    "lattice": "  P: { 000 }",
    # Table row, geometric symbol and rotation part of the reduced operators (the library's
    # table texts of rows 1, 4, 3 and 2) and each operator.
    "reduced": [(1, "  1", "( x, y, z)", "x,y,z"), (4, "  2 ( x, 0, 0)", "( x,-y,-z)", "x+1/2,-y+1/2,-z+1/2"),
                (3, "  2 ( 0, y, 0)", "(-x, y,-z)", "-x,y+1/2,-z"), (2, "  2 ( 0, 0, z)", "(-x,-y, z)", "-x+1/2,-y,z+1/2")],
    "ops": ["x,y,z", "x+1/2,-y+1/2,-z+1/2", "-x,y+1/2,-z", "-x+1/2,-y,z+1/2", "-x,-y,-z", "-x+1/2,y+1/2,z+1/2",
            "x,-y+1/2,z", "x+1/2,y,-z+1/2"],
    # Symmetry elements of the operators that fix a site of the fixtures.
    "symbols": {7: "m x,1/4,z"},
}


# The 24 reduced operators of F m -3 m: table row, geometric symbol and rotation part.
FM3M_REDUCED = [(row, symbol, rotation, op) for row, symbol, rotation, op in [
    (1, "  1", "( x, y, z)", "x,y,z"), (4, "  2 ( x, 0, 0)", "( x,-y,-z)", "x,-y,-z"),
    (3, "  2 ( 0, y, 0)", "(-x, y,-z)", "-x,y,-z"), (2, "  2 ( 0, 0, z)", "(-x,-y, z)", "-x,-y,z"),
    (9, " 3- ( x, x, x)", "( y, z, x)", "y,z,x"), (12, " 3- (-x, x,-x)", "(-y,-z, x)", "-y,-z,x"),
    (11, " 3- (-x,-x, x)", "( y,-z,-x)", "y,-z,-x"), (10, " 3- ( x,-x,-x)", "(-y, z,-x)", "-y,z,-x"),
    (5, " 3+ ( x, x, x)", "( z, x, y)", "z,x,y"), (8, " 3+ (-x,-x, x)", "(-z, x,-y)", "-z,x,-y"),
    (7, " 3+ ( x,-x,-x)", "(-z,-x, y)", "-z,-x,y"), (6, " 3+ (-x, x,-x)", "( z,-x,-y)", "z,-x,-y"),
    (14, "  2 ( x,-x, 0)", "(-y,-x,-z)", "-y,-x,-z"), (15, " 4- ( 0, 0, z)", "( y,-x, z)", "y,-x,z"),
    (16, " 4+ ( 0, 0, z)", "(-y, x, z)", "-y,x,z"), (13, "  2 ( x, x, 0)", "( y, x,-z)", "y,x,-z"),
    (24, "  2 (-x, 0, x)", "(-z,-y,-x)", "-z,-y,-x"), (21, " 4+ ( 0, y, 0)", "( z, y,-x)", "z,y,-x"),
    (22, "  2 ( x, 0, x)", "( z,-y, x)", "z,-y,x"), (23, " 4- ( 0, y, 0)", "(-z, y, x)", "-z,y,x"),
    (19, "  2 ( 0, y,-y)", "(-x,-z,-y)", "-x,-z,-y"), (18, "  2 ( 0, y, y)", "(-x, z, y)", "-x,z,y"),
    (17, " 4- ( x, 0, 0)", "( x, z,-y)", "x,z,-y"), (20, " 4+ ( x, 0, 0)", "( x,-z, y)", "x,-z,y")]]


def atom(label, typ, x, y, z, b, occ):
    return {"label": label, "type": typ, "x": (x, y, z), "b": b, "occ": occ}


def magnetic_atom(label, typ, mag, vek, values, codes, more, more_codes):
    """An atom of a magnetic table: x, y, z, B, occ and three moment slots, their codes, and the
    seven values of the second line (printed in the order the control file gives them)."""
    return {"label": label, "type": typ, "mag": mag, "vek": vek, "x": values[:3], "b": values[3], "occ": values[4],
            "moment": values[5:8], "codes": codes, "more": more, "more_codes": more_codes}


def p2_file(nmag, second="-x,y+1/2,-z"):
    """A 2-fold axis along b given as operators in the control file."""
    return {"file": (2, nmag), "centre": " non-centrosymmetric",
            "reduced": [(1, "  1", "( x, y, z)", "x,y,z"), (3, "  2 ( 0, y, 0)", "(-x, y,-z)", second)]}


MN1 = magnetic_atom("Mn1", "MN", 1, 0, (0.1, 0.2, 0.3, 0.5, 1.0, 1.5, -2.0, 3.0), (0, 0, 0, 0, 0, 11, 21, 0),
                    (0.5, 0.0, -0.5, 0.01, 0.02, 0.03, 0.25), (31, 0, 0, 0, 0, 0, 0))
FE2 = magnetic_atom("Fe2", "FE", 1, 1, (0.5, 0.5, 0.5, 0.4, 0.5, 4.0, 90.0, 45.0), (0,) * 8, (0.0,) * 7, (0,) * 7)
MN1_PLAIN = dict(MN1, more_codes=(0,) * 7)
# The library's element table where it differs from periodictable's (Ds is not in it).
LIBRARY_MASSES = {"FE": 55.847, "C": 12.011, "DS": 0.0}
SEVEN = (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)


def general_atom(label, typ, mag, vek, icod, spc, **more):
    """An atom of the general table at (0.1, 0.2, 0.3), B 0.5, occupancy 1, multiplicity 8 in P m m m."""
    return dict(atom(label, typ, 0.1, 0.2, 0.3, 0.5, 1.0), mag=mag, vek=vek, icod=icod, spc=spc, mult=8, **more)


def rigid_atom(label, typ, x, degrees, slots):
    """An atom of the rigid-body table: B 1, occupancy 1, slots 6 to 16 (the last 0)."""
    return dict(atom(label, typ, *x, 1.0, 1.0), degrees=degrees, slots=tuple(slots) + (0.0,))


P4MMM = {"centre": "Centric (-1 at origin)", "lattice": "  P: { 000 }",
         "reduced": [(1, "  1", "( x, y, z)", "x,y,z"), (16, " 4+ ( 0, 0, z)", "(-y, x, z)", "-y,x,z"),
                     (2, "  2 ( 0, 0, z)", "(-x,-y, z)", "-x,-y,z"), (15, " 4- ( 0, 0, z)", "( y,-x, z)", "y,-x,z"),
                     (4, "  2 ( x, 0, 0)", "( x,-y,-z)", "x,-y,-z"), (14, "  2 ( x,-x, 0)", "(-y,-x,-z)", "-y,-x,-z"),
                     (3, "  2 ( 0, y, 0)", "(-x, y,-z)", "-x,y,-z"), (13, "  2 ( x, x, 0)", "( y, x,-z)", "y,x,-z")]}
# The 16 operators of P 4/m m m: the reduced ones and their products with the inversion.
P4MMM_OPS = [op for _, _, _, op in P4MMM["reduced"]]
P4MMM_OPS += [",".join(("-" + c) if not c.startswith("-") else c[1:] for c in op.split(",")) for op in P4MMM_OPS]
P1 = {"centre": "Acentric", "lattice": "  P: { 000 }", "ops": ["x,y,z"], "reduced": [(1, "  1", "( x, y, z)", "x,y,z")]}
NEUTRON = [{"job": 1, "jtyp": 1, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}]


FIXTURES = {
    # refinement/tests/data/pcr/setup_pbso4.pcr: Sym 1, Aut 1, one neutron pattern.
    "nuclear": [{
        "ph": 1, "name": "PbSO4 anglesite", "jbt": 0, "dis": 0, "ang": 0, "sym": True, "aut": True,
        "symbol": "P n m a", "group": PNMA, "cell": (8.4797, 5.3946, 6.9568, 90, 90, 90),
        "patterns": [{"job": 1, "jtyp": 1, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}],
        "atoms": [atom("Pb", "PB", 0.1875, 0.25, 0.1669, 1.40, 0.50), atom("S", "S", 0.0655, 0.25, 0.6841, 0.40, 0.50),
                  atom("O1", "O", 0.9078, 0.25, 0.5956, 1.80, 0.50), atom("O2", "O", 0.1938, 0.25, 0.5432, 1.50, 0.50),
                  atom("O3", "O", 0.0813, 0.0274, 0.8089, 1.30, 1.00)],
    }],
    # refinement/tests/data/pcr/phase_sections_magnetic.pcr, phases 1, 2 and 5: operators with
    # magnetic matrices and two domains (heads M), basis functions (C), a conical model (P).
    "magnetic": [
        {"ph": 1, "name": "Listed operators with magnetic matrices, two domains, a moment restraint, a chiral vector",
         "jbt": 1, "isy": 1, "dis": 0, "mom": 1, "sym": False, "symbol": "P 2", "patterns": NEUTRON,
         "group": dict(p2_file(1), moments={1: [("( Mx, My, Mz)", 0.0)], 2: [("(-Mx, My,-Mz)", 0.5)]}),
         "domains": [(((1, 0, 0), (0, 1, 0), (0, 0, 1)), 0.6, 11.0), (((-1, 0, 0), (0, -1, 0), (0, 0, -1)), 0.4, 0.0)],
         "atoms": [MN1, FE2]},
        # Jbt -1 with basis functions is read as Jbt 1.
        {"ph": 2, "name": "Basis functions", "jbt": 1, "isy": -2, "dis": 0, "mom": 0, "sym": False, "symbol": "P 2",
         "patterns": NEUTRON,
         "group": dict(p2_file(-2, "-x,y,-z"), indicators=(1, 0, 1), basis={
             1: [(((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((0, 0, 0), (0, 0, 0), (0, 0, 2))),
                 (((2, 0, 0), (0, 2, 0), (0, 0, 2)), ((0, 0, 0), (0, 0, 0), (0, 0, 3)))],
             2: [(((-1, 0, 0), (0, 1, 0), (0, 0, -1)), ((0, 0, 0), (0, 0, 0), (0, 0, 4))),
                 (((5, 0, 0), (0, 5, 0), (0, 0, 5)), ((6, 0, 0), (0, 0, 0), (0, 0, 0)))]}),
         "atoms": [MN1_PLAIN]},
        {"ph": 5, "name": "Job 5 with a vector given negative", "jbt": 5, "isy": 0, "dis": 0, "mom": 0, "sym": False,
         "symbol": "P 1", "patterns": NEUTRON,
         "group": P1, "atoms": [dict(MN1_PLAIN, codes=(0,) * 8)]},
    ],
    # refinement/tests/data/pcr/hand_phases_nuclear.pcr, phases 2 and 4: a nuclear table with
    # every kind of atom line (Icod 1 listed as 0, betas, form factors with their mass factor,
    # harmonic sets) and its composition in an oblique cell; profile matching without atoms.
    "nuclear_lines": [
        {"ph": 2, "name": "Nuclear atoms of every line kind, restraints, bond valence, special reflections",
         "jbt": 0, "dis": 1, "ang": 1, "sym": False, "aut": False, "symbol": "P -1",
         "patterns": [{"job": 0, "jtyp": 0, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}],
         "group": {"centre": "Centric (-1 at origin)", "lattice": "  P: { 000 }", "ops": ["x,y,z", "-x,-y,-z"],
                   "reduced": [(1, "  1", "( x, y, z)", "x,y,z")]},
         "cell": (5.0, 6.0, 7.0, 80.0, 85.0, 95.0),
         "masses": LIBRARY_MASSES,
         "atoms": [
             dict(atom("O1", "O", 0.1, 0.25, -0.5, 0.5, 1.0), codes=(11, 21, 0, 0, 0)),
             dict(atom("Fe1", "FE", 0.0, 0.0, 0.0, 0.3, 0.5), **{"in": 1, "fin": 4, "spc": 1, "icod": 2},
                  betas=(0.001, 0.002, 0.003, 0.0, -0.0005, 0.0001), beta_codes=(31, 41, 51, 0, 0, 0)),
             dict(atom("C2", "C", 0.2, 0.3, 0.4, 1.0, 1.0), icod=-2),
             dict(atom("N1", "N", 0.5, 0.5, 0.5, 0.8, 1.0), icod=4, formf=tuple(float(k) for k in range(1, 15))),
             dict(atom("S1", "SASH", 0.1, 0.1, 0.1, 0.5, 1.0), spc=1, icod=5,
                  betas=(0.01, 0.02, 0.03, 0.001, 0.002, 0.003)),
             dict(atom("S2", "SASH", 0.2, 0.2, 0.2, 0.5, 1.0), spc=2, icod=4, formf=(0.0,) * 14,
                  harmonics=("klj", 0, ((1, 0, 0), (0, 1, 0), (0, 0, 1)), [])),
         ]},
        {"ph": 4, "name": "Profile matching, constant scale", "jbt": 2, "dis": 0, "ang": 0, "sym": False,
         "symbol": "F m -3 m", "patterns": [{"job": 0, "jtyp": 0, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}],
         "group": {"centre": "Centric (-1 at origin)", "multiplicity": 192,
                   "lattice": "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+", "reduced": FM3M_REDUCED},
         "atoms": []},
    ],
    # refinement/tests/data/pcr/phase_sections_spherical.pcr: spherical moment components (heads
    # R) and a multi-helical structure (Hel 2, heads H).
    "spherical": [
        {"ph": 1, "name": "Spherical moment components", "jbt": -1, "isy": 0, "dis": 0, "mom": 0, "sym": False,
         "symbol": "P 1", "patterns": NEUTRON, "group": P1, "atoms": [dict(MN1_PLAIN, codes=(0,) * 8)]},
        {"ph": 2, "name": "Multi-helical moments in real space", "jbt": -1, "isy": 0, "hel": 2, "dis": 0, "mom": 0,
         "sym": False, "symbol": "P 1", "patterns": NEUTRON, "group": P1, "atoms": [dict(MN1_PLAIN, codes=(0,) * 8)]},
    ],
    # phase_sections_magnetic.pcr, phase 3: the general table (Jbt 10) with every Icod and the
    # density models, time reversal, a chiral domain, all atoms on one site (first-site factor 2).
    "general": [
        {"ph": 3, "name": "Time reversal with multipolar atoms", "jbt": 10, "isy": 0, "dis": 0, "ang": 0,
         "sym": False, "symbol": "P m m m", "time_reversal": True, "patterns": NEUTRON,
         "cell": (5.0, 6.0, 7.0, 90, 90, 90), "masses": LIBRARY_MASSES,
         "domains": [(((-1, 0, 0), (0, 1, 0), (0, 0, -1)), (0.3, 0.7), (31.0, 0.0))],
         "group": {"centre": "Centric (-1 at origin)", "lattice": "  P: { 000 }", "multiplicity": 8,
                   "magnetic_centre": "non-centrosymmetric",
                   "reduced": [(1, "  1", "( x, y, z)", "x,y,z"), (4, "  2 ( x, 0, 0)", "( x,-y,-z)", "x,-y,-z"),
                               (3, "  2 ( 0, y, 0)", "(-x, y,-z)", "-x,y,-z"), (2, "  2 ( 0, 0, z)", "(-x,-y, z)", "-x,-y,z")],
                   "moments": {1: [("( Mx, My, Mz)", 0.0)], 2: [("( Mx,-My,-Mz)", 0.0)], 3: [("( Mx,-My, Mz)", 0.0)],
                               4: [("( Mx, My,-Mz)", 0.0)]}},
         "atoms": [
             general_atom("Fe1", "FE", 1, 1, 0, 7),
             general_atom("Fe2", "FE", 1, 1, 1, 0, magpar=(1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.125),
                          magpar_codes=(11,) + (0,) * 6),
             general_atom("Fe3", "FE", 0, 1, 2, 0, betas=(0.01, 0.01, 0.01, 0, 0, 0)),
             general_atom("Fe4", "FE", 1, 2, 3, 0, magpar=(1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.125), magpar_codes=(0,) * 7,
                          betas=(0.01, 0.01, 0.01, 0, 0, 0)),
             general_atom("Mu1", "MULT", 0, 0, 4, 1, formf=SEVEN * 4 + (1.0, 2.0, 3.0, 4.0, 0, 0, 0),
                          density=((2, 2, 3, 4, 5, 6), (30.0, (0.0, 0.0, 1.0)))),
             general_atom("Di1", "DIPO", 0, 0, 5, 2, betas=(0.01, 0.02, 0.03, 0, 0, 0), formf=SEVEN * 2,
                          density=((3,), "  1 2  O1 O2 O3 O4")),
             general_atom("Qu1", "QUAD", 0, 0, 4, 3, formf=SEVEN + (1.0, 2.0, 3.0, 4.0, 0, 0, 0),
                          density=((4,), (45.0, (1.0, 1.0, 0.0)))),
             general_atom("Hx1", "HXAP", 0, 0, 4, 4, formf=SEVEN * 2, density=((5,), (0.0, (0.0, 0.0, 1.0)))),
             general_atom("Ds1", "DISP", 0, 0, 4, 5, formf=SEVEN + (1.0, 2.0, 3.0, 0, 0, 0, 0),
                          density=((2, 3), (0.0, (0.0, 0.0, 1.0)))),
             general_atom("Sa1", "SASH", 0, 0, 4, 1, formf=SEVEN * 2,
                          harmonics=("klj", 12, ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
                                     [(1, 0), (2, 0), (2, 2), (3, 1), (3, 3), (4, 0), (4, 2), (4, 4), (5, 1), (5, 3),
                                      (5, 5), (6, 0)])),
         ]},
    ],
    # phase_sections_magnetic.pcr, phase 4: a modulated phase (Jbt 15) with displacement and
    # magnetic matrices and the table of displacement waves.
    "waves": [
        {"ph": 4, "name": "Job 15: displacement and magnetic matrices, waves", "jbt": 15, "isy": -1, "dis": 0,
         "ang": 0, "sym": False, "symbol": "P 2", "patterns": NEUTRON,
         "group": dict(p2_file(1, "-x,y,-z"), displacements={1: [("( Dx, Dy, Dz)", 0.0)], 2: [("(-Dx, Dy,-Dz)", 0.5)]},
                       moments={1: [("( Mx, My, Mz)", 0.0)], 2: [("( Mx,-My, Mz)", 0.0)]}),
         "atoms": [
             dict(atom("Mn1", "MN", 0.1, 0.2, 0.3, 0.5, 1.0), mag=1, vek=1, icod=3, mult=2,
                  magpar=(1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.125), magpar_codes=(11,) + (0,) * 6,
                  waves=[((0.5, 0, 0, 0, 0, 0, 0), 1, 3), ((0, 0.5, 0, 0, 0, 0, 0), 0, 4)]),
             dict(atom("Mn2", "MN", 0.1, 0.2, 0.3, 0.5, 1.0), mag=1, vek=2, icod=-1, mult=2,
                  magpar=(1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 0.125), magpar_codes=(0,) * 7),
             # Icod 5 in this table lists the magnetic-parameter slots, which a form-factor atom
             # leaves at 0.
             dict(atom("Ff1", "FE", 0.1, 0.2, 0.3, 0.5, 1.0), mag=0, vek=0, icod=5, mult=2, magpar=(0.0,) * 7,
                  magpar_codes=(0,) * 7),
         ]},
    ],
    # hand_phases_nuclear.pcr, phase 3: rigid bodies (groups in degrees and not, Z-matrix
    # atoms) in P 21/c and their composition in a monoclinic cell.
    "rigid": [
        {"ph": 3, "name": "Rigid bodies with TLS", "jbt": 4, "dis": 0, "ang": 0, "sym": False, "symbol": "P 21/c",
         "patterns": [{"job": 0, "jtyp": 0, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}],
         "cell": (5.0, 6.0, 7.0, 90.0, 100.0, 90.0), "masses": LIBRARY_MASSES,
         "group": {"centre": "Centric (-1 at origin)", "lattice": "  P: { 000 }",
                   "ops": ["x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"],
                   "reduced": [(1, "  1", "( x, y, z)", "x,y,z"), (3, "  2 ( 0, y, 0)", "(-x, y,-z)", "-x,y+1/2,-z+1/2")]},
         "atoms": [
             rigid_atom("C1", "C", (0.1, 0.2, 0.3), True, (1.0, 30.0, 45.0, 1.5, 90.0, 0.0, 0.1, 0.2, 0.3, 60.0, 0.0)),
             rigid_atom("C2", "C", (0.0, 0.0, 0.0), True, (1.0, 2.0, 0.0, 1.4, 109.5, 120.0, 0, 0, 0, 0, 0)),
             rigid_atom("O", "O", (0.1, 0.2, 0.3), False, (0.0, 0.0, 0.0, 0.01, 0.01, 0.01, 0, 0, 0, 0, 0)),
             rigid_atom("Cu1", "CU", (0.5, 0.5, 0.5), False, (-2.0, 0.0, 0.0, 1.0, 0.5, 0.25, 0, 0, 0, 0, 0)),
             rigid_atom("C10", "C", (0.0, 0.0, 0.0), False, (4.0, 1.0, 2.0, 1.0, 2.0, 3.0, 0, 0, 0, 0, 0)),
             rigid_atom("N01", "N", (0.5, 0.5, 0.5), True, (3.0, 0.0, 0.0, 1.5, 60.0, 0.5, 0.1, 0.2, 0.3, 0.0, 0.0)),
             rigid_atom("Z1", "C", (0.5, 0.5, 0.5), True, (4.0, 0.0, 0.0, 1.5, 109.5, 180.0, 0.1, 0.2, 0.3, 0.0, 0.0)),
         ]},
    ],
    # refinement/tests/data/pcr/phase_sections_layered.pcr: a layered phase along c (z in
    # angstroms; the multiplicities from z / c).
    "layered": [
        {"ph": 1, "name": "Layered nuclear phase along c", "jbt": 0, "layer": 3, "dis": 0, "ang": 0, "sym": False,
         "symbol": "P 4/m m m", "cell": (4.0, 4.0, 14.0, 90, 90, 90),
         "patterns": [{"job": 1, "jtyp": 1, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}],
         "group": dict(P4MMM, ops=P4MMM_OPS),
         "atoms": [atom("Ba1", "BA", 0.0, 0.0, 3.5, 0.5, 0.125), atom("O1", "O", 0.5, 0.5, 1.75, 0.8, 0.125)]},
    ],
    # hand_phases_nuclear.pcr, phase 1: symmetry modes (Jbt 6) in a doubled cell (Jdi 2).
    "modes": [
        {"ph": 1, "name": "Symmetry modes in a doubled cell FIX xyz", "jbt": 6, "jdi": 2, "dis": 0, "ang": 0,
         "sym": False, "symbol": "P 4/m m m", "cell": (4.0, 4.0, 8.0, 90, 90, 90),
         "patterns": [{"job": 0, "jtyp": 0, "npr": 5, "pattern_npr": 5, "pref": (0.0, 0.0, 1.0)}],
         "group": dict(P4MMM, multiplicity=16),
         "atoms": [atom("Ti1", "TI", 0.0, 0.0, 0.0, 0.5, 1.0)],
         "modes": ([(1, "Ti1", "GM4-", (0.1, 0.0, 0.0), 1.0), (2, "Ti1", "X5+", (0.0, 0.25, -0.25), 0.5)],
                   [("A1_GM4-", 0.01, 11.0), ("A2_X5+", 0.0, 0.0)] + [("A%d" % k, 0.0, 0.0) for k in range(3, 12)]
                   + [("A12", -0.02, 21.0)]),
         "matrix": ((1.0, 0.0, 0.0, 0.0), (0.0, 1.0, 0.0, 0.0), (0.0, 0.0, 2.0, 0.5))},
    ],
}


# phase_sections_transposed.pcr: the mode phase of hand_phases_nuclear.pcr with Jdi -2 (the
# matrix given transposed).
FIXTURES["transposed"] = [dict(FIXTURES["modes"][0], jdi=-2)]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, phases in FIXTURES.items():
        L = Listing()
        for fx in phases:
            phase_loop(L, fx)
        with built_program(L.fortran(), "golden", ("-ffree-line-length-none",)) as exe:
            work = os.path.dirname(exe)
            subprocess.run([exe], check=True, cwd=work)
            for ext in ("out", "sum", "sym"):
                with open(os.path.join(work, "job." + ext)) as f:
                    text = f.read()
                with open(os.path.join(OUT, "%s.%s" % (name, ext)), "w") as f:
                    f.write(text)


if __name__ == "__main__":
    main()
