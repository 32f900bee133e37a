#!/usr/bin/env bash
# The profile's folder reached through a bind mount, in a mount namespace of the test's own
# (skipped where the machine gives none): the XY and free-format exports and the print to a
# file aimed at the loaded profile by its name in the bound folder are each refused in the
# error box, and the profile keeps its bytes; an export under a new name there is written.
#   tavimore2006_bind_mount_job.sh PATH_TO_TAVIMORE_2006 TEST_DATA_FOLDER
exe="$1"
data="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
own_mount_namespace "$@"
export QT_QPA_PLATFORM=offscreen
start_work
export HOME="$work" KORVALIN="$work"  # a suite folder: no "Warning" box at the start
mkdir data
cp "$data/prf/cw2_c.prf" data/cw2_c.prf
cp "$data/prf/cw2_c.prf" original.prf
bind_folder data view
[ -f view/cw2_c.prf ] || fail "the bound folder does not show the profile"

named=$'answer 1 "view/cw2_c.prf"\nanswer 1'
steps=$'answer 1\nmenu 40209\n'"$named"$'\nmenu 40208\n'"$named"$'\nmenu 40009\n'"$named"
steps+=$'\nmenu 40209\nanswer 1 "view/new.xys"\nmenu 40005\nanswer 1'
run_case "outputs in the bound folder" "$steps" data/cw2_c.prf
expect_status 0
refusal="box Error Message | Cannot open file 'view/cw2_c.prf': it would replace the input file '$work/data/cw2_c.prf' of this run, which is left as it was"
[ "$(log_count "$refusal")" -eq 3 ] || fail "$(log_count "$refusal") of the 3 writes were refused"
cmp -s data/cw2_c.prf original.prf || fail "the loaded profile was changed through the bound folder"
[ "$(head -1 data/new.xys)" = XYDATA ] || fail "the export under a new name was not written"
finish_work
echo "tavimore-2006 refused every write over its profile through a bind mount of its folder"
