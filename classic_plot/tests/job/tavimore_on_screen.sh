#!/usr/bin/env bash
# The item-style program's executable as a user first sees it, on a 1600 x 1000 display with
# a window manager: its window wholly on the screen and in front (the screen shows the
# window's own pixels, not the empty black screen), the menu bar's words dark on a light
# ground whatever the drawing area's colours, every toolbar button with room and picture,
# the status bar's first part the date; Exit asks and ends the program.
#   tavimore_on_screen.sh PATH_TO_TAVIMORE
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work"  # the program's folder: no box about TAVIMORE at the start
run_case "first look" $'screen start\nwindows\nshot tavimore_start\nmenu 16385\nanswer 6'
expect_status 0
expect_windows_on_screen
report="$work/start.txt"
[ -f "$report" ] || report="${KIT_SHOT_DIR:-$work}/start.txt"
[ -f "$report" ] || fail "no screen report"
title="Tavimore [Korvalin Suite: powder and single-crystal diffraction]"
grep -F "window \"$title\" frame " "$report" | grep -q ' front$' || fail "the window is not in front: $(grep '^window' "$report")"
awk '/^menubar/ { split($0, f, "\""); split(f[3], g, " "); split(g[2], p, ","); split(g[4], i, ",");
                  seen = 1; if (p[1] + p[2] + p[3] < 450 || i[1] + i[2] + i[3] > 300) bad = 1 }
     END { exit bad || !seen }' "$report" || fail "the menu bar's words are not readable: $(grep '^menubar' "$report")"
awk '/^toolbar/ { split($0, f, "\""); split(f[3], g, " "); if (g[2] == 0 || g[6] != 0 || g[4] != g[2]) bad = 1 }
     END { exit bad }' "$report" || fail "a toolbar button without room or picture: $(grep '^toolbar' "$report")"
grep -F "status \"$title\" " "$report" | grep -Eq '" [0-9]{2}/[0-9]{2}/[0-9]{4}[|]' || fail "the status bar does not begin with the date: $(grep '^status' "$report")"
expect_log "box Tavimore message:  | Do you really want to quit Tavimore? | style 36"
finish_work
echo "tavimore: its window in front and on the screen, menu bar readable, toolbar whole"
