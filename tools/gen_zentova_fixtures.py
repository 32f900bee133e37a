#!/usr/bin/python3
"""Writes the fixtures of the space-group checker zentova and the symmetry calculator symcalc
(symmetry_tools/tests/data/). Run with Debian's /usr/bin/python3 from any directory (needs
gfortran, python3-cctbx and python3-numpy):

    /usr/bin/python3 tools/gen_zentova_fixtures.py

Reflection files. Single-crystal data are synthesised from four groups: every reflection of an
index box gets an intensity, strong and scattered (1 to 900, some of them below the 3 % threshold)
when the group allows it, weak (below 3 sigma) when cctbx (sgtbx, is_sys_absent) says the group
makes it absent. The fixed layouts are written by gfortran with the checker's read formats:
  zen_p21c.hkl      P 1 21/c 1, SHELX list (3i4,2f8.2)
  zen_pnma.hkl      P n m a, free format (blanks and commas)
  zen_i41amd.cif    I 41/a m d (origin choice 2, one atom), CIF loop with the diffracted-beam direction
                    cosine, two lines per reflection, (i4,2i5,2f9.5), ended by a 0 0 0 line that
                    two more reflections follow
  zen_r3c.cif       R -3 c (hexagonal axes, no atoms, the wavelength in a one-row loop), CIF loop
                    one line per reflection (i4,2i5,2f9.2)
  zen_powder.hkl    I 41/a m d powder list in the refinement program's per-phase reflection
                    layout (header (2(A,I3),1X,A20,A,F9.6,A,6F10.4) and (2I8,F8.2,3A), records
                    (3I4,I5,2F15.3,2(1X,F12.4))): the unique reflections of P 4/m m m, sorted
                    by 2theta, FWHM from a Caglioti curve, absent ones of I 41/a m d weak
  zen_i2b11.hkl, zen_r3c_rhomb.hkl  SHELX lists of I 2/b 1 1 (Hall -I 2xb; the table's first
                    setting of group 15 that fits is I 2/c 1 1) and of R -3 c on rhombohedral
                    axes (Hall -P 3* 2n, listed as R -3 c:r)
  zen_shelx_small.hkl  four SHELX records, the second with an intensity field without a decimal
                    point (implied decimals: 12345 reads 123.45), the last 0 0 0 0.00 0.00
  zen_no_sigma.cif  a reflection loop without _refln_F_squared_sigma
pbso4_pmmm1.hkl is not made here: it is the per-phase reflection file that kv2k wrote for the
PbSO4 example refined in profile matching in P m m m (job pbso4_pmmm.pcr beside it).

zentova_oracle.txt: for each run, a line "run NAME FILE FORMAT SYSTEM CENTRED THRESHOLD NSIGMA
DFW MAXANGLE LAMBDA a b c alpha beta gamma", then one line per possible group "number|hm|hall|
value" (value: absences, or for powder data the merit in f8.2), in no particular order, then
"end". The possible groups follow the checker's rule, computed here with cctbx over the Hall
symbols of the system's rows of the library's settings table (murvlib/tables/
murv_symmetry_tables_settings.cpp, read as input): rows of one group number after an accepted
one skipped, non-P rows skipped with the centred check off; reflection selection, threshold and
comparisons in single precision (numpy.float32) as the checker does them. Powder merits: the
distinct positions (sin(theta)/lambda steps of at least 0.0001) of cctbx's unique non-absent
reflections between 0.01 and sin(max_angle/2)/lambda.

golden_p21c.spg, golden_p21c_window.txt, golden_powder.spg, golden_powder_window.txt: the report
and the information window's text (each line without its trailing blanks and ended by CR LF,
after the window's first line) of the P 21/c run (title "P 21/c synthetic data") and of the
powder run, every formatted line written by gfortran with the checker's layouts ((f8.4),
(f8.2), (i5), (f12.4), (i3), the reflection rows and the 74-character group rows); the group
order is the library's index sort, ported here.

symcalc_oracle.txt: for each group given to the calculator ("group TEXT"), its operators as
"op r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3" (translations in twelfths, reduced into
[0, 12)) for the reduced set ("reduced": without centring translations and one of each pair of
operators related by the inversion centre, cctbx's choice) and all
operators ("full"), its special Wyckoff positions from the last letter to a ("wyckoff LETTER
MULTIPLICITY"), and the orbit of the point (0.1, 0.2, 0.3)
and of one special point ("orbit x y z" then "site x y z" lines, cctbx sym_equiv_sites).
"""
import math
import os
import random
import re
import subprocess
import sys

