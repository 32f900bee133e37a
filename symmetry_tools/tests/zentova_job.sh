#!/usr/bin/env bash
# The space-group checker run as a user runs it, through its executable on a real display:
# its dialog is the main window itself (no empty window stands behind it), wholly on the
# screen with nothing cut, and Exit ends the program; Help without KORVALIN (no suite folder)
# does nothing; a run on too few good reflections shows its box on the screen and then ends
# the program.
#   zentova_job.sh PATH_TO_ZENTOVA
exe="$1"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
run_case "one window" $'windows\nshot zentova_main\nclick 1029'
expect_status 0
expect_windows_on_screen
[ "$(log_count "geometry ")" -eq 1 ] || fail "more than one window: $(grep '^geometry ' log.txt | tr '\n' ';')"
grep -q '^geometry Zentova Program | ' log.txt || fail "the window is not the \"Zentova Program\" dialog"

# No help page is looked for beside the program: no page, no box.
unset KORVALIN
run_case "help without KORVALIN" $'click 9\nclick 1029'
expect_status 0
expect_no_log "help "
expect_no_log "box "

printf '   1   0   0  100.00    1.00\n   0   1   0  100.00    1.00\n   1   1   1    1.00    1.00\n' >few.hkl
run_case "too few good reflections" $'type 1008 "few"\ntype 1020 "5 6 7 90 100 90"\ntype 1002 "few.hkl"\nclick 1028\nwindows\nshot zentova_too_few\nanswer 1'
expect_status 1
expect_windows_on_screen
# The box's two lines, as the log holds them.
expect_log $'box  | Too few GOOD reflections! \r'
expect_log "Humm..., re-measure your crystal!"
grep -q ' => List of read reflections:' few.spg || fail "the report has not the list read"
finish_work
echo "zentova showed its dialog as its only window, and ended after too few good reflections"
