#!/usr/bin/env bash
# The plot program's writes set against the files it has loaded, through its executable
# (headless, its steps from a kit script): a profile is loaded from a folder with a dot in its
# name, then the XY and free-format exports, the buffer file and a print to a file are each
# aimed at that profile under one spelling of its name (the same name, ./ and /./, a walk out
# of its folder and back, a symbolic link to it). Every one is refused in the error box naming
# both files and the profile keeps its bytes. A hard link to the profile is another name: the
# export written there is a new file, and the profile is left as it was.
#   tavimore2006_outputs_job.sh PATH_TO_TAVIMORE_2006 TEST_DATA_FOLDER
exe="$1"
data="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
export QT_QPA_PLATFORM=offscreen

start_work
export HOME="$work" KORVALIN="$work"  # a suite folder: no "Warning" box at the start
mkdir job.d
cp "$data/prf/cw2_c.prf" job.d/cw2_c.prf
cp "$data/prf/cw2_c.prf" original.prf
ln -s job.d/cw2_c.prf link.prf
loaded="$work/job.d/cw2_c.prf"
no_prefs="answer 1"  # the box that says that no preferences file was found
leave=$'\nmenu 40005\nanswer 1'

for spelling in "job.d/cw2_c.prf" "./job.d/./cw2_c.prf" "job.d/../job.d/cw2_c.prf" "$work/job.d/cw2_c.prf" \
  "link.prf"; do
  quoted="\"$spelling\""
  steps=$'\nmenu 40209\nanswer 1 '"$quoted"$'\nanswer 1\nmenu 40208\nanswer 1 '"$quoted"$'\nanswer 1'
  steps+=$'\nmenu 40009\nanswer 1 '"$quoted"$'\nanswer 1\nmenu 40122\nanswer 1 bmp '"$quoted"$' a4 landscape\nanswer 1'
  run_case "outputs named $spelling" "$no_prefs$steps$leave" job.d/cw2_c.prf
  expect_status 0
  refusal="box Error Message | Cannot open file '$spelling': it would replace the input file '$loaded' of this run, which is left as it was"
  expect_log "$refusal"
  [ "$(log_count "$refusal")" -eq 4 ] || fail "$(log_count "$refusal") of the 4 writes were refused"
  expect_no_log "The file exist"
  cmp -s job.d/cw2_c.prf original.prf || fail "the loaded profile was changed"
  [ -L link.prf ] || fail "the symbolic link was replaced"
done

# A hard link and a new name: both written, the profile as it was.
ln job.d/cw2_c.prf hard.prf
steps=$'\nmenu 40209\nanswer 1 "hard.prf"\nanswer 1\nmenu 40209\nanswer 1 "new.xys"'
run_case "export over a hard link" "$no_prefs$steps$leave" job.d/cw2_c.prf
expect_status 0
expect_no_log "Cannot open file"
[ "$(head -1 hard.prf)" = XYDATA ] || fail "the export was not written over the hard link"
[ "$(head -1 new.xys)" = XYDATA ] || fail "the export under a new name was not written"
cmp -s job.d/cw2_c.prf original.prf || fail "the profile behind the hard link was changed"
finish_work
echo "tavimore-2006 refused every write over its loaded profile and wrote beside a hard link"