import numpy as np
from cctbx import crystal, miller, sgtbx, uctbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "symmetry_tools", "tests", "data")
TABLE = os.path.join(ROOT, "murvlib", "tables", "murv_symmetry_tables_settings.cpp")
f32 = np.float32

SYSTEM_ROWS = {"M": (15, 162), "O": (163, 409), "T": (410, 494), "R": (495, 526), "H": (527, 553),
               "C": (554, 612)}


def table_rows():
    """The 612 rows (number, Hermann-Mauguin symbol, Hall symbol) of the library's table."""
    rows = []
    for m in re.finditer(r'\{(\d+), "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)",', open(TABLE).read()):
        rows.append((int(m.group(1)), m.group(2).replace('\\"', '"'), m.group(3).replace('\\"', '"')))
    assert len(rows) == 612, len(rows)
    return rows


def fortran_literal(v):
    if isinstance(v, str):
        return "'" + v.replace("'", "''") + "'"
    if isinstance(v, int):
        return str(v)
    return repr(float(v)) if "e" not in repr(float(v)) else ("%.8e" % v)


def write_with_gfortran(path, records):
    """records: (format, [values]) or (None, text) for a line written as it is."""
    body = ["program w", "  implicit none", "  open(10, file='out.txt', status='replace')"]
    for fmt, values in records:
        if fmt is None:
            body.append("  write(10,'(a)') " + fortran_literal(values))
        else:
            items = ", &\n      ".join(fortran_literal(v) for v in values)
            body.append("  write(10,'" + fmt + "') " + items)
    body += ["  close(10)", "end program w", ""]
    with built_program("\n".join(body), "writer") as exe:
        d = os.path.dirname(exe)
        subprocess.run([exe], check=True, cwd=d)
        with open(os.path.join(d, "out.txt")) as f:
            text = f.read()
    with open(path, "w") as f:
        f.write(text)
    return text


# ---- synthesis -------------------------------------------------------------------------------

def box(hmax, kmax, lmax, rng):
    out = []
    for h in range(-hmax, hmax + 1):
        for k in range(0, kmax + 1):
            for l in range(-lmax, lmax + 1):
                if (h, k, l) != (0, 0, 0):
                    out.append((h, k, l))
    rng.shuffle(out)
    return out


def synthesise(group, hkl, rng, top):
    """(h, k, l, intensity, sigma): allowed strong and scattered, absent weak."""
    out = []
    for h in hkl:
        if group.is_sys_absent(h):
            i = round(rng.uniform(0.1, 1.0), 2)
            s = round(rng.uniform(1.0, 2.0), 2)
        else:
            i = round(1.0 + (top - 1.0) * rng.random() ** 3, 2)
            s = round(0.05 * i + 0.5, 2)
        out.append((h[0], h[1], h[2], i, s))
    return out


# ---- the checker's rule ------------------------------------------------------------------------

def possible_groups(refl, system, centred, threshold_pct, rows, powder=False):
    """The possible groups: (row, number, hm, hall, absences). refl entries carry 'good'."""
    first, last = SYSTEM_ROWS[system]
    max_i = f32(0)
    for r in refl:
        max_i = max(max_i, r["i"])
    threshold = f32(f32(f32(0.01) * f32(threshold_pct)) * max_i)
    found = []
    for row in range(first, last + 1):
        number, hm, hall = rows[row - 1]
        if any(f[1] == number for f in found):
            continue
        if not centred and not hm.lstrip().startswith("P"):
            continue
        g = sgtbx.space_group(hall)
        absences, rejected = 0, False
        for r in refl:
            if powder and not r["good"]:
                continue
            if not g.is_sys_absent(r["hkl"]):
                continue
            strong = True if powder else r["good"]
            if not strong or r["i"] < threshold:
                absences += 1
            elif r["i"] > threshold:
                rejected = True
                break
        if not rejected:
            found.append((row, number, hm, hall, absences))
    return found


