"""Generate murvlib/tables/murv_bond_valence_parameters.cpp, the built-in bond-valence
parameter table (247 cation rows x 14 anion slots of d0, B0 and reference index).

Source of the rows that are not fixed below: the element parameters r and c of
N. E. Brese and M. O'Keeffe, Acta Cryst. B47 (1991) 192-197, as shipped by Debian's
python3-pymatgen in pymatgen/analysis/bvparam_1991.yaml.  For a cation element i and an
anion element j their extrapolation gives

    d0 = r_i + r_j - r_i r_j (sqrt(c_i) - sqrt(c_j))^2 / (c_i r_i + c_j r_j)

rounded to 0.01 angstrom, with B0 = 0.37 and reference index 2 (that compilation).  The
relation does not depend on the oxidation state, so every key of an element gets the same
values; it is applied to the twelve ordinary anion slots (O-2 to H-1) only, never to the
peroxide-like O-1 and SE-1 slots, and never to a cation and anion of the same element.  A
slot whose cation or anion element the yaml file lacks (actinides other than Th and U, Au,
Pt, Os, Tc, Pm, Kr, Xe, NH ...) stays empty: d0 0.0, B0 0.37, reference 0.

The rows listed in FIXED_ROWS are taken as they stand (every slot of such a row comes from
FIXED_ROWS, the empty ones stay empty).

Run:  /usr/bin/python3 tools/gen_bond_valence_table.py   (apt-get install python3-pymatgen)
It rewrites the C++ file byte for byte and prints how many slots came from each source.
"""
import math
import os
import sys

import yaml

YAML = "/usr/lib/python3/dist-packages/pymatgen/analysis/bvparam_1991.yaml"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "murvlib", "tables",
                   "murv_bond_valence_parameters.cpp")

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3",
          "H-1", "O-1", "SE-1"]
ORDINARY_SLOTS = 12

KEYS = """AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9 B+3
BA+2 BE+2 BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9 CF+3
CF+4 CL+3 CL+5 CL+7 CF+3 CM+3 CM+4 CO+1 CO+2 CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1
CU+1 CU+2 CU+3 DY+2 DY+3 DY+9 ER+2 ER+3 ER+9 ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1
GA+3 GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1 HF+3 HF+4 HF+9 HG+1 HG+2 HG+9 HO+3 HO+9 I+1 I+3 I+5 I+7
IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3 MG+2 MN+2 MN+3 MN+4 MN+6 MN+7 MN+9 MO+3
MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2 ND+3 NH+1 NI+2 NI+3 NI+4 NI+9 NP+3
NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2 PB+4 PB+9 PD+2 PD+4
PD+9 PM+3 PO+4 PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3 RE+4 RE+5 RE+6
RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9 SB+3 SB+5 SB+9
SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2 SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4
TE+6 TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 TL+1 TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4
V+5 V+9 W+5 W+6 W+9 XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4""".split()

# row number: (key, [(anion, d0, B0, reference), ...])
FIXED_ROWS = {
    1: ("AC+3", [("O-2", "2.24", "0.37", 2), ("F-1", "2.13", "0.37", 2), ("CL-1", "2.63", "0.37", 2),
                 ("BR-1", "2.75", "0.40", 16)]),
    2: ("AG+1", [("O-2", "1.842", "0.37", 1), ("F-1", "1.80", "0.37", 2), ("CL-1", "2.09", "0.37", 2),
                 ("S-2", "2.119", "0.37", 1)]),
    38: ("CF+3", [("O-2", "2.07", "0.37", 2), ("F-1", "1.95", "0.37", 2), ("CL-1", "2.45", "0.37", 2),
                  ("BR-1", "2.55", "0.40", 16)]),
    43: ("CF+3", [("CL-1", "2.45", "0.37", 2)]),
    72: ("FE+3", [("O-2", "1.759", "0.37", 1), ("F-1", "1.679", "0.37", 1), ("CL-1", "2.09", "0.37", 2),
                  ("S-2", "2.149", "0.37", 1), ("N-3", "1.815", "0.37", 10)]),
    84: ("H+1", [("O-2", "0.569", "0.94", 5)]),
    119: ("MO+9", [("O-2", "1.879", "0.30", 26), ("BR-1", "2.43", "0.37", 2), ("I-1", "2.64", "0.37", 2),
                   ("S-2", "2.35", "0.37", 2), ("SE-2", "2.49", "0.37", 2), ("TE-2", "2.69", "0.37", 2),
                   ("N-3", "2.04", "0.37", 2), ("P-3", "2.44", "0.37", 2), ("AS-3", "2.52", "0.37", 2),
                   ("H-1", "1.73", "0.37", 2)]),
    129: ("NH+1", [("O-2", "2.226", "0.37", 19), ("F-1", "2.129", "0.37", 19), ("CL-1", "2.619", "0.37", 19)]),
    131: ("NI+3", [("O-2", "1.686", "0.37", 32), ("F-1", "1.58", "0.37", 5), ("S-2", "2.04", "0.37", 10),
                   ("N-3", "1.731", "0.37", 10)]),
    150: ("PB+2", [("O-2", "1.963", "0.49", 17), ("F-1", "2.03", "0.37", 2), ("CL-1", "2.53", "0.37", 2),
                   ("BR-1", "2.68", "0.37", 5), ("I-1", "2.83", "0.37", 5), ("S-2", "2.541", "0.37", 1),
                   ("SE-2", "2.69", "0.37", 5), ("N-3", "2.18", "0.40", 5)]),
    228: ("U+6", [("O-2", "2.051", "0.519", 18), ("F-1", "1.98", "0.40", 16), ("CL-1", "2.42", "0.40", 16),
                  ("N-3", "1.93", "0.35", 5)]),
    247: ("ZR+4", [("O-2", "1.928", "0.37", 1), ("F-1", "1.846", "0.37", 1), ("CL-1", "2.33", "0.37", 2),
                   ("BR-1", "2.48", "0.37", 2), ("I-1", "2.69", "0.37", 2), ("S-2", "2.41", "0.37", 2),
                   ("SE-2", "2.53", "0.37", 2), ("TE-2", "2.67", "0.37", 2), ("N-3", "2.11", "0.37", 2),
                   ("P-3", "2.52", "0.37", 2), ("AS-3", "2.57", "0.37", 2), ("H-1", "1.79", "0.37", 2)]),
}


