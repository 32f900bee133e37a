#!/usr/bin/env bash
# The plot program run as a user runs it, on Xvfb with a window manager, with the job, the
# suite (KORVALIN), TAVIMORE and HOME each in a folder of more than 300 characters: a profile
# given by its whole path is drawn and printed into its own folder, the recent-files list
# keeps that path whole, and the quick view lists and shows the profiles of that folder.
#   tavimore2006_deep_job.sh PATH_TO_TAVIMORE_2006 PROFILE_FIXTURE
exe="$1"
fixture="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work

job=$(deep_folder job)
export HOME=$(deep_folder home) KORVALIN=$(deep_folder suite) TAVIMORE=$(deep_folder plots)
cp "$fixture" "$job/pbso4.prf"

steps=$'answer 1\nmenu 40122\n'"answer 1 bmp \"$job/plot.bmp\" a4 landscape"
steps+=$'\nmenu 40030\ntoolbar 40127 window 1\n'"answer 1 \"$job\""
steps+=$'\nwindows\nshot tavimore2006_deep_quickview\nmenu 40005\nanswer 1'
run_case "profile in a deep folder" "$steps" "$job/pbso4.prf"
expect_status 0
expect_no_log "box Error"
[ -s "$job/plot.bmp" ] || fail "the print of the profile was not written in its folder"
[ "$(head -n 1 tavimore.mlf)" = "$job/pbso4.prf" ] ||
  fail "the recent-files list does not hold the whole path: $(head -n 1 tavimore.mlf)"
# The quick view's status line names the profile it shows by its whole path (the narrow
# window shows its start), the only one of the folder.
expect_log "status Quick View PRF Window | 1 | $job/pbso4.prf"
expect_log "status Quick View PRF Window | 2 | (  1 /  1 )"
finish_work
echo "tavimore-2006 drew, printed and quick-viewed a profile of a 310-character folder"
