#!/usr/bin/env bash
# The finder run as a user runs it, through its executable on a real display: a job named
# with its extension, the window's close box as the last confirmation (the plotting
# programs' directory file is still rewritten), a missing job said in the window, and a
# script that ends while the window waits, or a headless run that no one can answer, and a
# listing or a missing job with few file descriptors left. The window must lie wholly on the
# screen.
#   lomerine_job.sh PATH_TO_LOMERINE PATH_TO_DOUBLED_CELL_SAT
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
source "$(dirname "$0")/beyond_held.sh"
start_deep_work  # a job folder of 300 characters and more
cp "$job" doubled_cell.sat
mkdir plots
printf '/data/jobs\n' >plots/tavimore.dir

# The name with its extension is the file itself. The figure of merit is 1/q in the fields of
# its lines, as the runtime's F edit writes it, in the window and the listing alike: the
# doubled cell's lines are indexed all but exactly, and its figure, too wide for the 8 columns
# of the best solution's line, fills them with asterisks.
# expect_fom JOB SOLUTION BEST ROW: the solution's and the best solution's lines in the window
# and the listing, the table's row in the listing, and no word for the figure.
expect_fom() {
  [ -f "$1.sup" ] || fail "no listing $1.sup"
  for line in " => SOLUTION No:    1 $2" " => Best solution for  F.O.M = $3"; do
    expect_log "shows Lomerine | $line"
    grep -Fxq -- "$line" "$1.sup" || fail "$1.sup has no line \"$line\""
  done
  grep -Fxq -- "$4" "$1.sup" || fail "$1.sup has no row \"$4\""
  grep -Fq perfect "$1.sup" "$work/log.txt" && fail "the figure of merit is written as a word"
  return 0
}
run_case "job named with its extension" $'windows\nanswer ""' doubled_cell.sat
expect_status 0
expect_fom doubled_cell "(  2  1  3 )  F.O.M.: 20260456.0000" "********" \
  "   1 (    2    1    3 )      0.0000             14  20260456.000"
expect_log "shows Lomerine |  ==> Results stored in the doubled_cell.sup file"
expect_windows_on_screen

# A line indexed exactly (q = 0) has an infinite figure; a line off by 0.0002 a finite one.
printf '%s\n' "Cubic 4 A, one line" "    1   0.001  10   2   3   0" "   4.0 4.0 4.0 90 90 90 1.5406" "  0.12500" \
  "   2   2   2" >exact.sat
sed 's/0\.12500/0.12520/' exact.sat >close.sat
run_case "figure of merit of an exact indexing" $'windows\nanswer ""' exact
expect_status 0
expect_fom exact "(  1  1  2 )  F.O.M.:      Infinity" "Infinity" \
  "   1 (    1    1    2 )      0.0000              1      Infinity"
run_case "figure of merit of a close indexing" $'windows\nanswer ""' close
expect_status 0
expect_fom close "(  1  1  2 )  F.O.M.:    62598.9414" " 62598.9" \
  "   1 (    1    1    2 )      0.0016              1     62598.941"

# The close box after the run confirms it: a normal end, the directory file rewritten.
export Tavimore="$work/plots"
run_case "close box after the run, the job named by its full path" "close" "$work/doubled_cell"
expect_status 0
expect_log "window close Lomerine"
[ "$(cat plots/tavimore.dir)" = "/data/jobs/" ] || fail "tavimore.dir holds \"$(cat plots/tavimore.dir)\""
unset Tavimore

# A missing job: the window says so; closing it ends the program.
run_case "missing job" $'windows\nclose' nosuch
expect_status 1
expect_log "shows Lomerine |  => Warning! ... File not found! (No such file or directory)"
[ -f nosuch.sup ] && fail "a listing was written for a missing job"

# A script that ends while the window waits for its confirmation ends the run with the
# script's status and says so, instead of aborting.
run_case "script ends at the confirmation" "windows" doubled_cell
expect_status 3
grep -Fq 'test script exhausted while the text window "Lomerine" waits for an answer' "$work/out.txt" ||
  fail "the error output does not say why the run ended"
