#!/usr/bin/env bash
# The editor run as a user runs it, through its executable on a real display, on a control
# file that is not there: the box names the file, and afterwards neither the title bar nor
# the status bar names a job; the window stands wholly on the screen.
#   kedlo_job.sh PATH_TO_KEDLO
exe="$1"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
export HOME="$work"
unset KORVALIN
run_case "missing control file" $'answer 1\nwindows\nshot kedlo_missing\nmenu 40005' nosuch.pcr
expect_status 0
expect_log "box Error Message | The required input file wasn't found: nosuch.pcr"
expect_windows_on_screen
grep -q '^geometry Editor of PCR Files | ' log.txt || fail "the title bar names a job: $(grep '^geometry ' log.txt)"
expect_no_log "status Editor of PCR Files | 1 | nosuch"
finish_work
echo "kedlo named the missing file and opened no job"
