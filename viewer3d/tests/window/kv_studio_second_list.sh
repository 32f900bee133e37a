#!/usr/bin/env bash
# The list of magnetic moments of a second scene, through the viewer's executable in real
# windows: Magnetic structure > List magnetic moments on the first scene (lattice P), File >
# Open of the second (lattice I), and the list again. The second list opens a window of its own
# in front, on what the viewer has just written (lattice I); the first window keeps the list it
# showed. A picture of the screen is kept for people (screens/<test>/second_list.png).
#   kv_studio_second_list.sh PATH_TO_KV_STUDIO FIRST_SCENE SECOND_SCENE
exe="$1"
first="$2"
second="$3"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work"
unset KORVALIN
cp "$first" first.kvs
cp "$second" second.kvs
own_temporary_folder

title="KV-Studio Magnetic list"
run_case "the list of a second scene" \
  $'menu 40017\nwindows\nscreen first_list\nmenu 40003\nanswer 1 "second.kvs"\nmenu 40017\nwindows\nscreen second_list\nshot second_list\nmenu 40007' \
  first.kvs
expect_status 0
shows() { log_count "shows $title | $1"; }
[ "$(log_count "window open $title")" -eq 2 ] || fail "the second list opened no window of its own"
# The first look: one window, on the first scene's list; the second: both windows.
[ "$(shows " Magnetic lattice type : P")" -eq 2 ] || fail "the first list is not shown once in each look"
[ "$(shows " Magnetic lattice type : I")" -eq 1 ] || fail "the second scene's list is not shown"
shots="${KIT_SHOT_DIR:-$work}"
# The screen after the second list: both list windows, the one opened last (not where the first
# stood) in front.
frames() { grep "^window \"$title\" frame " "$shots/$1.txt" | sed 's/^window "[^"]*" frame //'; }
first_frame=$(frames first_list | sed 's/ [a-z]*$//')
[ "$(frames second_list | wc -l)" -eq 2 ] || fail "the screen does not show both list windows"
newest=$(frames second_list | grep -vF "$first_frame ") || fail "no list window stands apart from the first"
[ "${newest##* }" = front ] || fail "the second list's window ($newest) is not in front"
finish_work
echo "kv_studio's second list of magnetic moments shows the second scene's list, in front"