def listed_hm(hm):
    h = (hm.lstrip() + " " * 12)[:12]
    return h[0] + h[1:].lower()


def select_single(refl, n_sigma):
    for r in refl:
        r["good"] = r["i"] > f32(f32(n_sigma) * r["s"])


def select_powder(refl, dfw):
    for r in refl:
        r["good"] = False
    if len(refl) < 3:
        return
    refl[0]["good"] = True
    for j in range(1, len(refl) - 1):
        a, b, c = refl[j - 1], refl[j], refl[j + 1]
        d = f32(f32(f32(dfw) * f32(f32(a["fw"] + b["fw"]) + c["fw"])) / f32(3))
        b["good"] = bool(f32(b["tt"] - a["tt"]) > d and f32(c["tt"] - b["tt"]) > d)


def positions(hall, cell, max_angle, lam):
    s_max = math.sin(math.radians(max_angle / 2.0)) / lam
    sym = crystal.symmetry(unit_cell=cell, space_group=sgtbx.space_group(hall))
    ms = miller.build_set(sym, anomalous_flag=False, d_min=1.0 / (2.0 * s_max) * 0.999)
    uc = sym.unit_cell()
    s = sorted(0.5 / uc.d(h) for h in ms.indices() if not sym.space_group().is_sys_absent(h)
               and 0.01 <= 0.5 / uc.d(h) <= s_max)
    n = 1
    for k in range(1, len(s)):
        if s[k] - s[k - 1] >= 1e-4:
            n += 1
    return n


# ---- readers of what was written (the values the checker reads) --------------------------------

def read_fixed(text, widths, stop_zero=False, two_lines=False, skip=0):
    out = []
    lines = text.split("\n")[skip:]
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            break
        pos, vals = 0, []
        for w in widths:
            vals.append(line[pos:pos + w])
            pos += w
        h, k, l = (int(v) for v in vals[:3])
        if stop_zero and (h, k, l) == (0, 0, 0):
            break
        out.append({"hkl": (h, k, l), "i": f32(vals[3]), "s": f32(vals[4])})
        i += 2 if two_lines else 1
    return out


def oracle_block(name, fname, fmt, system, centred, thr, nsig, found, dfw=1.5, angm=40.0, lam=0.0,
                 cell=(0, 0, 0, 0, 0, 0), merits=None):
    lines = ["run %s %s %d %s %s %.2f %.2f %.4f %.4f %.5f %s" % (
        name, fname, fmt, system, "Y" if centred else "N", thr, nsig, dfw, angm, lam,
        " ".join("%.4f" % c for c in cell))]
    for idx, (row, number, hm, hall, absences) in enumerate(found):
        value = ("%8.2f" % merits[idx]).strip() if merits is not None else str(absences)
        lines.append("%d|%s|%s|%s" % (number, listed_hm(hm), hall[:15], value))
    lines.append("end")
    return lines



