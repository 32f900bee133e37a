#!/usr/bin/env bash
# The window closed while a run is under way, through wkv2k's executable on a real display
# with a window manager: the close (Alt+F4, the window manager's) waits in the queue as every
# message does. The run goes on without a question until it is stopped from outside, by the
# finish request of the status file korvalin.tmp in the job's folder (the control file's Ls2 is
# -4): it ends after the current cycle with its final calculations and its outputs; then the
# event loop takes the close and the program ends, status 0.
#   wkv2k_close_in_run.sh PATH_TO_WKV2K EXAMPLE_FOLDER
exe="$1"
example="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
source "$(dirname "$0")/../../../kit/tests/x_input.sh"
start_work
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/install-deps installs it)"
export HOME="$work"
unset KORVALIN
# The example with Ls2 -4 (the live plot and the status file), 999 cycles, Eps 0 and every shift
# damped to a hundredth: the refinement does not converge before the finish request ends it.
cp "$example/pbso4n.dat" . || fail "no example data"
sed -e 's/^\(   0   0   1   0\)   0\(   0   3   0   0   0   0  !-> Patt#: 1\)$/\1  -4\2/' \
  -e 's/^ 20  0.10  1.00  1.00  1.00  1.00$/999  0.00  0.01  0.01  0.01  0.01/' "$example/pbso4.pcr" >pbso4.pcr
grep -q '^   0   0   1   0  -4   0   3' pbso4.pcr && grep -q '^999  0.00' pbso4.pcr ||
  fail "the control file was not made"

# The cycles the run has listed so far: its listing stands beside the job under a temporary
# name until the run ends.
cycles() { cat .pbso4.out.*.tmp 2>/dev/null | grep -c "CYCLE No"; }
cycles_reach() { [ "$(cycles)" -ge "$1" ]; }
main_window() {
  win=$(xdotool search --onlyvisible --pid "$pid" --name '^Korvalin Program - pbso4$' 2>/dev/null | head -n 1)
  [ -n "$win" ]
}

# No script: the program takes the close as it takes a user's, whenever the window manager
# (which a busy machine may run late) sends it, and the log says when it was taken.
case_name="the window closed during a run"
rm -f log.txt out.txt
KIT_LOG="$work/log.txt" LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
  env --default-signal "$exe" pbso4 >"$work/out.txt" 2>&1 &
pid=$!
wait_until "the window of the run" main_window
wait_until "the run's second cycle" cycles_reach 2
closed_at=$(cycles)
# The window manager closes the window that holds the keyboard focus at Alt+F4: the keys go once
# the window holds it (the program, busy with its run, takes no key meanwhile).
x_pid=$pid
x_focus "$win" || fail "the window did not come to hold the keyboard focus"
xdotool key --clearmodifiers alt+F4 || fail "xdotool could not press Alt+F4"
# The run goes on after the close: ten cycles more, with no question.
wait_until "the tenth cycle after the close" cycles_reach $((closed_at + 10))
grep -q '^box ' log.txt 2>/dev/null && fail "a box during the run: $(grep '^box ' log.txt | tr '\n' ';')"
echo "KORVALIN FINISH REQUIRED" >korvalin.tmp
# The run ends at the request, then the close ends the program (a guard of two minutes).
for _ in $(seq 24000); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.005
done
if kill -0 "$pid" 2>/dev/null; then
  kill -s KILL "$pid"
  wait "$pid"
  fail "the program did not end after the finish request: $(tr '\n' ';' <log.txt 2>/dev/null)"
fi
wait "$pid"
status=$?
touch log.txt
expect_status 0
expect_no_log "box "
expect_log "message close 0"
listed=$(grep -c "CYCLE No" pbso4.out)
[ "$listed" -gt $((closed_at + 10)) ] && [ "$listed" -lt 999 ] || fail "pbso4.out lists $listed cycles"
grep -q "=> Run finished at:" pbso4.out || fail "pbso4.out has no end"
[ -s pbso4.sum ] || fail "no pbso4.sum"
ls -A | grep -q '^\.pbso4\..*\.tmp$' && fail "temporary files are left: $(ls -A | tr '\n' ' ')"
finish_work
echo "wkv2k ran on after its window was closed, stopped at the finish request, then ended"
