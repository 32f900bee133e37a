#!/usr/bin/env bash
# The plot program ended by a signal while it exports over an earlier file, through its
# executable in real windows: each try starts it on a profile with a script that exports the
# XY file again and again over the last one, and once the first export stands ends it by
# SIGTERM, SIGINT or SIGHUP (in turn) at a random moment. The program ends by that signal and
# leaves no hidden temporary of its write beside the file, which holds the earlier export
# whole; a try that found the program already at its end counts as none.
#   tavimore2006_signals_job.sh PATH_TO_TAVIMORE_2006 TEST_DATA_FOLDER [TRIES]
exe="$1"
data="$2"
tries="${3:-120}"
source "$(dirname "$0")/../../kit/tests/program_run.sh"

start_work
export HOME="$work" KORVALIN="$work"  # a suite folder: no "Warning" box at the start
cp "$data/prf/cw2_c.prf" cw2_c.prf
no_prefs="answer 1"  # the box that says that no preferences file was found
leave=$'\nmenu 40005\nanswer 1'

# The export of the profile, made once without a signal: what a whole file holds.
run_case "one export" "$no_prefs"$'\nmenu 40209\nanswer 1 "out.xys"'"$leave" cw2_c.prf
expect_status 0
[ "$(head -1 out.xys)" = XYDATA ] || fail "the export was not written"
mv out.xys whole.xys

steps="$no_prefs"
for _ in $(seq 400); do steps+=$'\nmenu 40209\nanswer 1 "out.xys"\nanswer 1'; done
# The export stands in out.xys (and no longer the earlier file).
export_stands() { [ "$(head -c 6 out.xys)" = XYDATA ]; }
signals=(TERM INT HUP)
hit=0
for try in $(seq "$tries"); do
  sig=${signals[$((try % 3))]}
  echo "an earlier file" >out.xys
  start_case "SIG$sig, try $try" "$steps$leave" cw2_c.prf
  wait_until "the first export" export_stands
  # A random moment of the exports that follow.
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  end_case "$sig"
  left=$(find . -maxdepth 1 -name '.out.xys*' | head -3)
  [ -z "$left" ] || fail "the write's temporary was left: $left"
  cmp -s out.xys whole.xys || fail "out.xys is not the whole export"
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    [ "$status" -eq $((128 + $(kill -l "$sig"))) ] || fail "the program ended with status $status, not by SIG$sig"
    hit=$((hit + 1))
  fi
done
# Most tries end the program in the middle of its exports.
[ "$hit" -ge $((tries * 2 / 3)) ] ||
  { case_name="all tries"; fail "only $hit of $tries tries ended the program by the signal"; }
finish_work
echo "tavimore-2006 left no temporary in $hit tries ended by SIGTERM, SIGINT or SIGHUP while it exported"