def index_sort(arr):
    """The library's index sort (median-of-three quicksort, straight insertion for runs of up to
    seven): the 1-based order of arr, ties as that procedure leaves them."""
    n = len(arr)
    indx = list(range(1, n + 1))
    A = lambda pos: arr[indx[pos - 1] - 1]
    stack, l, ir = [], 1, n
    while True:
        if ir - l < 7:
            for j in range(l + 1, ir + 1):
                indxt = indx[j - 1]
                a = arr[indxt - 1]
                i = j - 1
                while i >= l:
                    if A(i) <= a:
                        break
                    indx[i] = indx[i - 1]
                    i -= 1
                indx[i] = indxt
            if not stack:
                return indx
            ir = stack.pop()
            l = stack.pop()
        else:
            k = (l + ir) // 2
            indx[k - 1], indx[l] = indx[l], indx[k - 1]
            if A(l + 1) > A(ir):
                indx[l], indx[ir - 1] = indx[ir - 1], indx[l]
            if A(l) > A(ir):
                indx[l - 1], indx[ir - 1] = indx[ir - 1], indx[l - 1]
            if A(l + 1) > A(l):
                indx[l], indx[l - 1] = indx[l - 1], indx[l]
            i, j = l + 1, ir
            indxt = indx[l - 1]
            a = arr[indxt - 1]
            while True:
                i += 1
                while i < ir and A(i) < a:
                    i += 1
                j -= 1
                while j > l + 1 and A(j) > a:
                    j -= 1
                if j < i:
                    break
                indx[i - 1], indx[j - 1] = indx[j - 1], indx[i - 1]
            indx[l - 1] = indx[j - 1]
            indx[j - 1] = indxt
            if ir - i + 1 >= j - l:
                stack += [i, ir]
                ir = j - 1
            else:
                stack += [l, j - 1]
                l = i


LABELS = {"M": "Monoclinic", "O": "Orthorhombic", "T": "Tetragonal", "R": "Trigonal", "H": "Hexagonal",
          "C": "Cubic"}


def golden(name, run):
    """The report and the information window of one run, every formatted line written by
    gfortran with the checker's layouts; the literals padded as the checker pads them."""
    powder = run["powder"]
    rule = ("   " + "-" * 71).ljust(75)
    banner = [rule, "     PROGRAM ZENTOVA: attempt to select the possible space groups from".ljust(75),
              "                          an experimental Powder Diffraction Pattern".ljust(75),
              "                          or a single crystal list of structure factors".ljust(75), rule,
              "     Korvalin Suite space-group checker (version 0.01, based on Murvlib)".ljust(75), rule]
    both = lambda text: [("both", None, text)]
    rec = []  # (where, format, values or text)
    for b in banner:
        rec += both(b)
    rec += both("    ") + both("   Conditions: ")
    rec += both("                Input hkl-file      : " + run["file"])
    rec += both("                Crystal System      : " + LABELS[run["system"]].ljust(12))
    rec += both("                Check centred cells?: " + run["centred"])
    if powder:
        rec.append(("both", "(a,f8.4)", ["                Maximum angle       : ", run["angm"]]))
        rec.append(("both", "(a,f8.4)", ["                Number of FWHMs     : ", run["dfw"]]))
    rec.append(("both", "(a,f8.2)", ["                Threshold in %      : ", run["thr"]]))
    rec += both("    ") + both(" => Title of the hkl file: " + run["title"].rstrip())
    rec += [("window", None, "    "), ("report", None, "")]
    rec += [("report", None, " => List of read reflections:"), ("report", None, "")]
    refl = run["refl"]
    if powder:
        rec.append(("report", None, "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?"))
        for r in refl[:len(refl) - 1]:
            rec.append(("report", "(4x,3i4,4f12.4,i4)", list(r["hkl"]) + [r["i"], r["s"], r["tt"], r["fw"],
                                                                           int(r["good"])]))
    else:
        rec.append(("report", None, "       h   k   l   Intensity       Sigma    Goodness(1: good)"))
        for r in refl:
            rec.append(("report", "(4x,3i4,2f12.4,i4)", list(r["hkl"]) + [r["i"], r["s"], int(r["good"])]))
    rec += [("window", None, "   "), ("report", None, "")]
    rec.append(("both", "(a,i5)", [" => Number of good reflections  : ", sum(1 for r in refl[:len(refl) - 1 if powder else len(refl)] if r["good"])]))
    rec.append(("both", "(a,f12.4)", ["    Maximum intensity           : ", run["max_i"]]))
    rec.append(("both", "(a,f12.4)", ["    Minimum (for observed)      : ", run["threshold"]]))
    first, last = SYSTEM_ROWS[run["system"]]
    rec.append(("both", "(a,i3)", ["    Number of Space Group tested: ", last - first + 1]))
    rec += [("window", None, "   "), ("window", None, "   "), ("report", None, "")]
    found = run["found"]
    rec.append(("both", "(a,i3,a)", [" => LIST OF POSSIBLE SPACE GROUPS, a total of ", len(found),
                                     " groups are possible"]))
    rule5 = "     " + "-" * 69
    rec += both(rule5)
    rec += both(("     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit" if powder else
                 "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences").ljust(74))
    rec += both(rule5)
    if found:
        key = run["positions"] if powder else [f[4] for f in found]
        order = index_sort(key)
        if powder:
            top = max(key)
            for o in order:
                f = found[o - 1]
                rec.append(("both", "(i10,19x,a12,10x,a15,f8.2)",
                            [f[1], listed_hm(f[2]), f[3][:15].ljust(15), float(f32(top) / f32(key[o - 1]))]))
        else:
            for o in reversed(order):
                f = found[o - 1]
                rec.append(("both", "(i10,19x,a12,10x,a15,i8)", [f[1], listed_hm(f[2]), f[3][:15].ljust(15), f[4]]))
    written = write_with_gfortran(os.path.join(DATA, "golden_tmp.txt"),
                                  [(fmt, vals) for _, fmt, vals in rec]).split("\n")
    os.remove(os.path.join(DATA, "golden_tmp.txt"))
    report, window = [], []
    for (where, _, _), line in zip(rec, written):
        if where in ("both", "report"):
            report.append(line)
        if where in ("both", "window"):
            window.append(line.rstrip())
    with open(os.path.join(DATA, name + ".spg"), "w") as f:
        f.write("\n".join(report) + "\n")
    with open(os.path.join(DATA, name + "_window.txt"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in [""] + window))


