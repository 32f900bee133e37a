#!/usr/bin/env bash
# The direct-methods editor run as a user runs it, through its executable on a real display, in
# a job folder of 300 characters and more: a job named by its full path is read (no box), an
# edit saved goes into that job's file, and nothing is written outside the folder.
#   sabrot_job.sh PATH_TO_SABROT JOB_FILE
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_deep_work
export HOME="$work"
cp "$job" quartz.cdr
run_case "job by its full path" $'windows\ntype 1002 "7 8 9 90 90 91"\nmenu 40008\nmenu 40011' "$work/quartz.cdr"
expect_status 0
expect_windows_on_screen
[ "$(log_count "box ")" -eq 0 ] || fail "a box came up: $(grep '^box ' log.txt | tr '\n' ';')"
grep -q '91\.00' quartz.cdr || fail "the edited cell was not saved into the job's file"
outside=$(find "$work_top" -mindepth 1 -not -path "$work" -not -path "$work/*" -type f ! -name lsan.supp)
[ -z "$outside" ] || fail "files written outside the job folder: $outside"
finish_work
echo "sabrot read and saved a job named by its full path in a deep folder"
