#!/usr/bin/python3
"""Has Grace read the committed project file of the plot-export tests and writes the outcome.

refinement/tests/data/plots/cw3_full.agr is the project that kv_plot_exports_test requires the
Grace writer to produce for the three-phase fixture. gracebat (Debian package grace) prints it
to PostScript and saves the project again as it understood it; this script checks that gracebat
reported no error line, that the PostScript page exists, and that the saved project has the four
sets with the same number of points, the world, the title and the legends of the file. The
outcome goes to refinement/tests/data/plots/grace_check.txt.

    /usr/bin/python3 tools/check_grace_project.py
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "refinement", "tests", "data", "plots"))
PROJECT = os.path.join(DATA, "cw3_full.agr")


def sets(lines):
    """Points per set after each '@target G0.Sk' line."""
    out, cur = {}, None
    for l in lines:
        m = re.match(r"@target G0\.S(\d+)", l)
        if m:
            cur = int(m.group(1))
            out[cur] = 0
        elif cur is not None and l and l[0] not in "@&#":
            out[cur] += 1
    return out


def main():
    src = open(PROJECT).read().splitlines()
    with tempfile.TemporaryDirectory() as tmp:
        ps, saved = os.path.join(tmp, "out.ps"), os.path.join(tmp, "saved.agr")
        r = subprocess.run(["gracebat", "-nosafe", PROJECT, "-saveall", saved, "-hardcopy", "-hdevice", "PostScript",
                            "-printfile", ps], capture_output=True, text=True, timeout=120)
        messages = [l for l in (r.stdout + r.stderr).splitlines() if l.strip()]
        ps_ok = os.path.exists(ps) and open(ps, "rb").read(4) == b"%!PS"
        back = open(saved).read().splitlines()
    checks = []
    checks.append(("gracebat exit status 0", r.returncode == 0))
    checks.append(("no error lines", not messages))
    checks.append(("PostScript page written", ps_ok))
    checks.append(("points per set equal %s" % sorted(sets(src).items()), sets(src) == sets(back)))
    checks.append(("world 10, -263.5, 11.15, 1000", "@    world 10, -263.5, 11.15, 1000" in back))
    checks.append(("title kept", '@    title "  Sample one "' in back))
    for k, lg in enumerate(["Yobs", "Ycalc", "Yobs-Ycalc", "Bragg Pos."]):
        checks.append(("legend of s%d %s" % (k, lg), '@    s%d legend  "%s"' % (k, lg) in back))
    ok = all(c[1] for c in checks)
    with open(os.path.join(DATA, "grace_check.txt"), "w") as f:
        f.write("gracebat -nosafe cw3_full.agr -saveall saved.agr -hardcopy -hdevice PostScript -printfile out.ps\n")
        for name, good in checks:
            f.write("%s %s\n" % ("OK  " if good else "FAIL", name))
        for m in messages:
            f.write("message: %s\n" % m)
        f.write("result: %s\n" % ("OK" if ok else "FAILED"))
    print("OK" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