def single_crystal_runs(rows, oracle):
    rng = random.Random(20261228)
    # P 1 21/c 1, SHELX.
    g = sgtbx.space_group_info("P 1 21/c 1").group()
    data = synthesise(g, box(3, 4, 5, rng), rng, 900.0)
    text = write_with_gfortran(os.path.join(DATA, "zen_p21c.hkl"), [("(3i4,2f8.2)", list(r)) for r in data])
    refl = read_fixed(text, [4, 4, 4, 8, 8])
    for centred in (True, False):
        select_single(refl, 3.0)
        found = possible_groups(refl, "M", centred, 3.0, rows)
        oracle += oracle_block("p21c" + ("" if centred else "_primitive"), "zen_p21c.hkl", 0, "M", centred,
                               3.0, 3.0, found)
        if centred:
            max_i = max(r["i"] for r in refl)
            golden("golden_p21c", {"powder": False, "file": "zen_p21c.hkl", "system": "M", "centred": "Y",
                                   "thr": 3.0, "title": "P 21/c synthetic data", "refl": refl, "max_i": max_i,
                                   "threshold": f32(f32(f32(0.01) * f32(3.0)) * max_i), "found": found})

    # P n m a, free format.
    g = sgtbx.space_group_info("P n m a").group()
    data = synthesise(g, box(4, 3, 4, rng), rng, 900.0)
    with open(os.path.join(DATA, "zen_pnma.hkl"), "w") as f:
        for n, (h, k, l, i, s) in enumerate(data):
            sep = ", " if n % 3 == 0 else "  "
            f.write("%d %d %d%s%.2f %.2f\n" % (h, k, l, sep, i, s))
    refl = [{"hkl": (h, k, l), "i": f32("%.2f" % i), "s": f32("%.2f" % s)} for h, k, l, i, s in data]
    select_single(refl, 3.0)
    oracle += oracle_block("pnma", "zen_pnma.hkl", 1, "O", True, 3.0, 3.0, possible_groups(refl, "O", True, 3.0, rows))

    # I 41/a m d, CIF two lines per reflection.
    g = sgtbx.space_group_info("I 41/a m d :2").group()
    data = synthesise(g, box(4, 4, 8, rng), rng, 900.0)
    head = ["data_zen_i41amd", "_cell_length_a 6.5000", "_cell_length_b 6.5000", "_cell_length_c 14.1000",
            "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
            "_symmetry_space_group_name_H-M 'I 41/a m d'", "_diffrn_radiation_wavelength 0.71073",
            "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
            "_atom_site_fract_z", "Zr1 Zr 0.0000 0.7500 0.1250", "loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l",
            "_refln_F_squared_meas", "_refln_F_squared_sigma", "_refln_nonius_incident_cos_astar",
            "_refln_nonius_diffracted_cos_astar", "_refln_nonius_incident_cos_bstar",
            "_refln_nonius_diffracted_cos_bstar", "_refln_nonius_incident_cos_cstar",
            "_refln_nonius_diffracted_cos_cstar"]
    recs = [(None, h) for h in head]
    for h, k, l, i, s in data:
        recs.append(("(i4,2i5,2f9.5,2f9.5)", [h, k, l, i, s, 0.1234, -0.5678]))
        recs.append(("(4f9.5)", [0.25, 0.5, -0.75, 0.125]))
    recs.append(("(i4,2i5,2f9.5)", [0, 0, 0, 0.0, 0.0]))
    recs.append(("(4f9.5)", [0.0, 0.0, 0.0, 0.0]))
    recs.append(("(i4,2i5,2f9.5)", [1, 0, 0, 500.0, 1.0]))  # after the end mark: not read
    recs.append(("(4f9.5)", [0.0, 0.0, 0.0, 0.0]))
    text = write_with_gfortran(os.path.join(DATA, "zen_i41amd.cif"), recs)
    refl = read_fixed(text, [4, 5, 5, 9, 9], stop_zero=True, two_lines=True, skip=len(head))
    assert len(refl) == len(data)
    select_single(refl, 3.0)
    oracle += oracle_block("i41amd", "zen_i41amd.cif", 2, "T", True, 3.0, 3.0,
                           possible_groups(refl, "T", True, 3.0, rows))

    # R -3 c, CIF one line per reflection, hexagonal axes.
    g = sgtbx.space_group_info("R -3 c :H").group()
    data = synthesise(g, box(4, 4, 9, rng), rng, 900.0)
    head = ["data_zen_r3c", "_cell_length_a 4.7590", "_cell_length_b 4.7590", "_cell_length_c 12.9920",
            "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 120",
            "_symmetry_space_group_name_H-M 'R -3 c'", "_symmetry_cell_setting  'rhombohedral'", "loop_",
            "_diffrn_radiation_wavelength",
            "_diffrn_radiation_wavelength_id", "  1.54056  1", "loop_", "_refln_index_h", "_refln_index_k",
            "_refln_index_l", "_refln_F_squared_meas", "_refln_F_squared_sigma", "_refln_observed_status"]
    recs = [(None, h) for h in head]
    for h, k, l, i, s in data:
        recs.append(("(i4,2i5,2f9.2,a)", [h, k, l, i, s, " o"]))
    text = write_with_gfortran(os.path.join(DATA, "zen_r3c.cif"), recs)
    refl = read_fixed(text, [4, 5, 5, 9, 9], stop_zero=True, skip=len(head))
    select_single(refl, 3.0)
    oracle += oracle_block("r3c", "zen_r3c.cif", 2, "R", True, 3.0, 3.0, possible_groups(refl, "R", True, 3.0, rows))


