#!/usr/bin/env bash
# The space-group checker run as a user runs it, through its executable on a real display:
# its dialog is the main window itself (no empty window stands behind it), wholly on the
# screen with nothing cut, and Exit ends the program.
#   zentova_job.sh PATH_TO_ZENTOVA
exe="$1"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
run_case "one window" $'windows\nshot zentova_main\nclick 1029'
expect_status 0
expect_windows_on_screen
[ "$(log_count "geometry ")" -eq 1 ] || fail "more than one window: $(grep '^geometry ' log.txt | tr '\n' ';')"
grep -q '^geometry Zentova Program | ' log.txt || fail "the window is not the \"Zentova Program\" dialog"
finish_work
echo "zentova showed its dialog as its only window"
