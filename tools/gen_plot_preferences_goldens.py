#!/usr/bin/python3
"""Writes the golden preferences files of the plot program tavimore-2006, as gfortran writes
them: the 59 lines of the file, each with its edit descriptors (I5, I10, L3 and A at the
text's declared width or trimmed), for two sets of values:

- prefs_default.set: every drawing preference at its default, the Linux tool programs and
  program names, the suite directory /opt/korvalin;
- prefs_edited.set: edited values: a height too wide for I5 (asterisks), negative and large
  integers, false and true logicals everywhere, long program paths with blanks, edited
  titles and contour settings.

The values are typed here from the program's tables, apart from the C++ code; the test
plot/tests/pelv_io_files_settings_test.cpp sets the same values and compares its writer's
file byte for byte.

Run with Debian's /usr/bin/python3 from any directory (gfortran installed):

    /usr/bin/python3 tools/gen_plot_preferences_goldens.py

Output: plot/tests/data/prefs_default.set and plot/tests/data/prefs_edited.set.
"""
import os
import subprocess

from gfortran_helpers import built_program

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "plot", "tests", "data")


def rgb(r, g, b):
    return r + 256 * g + 65536 * b


STYLE_COLOURS = [rgb(255, 0, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)]
CONTOUR_COLOURS = [rgb(0, 0, 191), rgb(0, 0, 251), rgb(23, 23, 255), rgb(62, 62, 255), rgb(31, 131, 184),
                   rgb(78, 176, 214), rgb(128, 128, 255), rgb(3, 222, 222), rgb(103, 254, 213), rgb(10, 245, 169),
                   rgb(10, 245, 128), rgb(16, 248, 33), rgb(135, 222, 18), rgb(199, 247, 53), rgb(234, 234, 0),
                   rgb(255, 255, 0), rgb(255, 62, 62), rgb(255, 60, 60), rgb(255, 0, 0), rgb(223, 0, 0)]

DEFAULT = {
    "identity": "Tavimore-2006 Version: 0.50 June 2012",
    "main": [800, 500, rgb(130, 200, 130), rgb(0, 0, 255), True],
    "env": [False, True],
    "suite": "/opt/korvalin",
    "programs": ["gedit", "firefox", "acroread", "", "", "gzip -d"],
    "refinement": "wkv2k",
    "prefix": "xterm -e",
    "styles": [[STYLE_COLOURS[k % 6], 0, 1, STYLE_COLOURS[k % 6], 2, 5, True] for k in range(12)],
    "single_title": "",
    "multi_title": "Plot multi file",
    "frame": [rgb(150, 200, 150), rgb(235, 235, 235), rgb(192, 192, 192), True],
    "title": [rgb(128, 0, 64), 3, 1, 1, 20],
    "label_x": [rgb(0, 64, 128), 3, 1, 1, 15],
    "label_y": [rgb(0, 64, 128), 7, 1, 1, 15],
    "legend": [3, 1, 1, 10],
    "scale_x": [0, 0, 1, 1, 12],
    "scale_y": [0, 0, 1, 1, 12],
    "ycalc": [0, 0, 1, 2, 5],
    "ydif": [rgb(0, 0, 255), 0, 1, 2, 5],
    "reflections": [rgb(0, 128, 0), 1, False],
    "excluded": [rgb(192, 192, 192), True, False, True, True],
    "contour_title": "Plot 2D contour multi file",
    "contour": [rgb(214, 214, 214), rgb(255, 255, 202), rgb(50, 50, 235), rgb(235, 50, 50)],
    "contour_kind": [1, 20, 30],
    "contour_colours": CONTOUR_COLOURS,
    "graph3d_title": "Plot 3D multi file",
    "graph3d": rgb(220, 200, 253),
    "surface_title": "Plot 3D surface multi file",
    "surface": [rgb(193, 193, 132), rgb(198, 255, 198), rgb(128, 0, 0), rgb(255, 255, 0)],
    "surface_type": 1,
    "quickview": [rgb(164, 202, 246), rgb(255, 255, 255)],
    "quickview_show": True,
    "quickview_excluded": rgb(192, 192, 192),
}

