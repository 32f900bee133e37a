#!/usr/bin/env bash
# A windowed program's windows closed one at a time by their title bars (the window manager's
# close), through the program's executable on a real display with a window manager: the close
# of a window closes that window alone, and every other window stays open with what it showed
# (its text, its status bar). Text windows, drawing and 3-D windows and dialogs each carry a
# number in the messages they send; no close may reach a window other than its own.
#   close_one_window_job.sh EXE FILES ARGS OPEN [TITLE CLOSE END]...
# FILES: files copied into the job folder, ARGS the program's arguments ("|" between them, "-"
# for none); OPEN: the steps that open the windows ("|" between steps). Each TITLE is the
# title of a window the OPEN steps show (without the mark of a change, "*"), CLOSE the steps
# that close it and END those that end the program then; "-" "-" for a window only seen to
# stay (the main window). "{work}" in a title or a step stands for the job folder. The
# program runs once for each window closed.
exe="$1"
files="$2"
args_text="$3"
open_steps="$4"
shift 4
titles=()
closes=()
ends=()
while [ $# -ge 3 ]; do
  titles+=("$1")
  closes+=("$2")
  ends+=("$3")
  shift 3
done
[ $# -eq 0 ] && [ ${#titles[@]} -gt 1 ] || {
  echo "usage: close_one_window_job.sh EXE FILES ARGS OPEN TITLE CLOSE END [TITLE CLOSE END]..." >&2
  exit 2
}
source "$(dirname "$0")/program_run.sh"
start_job_work "$files" "$args_text"  # a job folder of 300 characters and more

for i in "${!titles[@]}"; do titles[$i]="${titles[$i]//\{work\}/"$work"}"; done

# What the window titled $2 showed in look $1 of the log (the "windows" steps before the first
# and before the second "shot"): "seen" once for its frame, then its text line by line and its
# status-bar parts.
look() {
  awk -v n="$1" -v t="$2" '
    /^shot / { ++k; next }
    k == n - 1 {
      for (m = 0; m < 2; ++m) {
        title = (m ? "*" : "") t " | "
        if (index($0, "geometry " title) == 1) print "seen"
        else if (index($0, "shows " title) == 1) print substr($0, length("shows " title) + 1)
        else if (index($0, "status " title) == 1) print "status " substr($0, length("status " title) + 1)
      }
    }' log.txt
}

for i in "${!titles[@]}"; do
  [ "${closes[$i]}" = - ] && continue
  closed="${titles[$i]}"
  name=$(basename "$exe")_close_$((i + 1))  # the pictures' name: the window's place in the table
  steps="$(script_steps "$open_steps")
windows
shot ${name}_before
$(script_steps "${closes[$i]}")
windows
shot ${name}_after
$(script_steps "${ends[$i]}")"
  run_case "closing \"$closed\"" "$steps" "${args[@]}"
  expect_status 0
  for t in "${titles[@]}"; do
    before=$(look 1 "$t")
    after=$(look 2 "$t")
    [ "$(grep -c '^seen$' <<<"$before")" -eq 1 ] ||
      fail "the window \"$t\" was not open once before the close: $(grep '^geometry ' log.txt | tr '\n' ';')"
    if [ "$t" = "$closed" ]; then
      [ -z "$after" ] || fail "the window \"$t\" stayed open after its close"
    else
      [ -n "$after" ] || fail "the close of \"$closed\" closed \"$t\" too"
      [ "$before" = "$after" ] ||
        fail "the close of \"$closed\" changed the text of \"$t\": $(diff <(echo "$before") <(echo "$after") | head -5 | tr '\n' ';')"
    fi
  done
done
finish_work
closes_run=$(printf '%s\n' "${closes[@]}" | grep -cvx -- -)
echo "$(basename "$exe"): $closes_run closes, each of its own window alone; the other windows kept what they showed"