grep -Fq "terminate called" "$work/out.txt" && fail "the run aborted"

# Headless with no one to answer, a missing job ends the run at the window's confirmation,
# the error output giving the window's last line, instead of waiting for ever.
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
  timeout 60 "$exe" nosuch >"$work/out.txt" 2>&1 </dev/null
status=$?
case_name="headless missing job"
expect_status 1
missing='Lomerine: no one can answer the text window here:  => Warning! ... File not found!'
grep -Fxq "$missing (No such file or directory)" "$work/out.txt" ||
  fail "the error output does not give the window's last line"

# Under the limit on open files at which the listing's temporary finds no descriptor, the
# window still shows why on the display and the run ends with status 1. The limit falls from
# 21 descriptors beyond those the program starts with until a run fails; as in
# lomerine_damage.sh, the limits are passed over in the sanitizer build, whose checker of
# virtual calls needs descriptors of its own. Each limit is counted from the descriptors the
# shell holds as it starts the program: ctest hands a test its log on one of its own.
if ! grep -qa __ubsan_handle_dynamic_type_cache_miss "$exe"; then
  cp "$job" few.sat
  program="$exe" exe=bash refused=""
  for more in $(seq 21 -1 1); do
    run_case "open files limited to $more beyond those held" $'windows\nanswer ""' \
      -c "$beyond_held" limited "$more" "$program" few
    [ "$status" -eq 0 ] && continue
    expect_status 1  # not the 124 of a run that waited until its time was up
    expect_log "shows Lomerine |  => Warning! ... The file few.sup cannot be written!"
    expect_log "shows Lomerine |  => Cannot open file 'few.sup': Too many open files"
    refused=$more
    break
  done
  [ -n "$refused" ] || fail "no limit down to one descriptor beyond those held failed the run"

  # A missing job under every limit down to the first at which the window cannot start: the
  # window says so and closing it ends the run with status 1; at that first limit the program
  # ends with the system's reason. None waits until its time is up: the window's picture was
  # painted through shared memory that comes as a descriptor, and with none left it waited.
  shown=""
  for more in $(seq 21 -1 1); do
    run_case "missing job, open files limited to $more beyond those held" $'windows\nclose' \
      -c "$beyond_held" limited "$more" "$program" nosuch
    [ "$status" -ne 124 ] || fail "the run waited until its time was up"
    if ! grep -Fq "shows Lomerine" "$work/log.txt"; then
      grep -Fq "Too many open files" "$work/out.txt" || fail "the run ended with status $status without the reason"
      break
    fi
    expect_status 1
    # The open finds no file, or first no descriptor for it.
    reason='\((No such file or directory|Too many open files)\)'
    grep -Exq "shows Lomerine \\|  => Warning! \\.\\.\\. File not found! $reason" "$work/log.txt" ||
      fail "the window did not show the missing job with the reason of its open"
    shown=$more
  done
  [ -n "$shown" ] || fail "no limit down to one descriptor beyond those held let the window show the missing job"

  # Started as a user starts it, without a script, under limits too low for the window system:
  # the program ends with its line and status 1 (the event loop that found no descriptor for
  # its wake-up pipe aborted it with a trap), up to the first limit at which its window opens.
  for more in 1 2 3 4 5; do
    case_name="no script, open files limited to $more beyond those held"
    rm -f "$work/log.txt"
    KIT_LOG="$work/log.txt" bash -c "$beyond_held" limited "$more" "$program" nosuch \
      >"$work/out.txt" 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 24000); do
      kill -0 "$pid" 2>/dev/null || break
      grep -q "^window open" "$work/log.txt" 2>/dev/null && break
      sleep 0.005
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null
      grep -q "^window open" "$work/log.txt" || fail "the program neither ended nor opened its window"
      break
    fi
    wait "$pid"
    status=$?
    expect_status 1
    grep -q "^lomerine: " "$work/out.txt" || fail "no line says why the window could not start"
  done
  exe="$program"
fi
finish_work
echo "lomerine ran its jobs as a user does"