def element_of(key):
    sym = key.split("+")[0].split("-")[0]
    return sym[0] + sym[1:].lower()


def extrapolated(params, cation, anion):
    ri, ci = params[cation]["r"], params[cation]["c"]
    rj, cj = params[anion]["r"], params[anion]["c"]
    return ri + rj - ri * rj * (math.sqrt(ci) - math.sqrt(cj)) ** 2 / (ci * ri + cj * rj)


def build_rows(params, counts):
    rows = []
    for n, key in enumerate(KEYS, start=1):
        slots = [("0.0", "0.37", 0)] * len(ANIONS)
        if n in FIXED_ROWS:
            fkey, filled = FIXED_ROWS[n]
            assert fkey == key, (n, fkey, key)
            for anion, d0, b0, ref in filled:
                slots[ANIONS.index(anion)] = (d0, b0, ref)
                counts["printed"] += 1
        else:
            cat = element_of(key)
            for a in range(ORDINARY_SLOTS):
                an = element_of(ANIONS[a])
                if cat in params and an in params and cat != an:
                    slots[a] = ("%.2f" % extrapolated(params, cat, an), "0.37", 2)
                    counts["extrapolated"] += 1
                else:
                    counts["empty"] += 1
            counts["empty"] += len(ANIONS) - ORDINARY_SLOTS
        rows.append((key, slots))
    return rows


def cpp_float(text):
    return text + ("f" if "." in text else ".0f")


def render(rows):
    out = ["// Built-in bond-valence parameters: d0, B0 (angstrom) and reference index of 247 cations",
           "// against the 14 anions O-2 F-1 CL-1 BR-1 I-1 S-2 SE-2 TE-2 N-3 P-3 AS-3 H-1 O-1 SE-1.",
           "// Generated by tools/gen_bond_valence_table.py; do not edit by hand.",
           '#include "murvlib/murv_bond_valence.h"',
           "",
           "namespace murv::bond_valence_rows {",
           "",
           "const std::array<Bvs_Parameter_Entry, 247> parameter_rows = {{"]
    for key, slots in rows:
        d0 = ", ".join(cpp_float(s[0]) for s in slots)
        b0 = ", ".join(cpp_float(s[1]) for s in slots)
        ref = ", ".join(str(s[2]) for s in slots)
        out.append('    {fio::FStr<4>("%s"),' % key)
        out.append("     {%s}," % d0)
        out.append("     {%s}," % b0)
        out.append("     {%s}}," % ref)
    out += ["}};", "", "}  // namespace murv::bond_valence_rows", ""]
    return "\n".join(out)


def main():
    assert len(KEYS) == 247, len(KEYS)
    with open(YAML) as f:
        params = yaml.safe_load(f)
    counts = {"printed": 0, "extrapolated": 0, "empty": 0}
    rows = build_rows(params, counts)
    with open(OUT, "w") as f:
        f.write(render(rows))
    filled = counts["printed"] + counts["extrapolated"]
    print("rows 247: %d fixed, %d from %s" % (len(FIXED_ROWS), 247 - len(FIXED_ROWS), os.path.basename(YAML)))
    print("filled slots %d: %d fixed, %d extrapolated; empty slots %d"
          % (filled, counts["printed"], counts["extrapolated"], counts["empty"]))
    unfilled = sorted({element_of(k) for k in KEYS} - set(params))
    print("cation elements without parameters:", " ".join(unfilled))


if __name__ == "__main__":
    sys.exit(main())
