#!/usr/bin/env bash
# The windowed refinement program run as a user runs it, through its executable on a real
# display: Edit PCR before any job says that there is none yet, and the window stands wholly
# on the screen; a control file that is not there is named in one box with the system's
# reason, with no data-file dialog before it; headless, a job that names no data file ends at
# the data-file dialog.
#   wkv2k_job.sh PATH_TO_WKV2K
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
run_case "edit before any job" $'windows\nmenu 40007\nanswer 1\nmenu 40004\nanswer 1'
expect_status 0
expect_windows_on_screen
expect_log "box Error Message | There is no job to edit yet: load a control file (.pcr) first."
expect_no_log "command kedlo"

run_case "missing control file" "answer 1" "$work/nosuch"
[ "$(log_count "box ")" -eq 1 ] || fail "not one box: $(grep '^box ' log.txt | tr '\n' ';')"
expect_log "box Stop/Warning Box |  => Error opening file: nosuch.pcr Unit: 1 (No such file or directory)"
grep -q "^file " log.txt && fail "a file dialog before the box"
# Headless with no one to answer, a control file that names no data file ends the run at the
# data-file dialog, instead of waiting for ever.
: >blank.pcr
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
  timeout 60 "$exe" blank >out.txt 2>&1 </dev/null
status=$?
case_name="headless data-file dialog"
expect_status 1
grep -Fq 'the file dialog "Select data file"' out.txt || fail "the error output does not name the dialog"
finish_work
echo "wkv2k said there was no job to edit"