EDITED = dict(DEFAULT)
EDITED.update({
    "main": [1024, 123456, 16777215, 0, False],
    "env": [True, False],
    "suite": "/home/user/korvalin suite",
    "programs": ["/usr/bin/emacs -nw", "/opt/web browser/bin/browse --new-window", "evince", "cifview",
                 "gv -spartan", "xz -d"],
    "refinement": "/usr/local/korvalin-suite/bin/wkv2k",
    "prefix": "/usr/bin/x-terminal-emulator --hold -e",
    "styles": [list(s) for s in DEFAULT["styles"]],
    "single_title": "Single: PbSO4 at 300 K",
    "multi_title": "All the runs",
    # Lines 32 and 43 write the same excluded-region colour and flag.
    "frame": [rgb(1, 2, 3), -7, rgb(100, 100, 100), False],
    "title": [rgb(9, 9, 9), 1, 4, 9, 35],
    "label_x": [rgb(0, 0, 0), 4, 2, 6, 11],
    "label_y": [rgb(255, 255, 255), 10, 3, 2, 8],
    "legend": [1, 4, 5, 30],
    "scale_x": [rgb(10, 20, 30), 3, 2, 2, 9],
    "scale_y": [rgb(30, 20, 10), -1, 3, 3, 14],
    "ycalc": [rgb(255, 0, 0), 4, 5, 8, 20],
    "ydif": [rgb(0, 255, 0), 3, 2, 1, 0],
    "reflections": [rgb(0, 0, 0), 5, True],
    "excluded": [rgb(100, 100, 100), False, True, False, False],
    "contour_title": "Contours of the whole series, " + "x" * 80,
    "contour": [1, 2, 3, 4],
    "contour_kind": [5, 8, 45],
    "contour_colours": [c + 1 for c in CONTOUR_COLOURS],
    "graph3d_title": "Temperature series",
    "graph3d": 1234567890,
    "surface_title": "Surface of the series",
    "surface": [-1, -2, -3, -4],
    "surface_type": 4,
    "quickview": [0, 16777215],
    "quickview_show": False,
    "quickview_excluded": -2147483647,
})
EDITED["styles"][2] = [rgb(255, 255, 0), -1, 5, 8421504, 8, 12, False]
EDITED["styles"][11] = [rgb(1, 1, 1), 4, 3, rgb(2, 2, 2), 1, 100, True]


def lit(text):
    return "'" + text.replace("'", "''") + "'"


def logical(v):
    return ".true." if v else ".false."


def values(items):
    return ", ".join(logical(v) if isinstance(v, bool) else str(v) for v in items)


def program(v, path):
    """The Fortran program that writes one preferences file."""
    out = []
    w = lambda fmt, items: out.append("  write(u, '%s') %s" % (fmt, values(items)))
    a = lambda text: out.append("  write(u, '(a)') %s" % lit(text))

    def fixed(text, width):  # a text written at its declared width
        out.append("  t%d = %s" % (width, lit(text)))
        out.append("  write(u, '(a)') t%d" % width)

    a("<<<<< Preferences setting file (do not edit and modify) >>>>>")
    a(v["identity"])
    a("<-- Main window Preferences -->")
    w("(2i5,2i10,l3)", v["main"])
    a("<-- Environment Preferences -->")
    w("(2l3)", v["env"])
    a(v["suite"])
    for prog in v["programs"]:
        fixed(prog, 200)
    a(v["refinement"])
    a(v["prefix"])
    a("<-- Profile Data Preferences -->")
    for s in v["styles"]:
        w("(6i10,l3)", s)
    a("<-- Graph 2D Preferences -->")
    fixed(v["single_title"], 50)
    fixed(v["multi_title"], 50)
    w("(3i10,l3)", v["frame"])
    for key in ("title", "label_x", "label_y"):
        w("(5i10)", v[key])
    w("(4i10)", v["legend"])
    w("(5i10)", v["scale_x"])
    w("(5i10)", v["scale_y"])
    a("<-- Preferences Profile PRF-->")
    w("(5i10)", v["ycalc"])
    w("(5i10)", v["ydif"])
    w("(2i10,l3)", v["reflections"])
    w("(i10,4l3)", v["excluded"])
    a("<-- Graph 2D Contour Preferences -->")
    fixed(v["contour_title"], 120)
    w("(4i10)", v["contour"])
    w("(3i10)", v["contour_kind"])
    w("(20i10)", v["contour_colours"])
    a("<-- Graph 3D Preferences -->")
    fixed(v["graph3d_title"], 50)
    w("(i10)", [v["graph3d"]])
    a("<-- Graph 3D Surface Preferences -->")
    fixed(v["surface_title"], 50)
    w("(4i10)", v["surface"])
    w("(i10)", [v["surface_type"]])
    a("<-- QuickView PRF Preferences -->")
    w("(2i10)", v["quickview"])
    w("(l3)", [v["quickview_show"]])
    w("(i10)", [v["quickview_excluded"]])
    head = ["program prefs", "  implicit none", "  integer, parameter :: u = 10",
            "  character(len=50) :: t50", "  character(len=120) :: t120", "  character(len=200) :: t200",
            "  open(u, file=%s, status='replace', action='write')" % lit(path)]
    return "\n".join(head + out + ["  close(u)", "end program prefs", ""])


def main():
    for name, v in (("prefs_default.set", DEFAULT), ("prefs_edited.set", EDITED)):
        target = os.path.abspath(os.path.join(OUT, name))
        with built_program(program(v, target), "prefs", ["-O0", "-ffree-line-length-none"]) as exe:
            subprocess.run([exe], check=True)


if __name__ == "__main__":
    main()
