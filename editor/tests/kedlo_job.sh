#!/usr/bin/env bash
# The editor run as a user runs it, through its executable on a real display, on a control
# file that is not there: the box names the file, and neither while it is up nor afterwards
# do the title bar or the status bar name a job; the window stands wholly on the screen. On
# the example's job, the refinement program is run from the menu and the question that
# follows it takes its answer; a script that ends at that question stops the editor with its
# status and message. Phases > Contribution to Patterns > Cancel, Phases > Cancel and the
# window's close end the editor without a question: nothing was edited.
#   kedlo_job.sh PATH_TO_KEDLO PATH_TO_KV2K EXAMPLE_FOLDER
exe="$1"
kv2k="$2"
example="$3"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
unset KORVALIN
run_case "missing control file" $'windows\nanswer 1\nwindows\nshot kedlo_missing\nmenu 40005' nosuch.pcr
expect_status 0
expect_log "box Error Message | The required input file wasn't found: nosuch.pcr"
expect_windows_on_screen
grep -q '^geometry Editor of PCR Files | ' log.txt || fail "the title bar names a job: $(grep '^geometry ' log.txt)"
# Not even while the box is up: the code of a file not read is no job.
expect_no_log "Editor of PCR Files - nosuch"
expect_no_log "| 1 | nosuch"

cp "$example/pbso4.pcr" "$example/pbso4n.dat" .
run_case "cancelled dialogs" $'click 1005\nclick 1283\nwindows\nshot kedlo_contribution\nclick 2\nclick 2\nclose 0' pbso4.pcr
expect_status 0
expect_windows_on_screen
grep -q '^geometry Pattern Contribution Information for Phase   1 | ' log.txt || fail "the contribution dialog was not seen"
expect_no_log "unsaved changes"
cmp -s pbso4.pcr "$example/pbso4.pcr" || fail "the control file was written"
export PATH="$(dirname "$kv2k"):$PATH"
run_case "run, then reload" $'menu 40013\nanswer 1\nwindows\nmenu 40005' "$work/pbso4.pcr"
expect_status 0
expect_log "command kv2k pbso4 "
expect_log "box  | Re-load PCR File?"
[ -f pbso4.prf ] || fail "the refinement program did not run on the job"
grep -q '^geometry Editor of PCR Files - pbso4 | ' log.txt || fail "the job is not open after the reload"
run_case "script ends at the question" "menu 40013" pbso4.pcr
expect_status 3
grep -q 'test script exhausted while the box "" waits for an answer' out.txt || fail "the stop was not said"
finish_work
echo "kedlo named the missing file, ran the job and stopped at the end of its script"
