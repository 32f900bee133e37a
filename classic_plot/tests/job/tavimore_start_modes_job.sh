#!/usr/bin/env bash
# Every start of the program's command line, run as a user types it from the folder above the
# data, on a real display: no argument (the empty window), a data file (its format from the
# extension, or a format number before or after it, with a pattern number), a buffer file
# (its names read beside it, then in the current folder; one that does not open named with its
# reason), a command file (its FILE line with a doubled quote), "last", and a name that begins
# with "--", which is no option. What each start loaded is read back from the plot graph file
# saved from the File menu.
#   tavimore_start_modes_job.sh PATH_TO_TAVIMORE PATTERNS_FOLDER
exe="$1"
patterns="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work/home" TAVIMORE="$work/home"
mkdir -p "$HOME"
# The data lie in a folder whose names hold a dot and a letter outside ASCII.
sub="lot.v2/Données"
mkdir -p "$sub"
cp "$patterns/fmt1.xy" "$sub/scan.xy"
cp "$patterns/fmt1.xy" "$sub/a \"b\".xy"
cp "$patterns/fmt5.dat" "$sub/five.dat"
cp "$patterns/fmt1.xy" "here.xy"
# Names beside the buffer file, one of them quoted with its quote doubled, and one that stands
# only in the current folder.
printf 'scan.xy\n"a ""b"".xy"\nhere.xy\n' >"$sub/list.buf"
printf 'scan.xy\nmissing.xy\n' >"$sub/bad.buf"
# A command file's names are read from the current folder.
printf 'file "%s/a ""b"".xy",1\nSAVE_AS_XY\n' "$sub" >"$sub/job.cmd"

quit=$'menu 16385\nanswer 6'
# Saves the plot graph file shown.pgf from the File menu, then quits.
save_and_quit=$'menu 126\nanswer 1 "'"$work"$'/shown.pgf"\nanswer 1\n'"$quit"

# The patterns shown.pgf names, one a line, each by its full path from the start folder.
here=$(pwd -P)
drawn() {
  local line
  [ -f "$work/shown.pgf" ] || return 0
  while IFS= read -r line; do
    line=${line#"#        FILE NAME  : "}
    echo "${line#"$here/"}"
  done < <(grep -F '#        FILE NAME  : ' "$work/shown.pgf")
}

# row NAME STATUS "STEPS" "PATTERNS DRAWN (one a line)" ARGUMENTS...: one start and what it drew
row() {
  local name="$1" want="$2" steps="$3" patterns_drawn="$4"
  shift 4
  rm -f "$work/shown.pgf"
  run_case "$name" "$steps" "$@"
  expect_status "$want"
  [ "$(drawn)" = "$patterns_drawn" ] || fail "the plot holds \"$(drawn)\", not \"$patterns_drawn\""
}

row "no argument" 0 $'windows\n'"$quit" ""
expect_windows_on_screen
row "a data file, its format from the extension" 0 "$save_and_quit" "$sub/scan.xy" "$sub/scan.xy"
row "a data file and its format" 0 "$save_and_quit" "$sub/scan.xy" "$sub/scan.xy" 1
row "a format and the data file" 0 "$save_and_quit" "$sub/five.dat" 5 "$sub/five.dat"
row "a data file, its format and the pattern" 0 "$save_and_quit" "$sub/five.dat" "$sub/five.dat" 5 1
row "a buffer file" 0 $'screen start\nwindows\nshot tavimore_buffer_start\n'"$save_and_quit" \
  "$sub/scan.xy"$'\n'"$sub/a \"b\".xy"$'\n'"here.xy" "$sub/list.buf" 1
expect_no_log "ERROR OPENING"
row "a buffer file naming a missing file" 0 $'answer 1\n'"$quit" "" "$sub/bad.buf" 1
expect_log "box Tavimore message: | ! ERROR OPENING THE $sub/missing.xy FILE ! (No such file or directory) | style 0"
row "last" 0 "$save_and_quit" "$sub/scan.xy"$'\n'"$sub/a \"b\".xy"$'\n'"here.xy" last
row "a command file" 0 "" "" "$sub/job.cmd"
[ "$(grep -c . "$sub/a \"b\"_xy.XY" 2>/dev/null)" -eq 46 ] || fail "the FILE line's pattern was not written as $sub/a \"b\"_xy.XY"
# A word that begins with "--" is a file name like any other: here one without an extension.
row "--help, a data file name" 0 $'answer 1\n'"$quit" "" --help
expect_log "box Tavimore message:  | ! No extension in the data file name ! | style 0"
finish_work
echo "tavimore started in each way of its command line"