def setting_runs(rows, oracle):
    """Data of two non-standard settings, I 2/b 1 1 (Hall -I 2xb) and R -3 c on rhombohedral
    axes (Hall -P 3* 2n), both as SHELX lists."""
    rng = random.Random(77)
    for name, hall, system, hkl in (("i2b11", "-I 2xb", "M", box(5, 4, 4, rng)),
                                    ("r3c_rhomb", "-P 3* 2n", "R", box(4, 4, 4, rng))):
        g = sgtbx.space_group(hall)
        data = synthesise(g, hkl, rng, 900.0)
        fname = "zen_" + name + ".hkl"
        text = write_with_gfortran(os.path.join(DATA, fname), [("(3i4,2f8.2)", list(r)) for r in data])
        refl = read_fixed(text, [4, 4, 4, 8, 8])
        select_single(refl, 3.0)
        oracle += oracle_block(name, fname, 0, system, True, 3.0, 3.0, possible_groups(refl, system, True, 3.0, rows))


def powder_runs(rows, oracle):
    rng = random.Random(4711)
    cell = (6.5, 6.5, 14.1, 90.0, 90.0, 90.0)
    lam, max_angle, dfw = 1.5406, 70.0, 0.3
    uc = uctbx.unit_cell(cell)
    sym = crystal.symmetry(unit_cell=uc, space_group_symbol="P 4/m m m")
    true_group = sgtbx.space_group_info("I 41/a m d :2").group()
    ms = miller.build_set(sym, anomalous_flag=False, d_min=lam / (2 * math.sin(math.radians(80 / 2))))
    refl = []
    for h, m in zip(ms.indices(), ms.multiplicities().data()):
        tt = 2 * math.degrees(math.asin(lam / (2 * uc.d(h))))
        t = math.tan(math.radians(tt / 2))
        fw = math.sqrt(0.02 * t * t - 0.01 * t + 0.01)
        if true_group.is_sys_absent(h):
            i, s = rng.uniform(0.001, 0.5), 0.05
        else:
            i = 1.0 + 2000.0 * rng.random() ** 2
            s = 0.03 * i + 0.1
        refl.append((tt, h, m, i, s, fw))
    refl.sort()
    recs = [("(2(A,I3),1X,A20,A,F9.6,A,6F10.4)", [" Pattern#", 1, " Phase No: ", 1, "Zircon-like test", " Lambda: ",
                                                   lam, " CELL: "] + list(cell)),
            ("(2I8,F8.2,3A)", [len(refl), 0, 0.0, "  SPGr: ", "P 4/m m m",
                               "  <-- The number of effective reflections may be lower"])]
    for tt, h, m, i, s, fw in refl:
        recs.append(("(3I4,I5,2F15.3,2(1X,F12.4))", [h[0], h[1], h[2], int(m), max(i, 0.001), max(s, 0.002), tt, fw]))
    text = write_with_gfortran(os.path.join(DATA, "zen_powder.hkl"), recs)
    powder_oracle(text, "powder", "zen_powder.hkl", "T", True, 3.0, dfw, max_angle, lam, cell, rows, oracle,
                  golden_name="golden_powder")

    # The kv2k file of PbSO4 (P m m m profile matching): orthorhombic, read as the checker reads it.
    text = open(os.path.join(DATA, "pbso4_pmmm1.hkl")).read()
    powder_oracle(text, "pbso4", "pbso4_pmmm1.hkl", "O", True, 1.0, 1.0, 120.0, 1.909,
                  (8.48, 5.40, 6.96, 90.0, 90.0, 90.0), rows, oracle)


