#!/usr/bin/python3
"""Expected listing blocks of the end of the run set-up (refinement/tests/data/
setup_final_blocks.txt), written by gfortran: the parameter limits, the Monte Carlo and
simulated-annealing settings and the symbolic names with their initial values.

Each case gives the statements and items the set-up writes for a state that the C++ test
(kv_setup_final_test.cpp) builds the same way; the Fortran program writes them with the same
formats, and for the global-search modes cuts the phase-1 part of the names with its own
routine, so the test checks the layouts and the cut against an independent writer. The file
holds, per case, a line "== <name> <number of lines>" and then the lines written.

Run with Debian's python3 and gfortran installed:
    /usr/bin/python3 tools/gen_setup_final_fixtures.py
The output is identical when re-run.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gfortran_helpers import built_program  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "refinement", "tests", "data", "setup_final_blocks.txt")


def q(text):
    return "'" + text.replace("'", "''") + "'"


def w(fmt, *items):
    return "  write(*,%s) &\n    %s" % (q(fmt), ", &\n    ".join(items))


CASES = []

# Three limits rows: parameters 4, 2, 7; limits by parameter number, step and flag by row.
LIMITS = {2: ("0.1", "0.9"), 4: ("-1.5", "2.25"), 7: ("10.0", "123.4567")}
ROWS = [(4, "0.05", 0), (2, "0.2", 1), (7, "1.5", 0)]
body = [w("(/a/)", q(" => The following parameter limits have been read:"))]
for n, step, flag in ROWS:
    lo, hi = LIMITS[n]
    body.append(w("(a,i4,a,2f10.4,a,f10.4,i5)", q("  -> Parameter no.: "), str(n), q(" Limits: "),
                  lo + "e0", hi + "e0", q(" Step for SA & BoundaryCond: "), step + "e0", str(flag)))
CASES.append(("limits3", body))

# Monte Carlo: 5000 configurations on 123 observations, the best 3; Nscalef 0 and 1.
for nscalef in (0, 1):
    body = [w("(/a,i7,a,i4,a)", q("  => A number of "), "5000", q(" random configurations will be tested on "),
              "123", q(" observations")),
            w("(a,i3,a)", q("     The best "), "3", q(" solutions will be printed"))]
    if nscalef:
        body.append(w("(a)", q("     The scale factor will be calculated automatically")))
    CASES.append(("montecarlo%d" % nscalef, body))


# Simulated annealing: T 7.5, parameter 0.9, accepted 0.5 %, 90 temperatures, 20 cycles per
# temperature on 123 observations, 15 thermalization cycles, the best 1; switches per case.
def anneal(initconf, iswap, switches, nscalef, nalgor):
    body = [w("(/a/)", q("  => SIMULATED ANNELING PARAMETERS    ")),
            w("(a,f8.3)", q("  => The Initial temperature for SA is    :"), "7.5e0"),
            w("(a,f8.3)", q("  => The annealing parameter        is    :"), "0.9e0"),
            w("(a,f8.3)", q("  => The minimun accepted conf.(%)  is    :"), "0.5e0"),
            w("(a,i8)", q("  => The maximum number of temperatures is:"), "90"),
            w("(a)", q("  => The initial configuration is selected at random" if initconf == 0
                       else "  => The initial configuration is read from PCR file")),
            w("(a,i7,a,i4,a)", q("  => A number of "), "20", q(" cycles/temperature will be performed on "), "123",
              q(" observations")),
            w("(a,i7,a)", q("  => A number of "), "15",
              q(" thermalization cycles will be performed before taking averages")),
            w("(a,i3,a)", q("     The best "), "1", q(" solutions will be printed"))]
    if iswap:
        body.append(w("(a)", q("  => Swaping of coordinates are allowed in this SAn run")))
    if switches is not None:
        body.append(w("(a,12i8)", q(" => Coefficients allowed to switch Real/Imaginary:"), *[str(s) for s in switches]))
    body.append(w("(a)", q("     The scale factor will be calculated automatically" if nscalef
                           else "     The scale factor is fixed (or in the parameter set)")))
    body.append(w("(a)", q("     The Corana Algorithm is selected (variable steps)" if nalgor == 0
                           else "     The steps in parameter space are fixed by user")))
    return body


CASES.append(("anneal_random", anneal(0, 1, [5, 12, 40], 1, 0)))
CASES.append(("anneal_read", anneal(1, 0, None, 0, 1)))
CASES.append(("anneal_negative", anneal(0, 0, [], 0, 0)))

# Names and initial values of four parameters, as the naming module gives them, with the value
# of the cell parameter refreshed from the cell (5.4321).
NAMES = [("Scale_ph1_pat1", "1.234e-3"), ("X_O1_ph1", "0.125e0"), ("Cell_A_ph1_pat1", "5.4321e0"),
         ("Biso_Cu12_ph1", "-0.75e0")]


def names(cut):
    body = ["  dashes = repeat('-', 62)",
            w("(/5x,a)", "dashes"),
            w("(5x,a)", q(" SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:")),
            w("(5x,a/)", "dashes")]
    for i, (name, value) in enumerate(NAMES, 1):
        body.append("  nam = %s" % q(name))
        if cut:
            body.append("  call cut_ph1(nam)")
        body.append(w("(5x,a,i4,a,a,g18.8)", q(" ->  Parameter number "), str(i), q("   -> Symbolic Name: "),
                      "adjustr(nam)", value))
    return body


CASES.append(("names_cry0", names(False)))
CASES.append(("names_cry3", names(True)))

CUT = r"""
  subroutine cut_ph1(nam)
    character(len=20), intent(inout) :: nam
    integer :: i
    i = index(nam, '_ph1', back=.true.)
    if (i == 0) return
    if (i + 4 <= 20) then
      if (index('0123456789', nam(i+4:i+4)) > 0) return
    end if
    nam = nam(1:i-1)
    nam(1:8) = adjustr(nam(1:8))
  end subroutine cut_ph1
""".strip("\n")


def fortran():
    body = ["program final_blocks", "  implicit none", "  character(len=62) :: dashes",
            "  character(len=20) :: nam"]
    for name, statements in CASES:
        body.append("  write(*,'(a)') '== %s'" % name)
        body += statements
    body += ["contains", CUT, "end program final_blocks"]
    return "\n".join(body) + "\n"


def main():
    with built_program(fortran(), "final_blocks") as exe:
        text = subprocess.run([exe], check=True, capture_output=True, text=True).stdout
    out, name, block = [], None, []
    for line in text.split("\n")[:-1]:
        if line.startswith("== "):
            if name:
                out += ["== %s %d" % (name, len(block))] + block
            name, block = line[3:], []
        else:
            block.append(line)
    out += ["== %s %d" % (name, len(block))] + block
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
