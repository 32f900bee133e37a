#!/usr/bin/env bash
# The live plot's last frame of a run started from the window: the control file chosen
# through Load's file dialog (it names its data file), the job refined, and the picture left at the end
# compared pixel for pixel with a redraw of the same limits (a right click in the plot). A
# second run from the Run menu in the same window must end the same way. The last frame once
# added the background a second time, so Ycalc stood above Yobs until the window was redrawn.
#   wkv2k_last_frame.sh PATH_TO_WKV2K PATH_TO_IMGDIFF SOURCE_DIR
exe="$1"
imgdiff="$2"
examples="$3/examples/pbso4"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work"
cp "$examples/pbso4.pcr" "$examples/pbso4n.dat" .
# The pictures go where the test's screens go (KIT_SHOT_DIR), else into the scratch folder.
shots="${KIT_SHOT_DIR:-$work}"
run_case "two runs from the window" "menu 40001
answer 1 pbso4.pcr
shot last_frame_1
press 3 300,300
release 3 300,300
shot redraw_1
menu 40003
shot last_frame_2
press 3 300,300
release 3 300,300
shot redraw_2
menu 40004"
expect_status 0
for f in last_frame_1 redraw_1 last_frame_2 redraw_2; do
  [ -s "$shots/$f.png" ] || fail "no picture $shots/$f.png"
done
[ "$(log_count "box ")" -eq 0 ] || fail "a box was shown: $(grep '^box ' log.txt | tr '\n' ';')"
[ -s pbso4.prf ] || fail "the run wrote no pbso4.prf"
for k in 1 2; do
  "$imgdiff" "$shots/last_frame_$k.png" "$shots/redraw_$k.png" >diff.txt 2>&1 ||
    fail "run $k: the last frame differs from a redraw of it: $(cat diff.txt)"
done
finish_work
echo "wkv2k's last frame of both runs is the redrawn picture"
