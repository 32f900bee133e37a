#!/usr/bin/env bash
# The program run as a user runs it with a command file as its only argument: it loads a
# pattern whose name holds a blank, scales it, writes the XY, INSTRM=0, bitmap and
# PostScript exports and ends without running the window or showing a box; a command file
# with an error ends with its message. The platform is the caller's (offscreen). Fails when the
# program fails or a file is missing or not what the commands make.
#   tavimore_command_file_job.sh PATH_TO_TAVIMORE PATTERN_FILE
set -u
exe="$1"
pattern="$2"
work=$(mktemp -d)
cp "$pattern" "$work/Run One.xy"
cd "$work" || exit 1
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n' >lsan.supp
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" TAVIMORE="$work"
fail() {
  echo "tavimore command-file job: $1" >&2
  cat "$work/out.txt" >&2
  cd / && rm -rf "$work"
  exit 1
}
cat >job.cmd <<'CMD'
! the scan of the test, in counts twice as high
file "Run One.xy",1
MULTIPLY_Y 2
SAVE_AS_XY
SAVE_AS_INSTRM_0
BITMAP
EPS
CMD
: >none.txt
KIT_SCRIPT=none.txt timeout 120 "$exe" job.cmd >out.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the command file ended with status $status"
[ "$(sed -n 7p 'Run One_xy.XY')" = "    10.0000      200." ] || fail "Run One_xy.XY does not hold the doubled counts"
[ "$(grep -c . 'Run One_xy.XY')" -eq 46 ] || fail "Run One_xy.XY has not 46 lines"
[ "$(sed -n 6p 'Run One_INSTRM0.dat' | cut -c1-45)" = "      10.000000       0.067241      11.950000" ] ||
  fail "Run One_INSTRM0.dat has not the range of the 40 points in 29 steps"
[ "$(head -c 2 'Run One.BMP')" = "BM" ] || fail "Run One.BMP is no bitmap"
[ "$(head -c 4 'Run One.EPS')" = "%!PS" ] || fail "Run One.EPS is no PostScript file"
[ ! -e last.pgf ] || fail "a command file that ran no plot window saved the plot"
# An error of a command file ends the run with its message and status 1, without a box that
# waits for a click; a test script still answers the box (the run then goes on to its end).
printf 'FILE "Run One.xy"\n' >bad.cmd
timeout 60 "$exe" bad.cmd >out.txt 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the command file with a bad FILE line ended with status $status"
grep -q "Error reading 'FILE' arguments in bad.cmd" out.txt || fail "the run did not say why it ended"
printf 'answer 1\n' >answer.txt
KIT_SCRIPT=answer.txt timeout 60 "$exe" bad.cmd >out.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the scripted answer to the error box did not let the run end ($status)"
KIT_SCRIPT=none.txt timeout 60 "$exe" bad.cmd >out.txt 2>&1
status=$?
[ "$status" -eq 3 ] || fail "a box without the script's answer did not stop the scripted run ($status)"
cd / && rm -rf "$work"
