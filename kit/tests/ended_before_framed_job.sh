#!/usr/bin/env bash
# A program whose window the window manager has not yet taken (a manager behind on a busy
# machine) does not end, and so take the window away, until the manager has dealt with it: a
# manager that takes a window while it goes keeps a window that is gone, takes the next
# program's window (which the X server gives the same number) for that one, and never shows
# it in a frame (seen as a window of 1 pixel beside the screen, its labels cut). The manager
# is held (SIGSTOP) while the first program shows its window and plays its ending steps: the
# program then asks the manager about a window of its own (a window of 1 x 1 pixels beside
# the screen stands for the question) instead of ending. Let go, the manager answers, the
# program ends, and the next program's window is framed, wholly on the screen, nothing cut.
#   ended_before_framed_job.sh PROGRAM "ENDING STEPS" "LAST LOG LINE"
# ENDING STEPS end the program at once ("|" between steps), its log's last line then being
# LAST LOG LINE; the second run looks at its windows and then plays ENDING STEPS too.
exe="$1"
ending="$2"
last="$3"
source "$(dirname "$0")/program_run.sh"
wm=${KIT_WINDOW_MANAGER_PID:-}
if [ -z "$wm" ]; then
  echo "skipped: no window manager runs on this display"
  exit 77
fi
start_work
# The windows of 1 x 1 pixels beside the screen that stand there before the program starts
# (the window manager's own).
beside() { xwininfo -root -children | grep -F ' 1x1+-100+-100 ' | awk '{print $1}'; }
before=$(beside)
asking() { beside | grep -qvxF -e "$before"; }
trap 'kill -CONT "$wm" 2>/dev/null' EXIT
kill -STOP "$wm" || fail "the window manager $wm cannot be held"
start_case "ended before its window was framed" "$(script_steps "$ending")"
wait_until "the line \"$last\"" log_has "$last"
wait_until "a question to the window manager" asking
kill -CONT "$wm"
wait "$pid"
status=$?
expect_status 0
run_case "the next program" "windows
$(script_steps "$ending")"
expect_status 0
expect_windows_on_screen
finish_work
echo "a program waited for the window manager held back before it ended, and the next one's window was framed on the screen"
