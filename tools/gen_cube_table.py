#!/usr/bin/python3
"""The 256-row cube table of the isosurface mesh in murv_density_maps.

Source: the polygon half (rows 0 to 127) is the module's own table of polygons of mixed kinds,
kept below exactly as the program defines it. The triangle half (rows 128 to 255) is derived:
row 255 - c crosses the same edges as row c and covers the same polygons, each polygon cut into
triangles by a fan from its first corner (a triangle stays as it is; a quadrilateral a b c d
gives a b c and a c d). The rows whose triangles the program fixes (128, 129, 131, 135, 136,
248, 254, 255) are kept as given.

Checks, for all 256 rows: the row's edges are exactly the cube edges whose two corners lie on
different sides of the level (corner k is above when bit k of the case number is set), and a
row of the triangle half has as many triangles as its polygons have corners less two.

Writes murvlib/tables/murv_density_maps_cube_table.cpp. Run: /usr/bin/python3 tools/gen_cube_table.py
(byte-identical on re-runs).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "murvlib", "tables", "murv_density_maps_cube_table.cpp")

# case | count | kind | edges, "/" between polygons
POLYGON_HALF = """
0 | 0 | 0 | -
1 | 1 | 1 | 1 4 9
2 | 1 | 1 | 1 2 10
3 | 1 | 2 | 2 4 9 10
4 | 1 | 1 | 2 3 12
5 | 2 | 1 | 1 4 9 / 2 3 12
6 | 1 | 2 | 1 3 12 10
7 | 1 | 3 | 9 10 12 / 3 4 9 12
8 | 1 | 1 | 3 4 11
9 | 1 | 2 | 1 3 11 9
10 | 2 | 1 | 1 2 10 / 3 4 11
11 | 1 | 3 | 9 10 11 / 2 3 11 10
12 | 1 | 2 | 2 4 11 12
13 | 1 | 3 | 9 11 12 / 1 2 12 9
14 | 1 | 3 | 10 11 12 / 1 4 11 10
15 | 1 | 2 | 9 10 12 11
16 | 1 | 1 | 5 8 9
17 | 1 | 2 | 1 4 8 5
18 | 2 | 1 | 1 2 10 / 5 8 9
19 | 1 | 3 | 2 4 8 / 2 8 5 10
20 | 2 | 1 | 2 3 12 / 5 8 9
21 | 1 | 3 | 2 3 12 / 1 4 8 5
22 | 1 | 3 | 5 8 9 / 1 3 12 10
23 | 3 | 1 | 3 4 12 / 4 5 8 / 5 10 12
24 | 2 | 1 | 3 4 11 / 5 8 9
25 | 1 | 3 | 1 3 5 / 3 11 8 5
26 | 3 | 1 | 1 2 10 / 3 4 11 / 5 8 9
27 | 2 | 5 | 2 5 10 3 / 8 11 3 5
28 | 1 | 3 | 5 8 9 / 2 4 11 12
29 | 3 | 1 | 1 2 5 / 5 8 11 / 2 11 12
30 | 1 | 4 | 5 8 9 / 10 11 12 / 1 10 11 4
31 | 1 | 6 | 5 10 8 / 11 12 10 8
32 | 1 | 1 | 5 6 10
33 | 2 | 1 | 1 4 9 / 5 6 10
34 | 1 | 2 | 1 2 6 5
35 | 1 | 3 | 2 4 6 / 5 6 4 9
36 | 2 | 1 | 2 3 12 / 5 6 10
37 | 3 | 1 | 1 4 9 / 2 3 12 / 5 6 10
38 | 1 | 3 | 1 3 5 / 3 5 6 12
39 | 2 | 5 | 4 5 9 3 / 6 3 12 5
40 | 2 | 1 | 3 4 11 / 5 6 10
41 | 1 | 3 | 5 6 10 / 1 3 11 9
42 | 1 | 3 | 3 4 11 / 1 2 6 5
43 | 3 | 1 | 2 3 6 / 5 6 9 / 3 9 11
44 | 1 | 3 | 5 6 10 / 2 4 11 12
45 | 1 | 4 | 1 2 10 / 9 11 12 / 5 6 12 9
46 | 3 | 1 | 1 4 5 / 4 11 12 / 5 6 12
47 | 1 | 3 | 9 11 12 / 5 6 12 9
48 | 1 | 2 | 6 8 9 10
49 | 1 | 3 | 4 6 8 / 1 4 6 10
50 | 1 | 3 | 2 6 8 / 1 2 8 9
51 | 1 | 2 | 2 4 8 6
52 | 1 | 3 | 2 3 12 / 6 8 9 10
53 | 1 | 4 | 2 3 12 / 4 6 8 / 1 4 6 10
54 | 3 | 1 | 1 3 9 / 6 8 9 / 3 6 12
55 | 1 | 6 | 4 8 6 / 12 4 3 6
56 | 1 | 3 | 3 4 11 / 6 8 9 10
57 | 3 | 1 | 1 3 10 / 6 8 10 / 3 8 11
58 | 1 | 4 | 3 4 11 / 2 6 8 / 1 2 8 9
59 | 1 | 6 | 2 6 8 / 11 3 2 8
60 | 2 | 2 | 2 4 11 12 / 6 8 9 10
61 | 1 | 3 | 1 2 10 / 6 8 11 12
62 | 1 | 3 | 1 4 9 / 6 8 11 12
63 | 1 | 2 | 6 8 11 12
64 | 1 | 1 | 6 7 12
65 | 2 | 1 | 1 4 9 / 6 7 12
66 | 2 | 1 | 1 2 10 / 6 7 12
67 | 1 | 3 | 6 7 12 / 2 4 9 10
68 | 1 | 2 | 2 3 7 6
69 | 1 | 3 | 1 4 9 / 2 3 7 6
70 | 1 | 3 | 1 3 7 / 1 7 6 10
71 | 3 | 1 | 3 4 7 / 4 9 10 / 6 7 10
72 | 2 | 1 | 3 4 11 / 6 7 12
73 | 1 | 3 | 6 7 12 / 1 3 11 9
74 | 3 | 1 | 1 2 10 / 3 4 11 / 6 7 12
75 | 1 | 4 | 6 7 12 / 9 10 11 / 2 3 11 10
76 | 1 | 3 | 2 4 6 / 4 6 7 11
77 | 3 | 1 | 1 2 6 / 1 9 11 / 6 7 11
78 | 2 | 5 | 4 7 11 1 / 6 10 1 7
79 | 1 | 3 | 9 10 11 / 6 7 11 10
80 | 2 | 1 | 5 8 9 / 6 7 12
81 | 1 | 3 | 6 7 12 / 1 4 8 5
82 | 3 | 1 | 1 2 10 / 5 8 9 / 6 7 12
83 | 1 | 4 | 6 7 12 / 2 4 8 / 2 8 5 10
84 | 1 | 3 | 5 8 9 / 2 3 7 6
85 | 2 | 2 | 1 4 8 5 / 2 3 7 6
86 | 1 | 4 | 5 8 9 / 1 3 7 / 1 7 6 10
87 | 1 | 3 | 5 6 10 / 3 4 8 7
88 | 3 | 1 | 3 4 11 / 5 8 9 / 6 7 12
89 | 1 | 4 | 6 7 12 / 1 3 5 / 3 5 8 11
90 | 4 | 1 | 1 4 9 / 2 3 12 / 5 6 10 / 7 8 11
91 | 3 | 1 | 2 3 12 / 5 6 10 / 7 8 11
92 | 1 | 4 | 5 8 9 / 2 4 6 / 4 6 7 11
93 | 1 | 3 | 7 8 11 / 1 2 6 5
94 | 3 | 1 | 1 4 9 / 5 6 10 / 7 8 11
95 | 2 | 1 | 5 6 10 / 7 8 11
96 | 1 | 2 | 5 7 12 10
97 | 1 | 3 | 1 4 9 / 5 7 12 10
98 | 1 | 3 | 1 5 7 / 1 2 12 7
99 | 3 | 1 | 2 4 9 / 5 7 9 / 2 7 12
100 | 1 | 3 | 3 5 7 / 2 3 5 10
101 | 1 | 4 | 1 4 9 / 3 5 7 / 2 3 5 10
102 | 1 | 2 | 1 3 7 5
103 | 1 | 3 | 3 5 7 / 3 4 9 5
104 | 1 | 3 | 3 4 11 / 5 7 12 10
105 | 2 | 2 | 1 3 11 9 / 5 7 12 10
106 | 1 | 4 | 3 4 11 / 1 5 7 / 1 2 12 7
107 | 1 | 3 | 2 3 12 / 5 7 11 9
108 | 3 | 1 | 2 4 10 / 5 7 10 / 4 7 11
109 | 1 | 3 | 1 2 10 / 5 7 11 9
110 | 1 | 3 | 1 5 7 / 1 4 11 7
111 | 1 | 2 | 5 7 11 9
112 | 1 | 3 | 9 10 12 / 7 8 9 12
113 | 3 | 1 | 1 10 12 / 1 4 8 / 7 8 12
114 | 2 | 5 | 2 7 12 1 / 8 9 1 7
115 | 1 | 3 | 2 4 8 / 2 8 7 12
116 | 3 | 1 | 2 3 7 / 2 9 10 / 7 8 9
117 | 1 | 3 | 1 2 10 / 3 4 8 7
118 | 1 | 3 | 1 3 7 / 1 7 8 9
119 | 1 | 2 | 3 4 8 7
120 | 1 | 4 | 3 4 11 / 9 10 12 / 7 8 9 12
121 | 1 | 3 | 7 8 11 / 1 3 12 10
122 | 3 | 1 | 1 4 9 / 2 3 12 / 7 8 11
123 | 2 | 1 | 2 3 12 / 7 8 11
124 | 1 | 3 | 7 8 11 / 2 4 9 10
125 | 2 | 1 | 1 2 10 / 7 8 11
126 | 2 | 1 | 1 4 9 / 7 8 11
127 | 1 | 1 | 7 8 11
"""

# Points per group by kind, and the polygon sizes inside one group.
GROUP_SHAPES = {1: [3], 2: [4], 3: [3, 4], 4: [3, 3, 4], 5: [4], 6: [3, 4]}

TELLING = {
    128: "7 8 11",
    129: "1 4 9 / 7 8 11",
    131: "2 4 10 / 4 9 10 / 7 8 11",
    135: "3 4 11 / 7 8 9 / 7 9 12 / 9 10 12",
    136: "3 4 7 / 4 7 8",
    248: "3 4 12 / 4 9 12 / 9 10 12",
    254: "1 4 9",
    255: "",
}

EDGE_CORNERS = {1: (0, 1), 2: (1, 2), 3: (3, 2), 4: (0, 3), 5: (4, 5), 6: (5, 6), 7: (7, 6), 8: (4, 7),
                9: (0, 4), 10: (1, 5), 11: (3, 7), 12: (2, 6)}


def parse_polygon_half():
    table = {}
    for line in POLYGON_HALF.strip().splitlines():
        case, count, kind, edges = [t.strip() for t in line.split("|")]
        polys = [] if edges == "-" else [[int(e) for e in p.split()] for p in edges.split("/")]
        table[int(case)] = (int(count), int(kind), polys)
    assert sorted(table) == list(range(128))
    return table


def crossing_edges(case):
    return {e for e, (a, b) in EDGE_CORNERS.items() if ((case >> a) & 1) != ((case >> b) & 1)}


def fan(poly):
    return [[poly[0], poly[i], poly[i + 1]] for i in range(1, len(poly) - 1)]


def check_polygon_row(case, count, kind, polys):
    flat = [e for p in polys for e in p]
    if count:
        shapes = GROUP_SHAPES[kind] * count
        assert [len(p) for p in polys] == shapes, (case, polys)
    assert set(flat) == crossing_edges(case), case


def build():
    poly = parse_polygon_half()
    rows = {}
    for case, (count, kind, polys) in poly.items():
        check_polygon_row(case, count, kind, polys)
        rows[case] = (count, kind, [e for p in polys for e in p])
    for case in range(128, 256):
        src = poly[255 - case][2]
        if case in TELLING:
            tris = [[int(e) for e in t.split()] for t in TELLING[case].split("/")] if TELLING[case] else []
        else:
            tris = [t for p in src for t in fan(p)]
        assert len(tris) == sum(len(p) - 2 for p in src), case
        flat = [e for t in tris for e in t]
        assert set(flat) == crossing_edges(case), case
        assert len(flat) <= 12, case
        rows[case] = (len(tris), 1 if tris else 0, flat)
    return rows


def main():
    rows = build()
    out = ["// The 256 rows of the isosurface cube table: count of polygon groups, their kind and the",
           "// edge numbers in the order their points are written (unused slots 0). Generated by",
           "// tools/gen_cube_table.py; do not edit.",
           '#include "murvlib/murv_density_maps.h"',
           "",
           "namespace murv {",
           "",
           "const std::array<Cube_Table_Entry, 256> cube_table_rows = {{"]
    for case in range(256):
        count, kind, edges = rows[case]
        slots = edges + [0] * (12 - len(edges))
        out.append(f"    {{{count}, {kind}, {{{', '.join(str(e) for e in slots)}}}}},  // {case}")
    out += ["}};", "", "}  // namespace murv", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