def powder_oracle(text, name, fname, system, centred, thr, dfw, max_angle, lam, cell, rows, oracle,
                  golden_name=None):
    refl, max_i = [], f32(0)
    for line in text.split("\n")[2:]:
        w = line.split()
        if len(w) < 8:
            break
        r = {"hkl": tuple(int(x) for x in w[:3]), "i": f32(w[4]), "s": f32(w[5]), "tt": f32(w[6]),
             "fw": f32(w[7])}
        max_i = max(max_i, r["i"])
        if r["tt"] > f32(f32(max_angle) + f32(f32(dfw) * r["fw"])):
            break
        refl.append(r)
    select_powder(refl, dfw)
    found = possible_groups(refl, system, centred, thr, rows, powder=True)
    uc = uctbx.unit_cell(cell)
    pos = [positions(f[3], uc, max_angle, lam) for f in found]
    merits = [float(f32(max(pos)) / f32(p)) for p in pos]
    oracle += oracle_block(name, fname, 9, system, centred, thr, 3.0, found, dfw, max_angle, lam, cell, merits)
    if golden_name:
        golden(golden_name, {"powder": True, "file": fname, "system": system, "centred": "Y" if centred else "N",
                             "thr": thr, "angm": max_angle, "dfw": dfw, "title": text.split("\n")[0][:80],
                             "refl": refl, "max_i": max_i,
                             "threshold": f32(f32(f32(0.01) * f32(thr)) * max_i), "found": found,
                             "positions": pos})


