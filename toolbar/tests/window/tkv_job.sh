#!/usr/bin/env bash
# The toolbar run as a user runs it, through its executable on a real display: its window
# wholly on the screen with its title bar, and File > Exit asking the close box's question
# (No keeps the toolbar, Yes ends it).
#   tkv_job.sh PATH_TO_TKV
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work"
run_case "exit asks" $'windows\nshot tkv_main\nmenu 40009\nanswer 2\nmenu 40009\nanswer 1'
expect_status 0
expect_windows_on_screen
[ "$(log_count "box Exit | Do you really want to quit the Korvalin Suite toolbar ?")" -eq 2 ] || fail "Exit did not ask twice"
finish_work
echo "tkv stood on the screen and asked before it quit"