def small_files():
    write_with_gfortran(os.path.join(DATA, "zen_shelx_small.hkl"), [
        ("(3i4,2f8.2)", [1, 0, 0, 120.5, 2.25]),
        ("(3i4,i8,f8.2)", [0, 2, 0, 12345, 1.5]),
        ("(3i4,2f8.2)", [-1, 1, 2, 7.75, 0.5]),
        ("(3i4,2f8.2)", [0, 0, 0, 0.0, 0.0])])
    with open(os.path.join(DATA, "zen_no_sigma.cif"), "w") as f:
        f.write("data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
                "   1    0    0   100.00\n   0    1    0   200.00\n")


# ---- symmetry calculator -----------------------------------------------------------------------

def op_line(op):
    r = op.r().num()
    t = op.t().mod_positive().num()
    den = op.t().den()
    t12 = [(x * 12 // den) % 12 for x in t]
    return "op " + " ".join(str(x) for x in r) + " " + " ".join(str(x) for x in t12)


def symcalc_block(text, cctbx_symbol, special):
    sgi = sgtbx.space_group_info(cctbx_symbol)
    g = sgi.group()
    out = ["group " + text]
    reduced = [g(0, 0, i) for i in range(g.n_smx())]
    out.append("reduced")
    out += sorted(op_line(o) for o in reduced)
    out.append("full")
    out += sorted(op_line(o) for o in g.all_ops())
    wt = sgi.wyckoff_table()
    for i in range(wt.size()):  # cctbx's table begins with the general position
        p = wt.position(i)
        if p.multiplicity() < g.order_z():
            out.append("wyckoff %s %d" % (p.letter(), p.multiplicity()))
    cs = crystal.symmetry(unit_cell=sgi.any_compatible_unit_cell(volume=1000), space_group_info=sgi)
    for point in ((0.1, 0.2, 0.3), special):
        out.append("orbit %.6f %.6f %.6f" % point)
        se = sgtbx.sym_equiv_sites(cs.special_position_settings().site_symmetry(point))
        for c in se.coordinates():
            out.append("site %.6f %.6f %.6f" % tuple(x % 1.0 for x in c))
    out.append("end")
    return out


def symcalc_oracle():
    cases = [("P 21/c", "P 1 21/c 1", (0.0, 0.0, 0.5)),
             ("F d -3 m", "F d -3 m :2", (0.125, 0.125, 0.125)),
             ("R -3 c", "R -3 c :H", (0.0, 0.0, 0.25)),
             ("P 63/m m c", "P 63/m m c", (1 / 3, 2 / 3, 0.25)),
             ("I 41/a m d", "I 41/a m d :2", (0.0, 0.0, 0.0)),
             ("-P 2ac 2n", "Hall: -P 2ac 2n", (0.0, 0.0, 0.0)),
             ("227", "F d -3 m :1", (0.0, 0.0, 0.0))]
    out = []
    for text, symbol, special in cases:
        out += symcalc_block(text, symbol, special)
    return out


def main():
    os.makedirs(DATA, exist_ok=True)
    rows = table_rows()
    oracle = []
    single_crystal_runs(rows, oracle)
    setting_runs(rows, oracle)
    powder_runs(rows, oracle)
    small_files()
    with open(os.path.join(DATA, "zentova_oracle.txt"), "w") as f:
        f.write("\n".join(oracle) + "\n")
    with open(os.path.join(DATA, "symcalc_oracle.txt"), "w") as f:
        f.write("\n".join(symcalc_oracle()) + "\n")


if __name__ == "__main__":
    main()
