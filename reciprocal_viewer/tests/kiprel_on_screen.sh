#!/usr/bin/env bash
# The viewer's executable on a small real screen, as a user sees it: run under
#   scripts/with-x-server -screen 0 1000x800x24 -- scripts/with-window-manager kiprel_on_screen.sh KIPREL DATA
# (DATA: the tests' input folder). The user's steps come from a kit script (KIT_SCRIPT): the
# start screen, Open of a section job, a node profile, a look at File's menu entries, Exit.
# The kit's `screen` reports say what is on the screen; fails when a window lies off the
# screen or behind another, the menu bar's words are not readable, a toolbar button finds no
# room or shows a word instead of its picture, or pointing at menu entries and moving on (the
# script's wait) leaves a help in the status bar. The job lies in a folder of 300 characters
# and more, and names its reflection file by its full path.
set -u
exe="$1"
data="$2"
top=$(mktemp -d)
work="$top"
while [ ${#work} -lt 300 ]; do work="$work/job_folder_of_a_long_name_$(printf 'x%.0s' $(seq 60))"; done
mkdir -p "$work"
cp -r "$data/hkl_ten_lines" "$work/"
printf 'CELL 5.0 5.0 5.0 90 90 90\nSPGR P 1\nHKLFIL %s\n' "$work/hkl_ten_lines/ten.hkl" >"$work/hkl_ten_lines/node.cfl"
cd "$work" || exit 1
cat >steps.txt <<STEPS
screen start
menu 40007
answer 1 "$work/hkl_ten_lines/node.cfl"
screen two_d
press 3 5,5
screen profile
hover 40113
hover 40107
wait
screen pointed
menu 40113
STEPS
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n' >lsan.supp
HOME="$work" KIT_SCRIPT="$work/steps.txt" KIT_SHOT_DIR="$work" QT_QPA_PLATFORM=xcb \
  LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" timeout 120 "$exe" >out.txt 2>&1
status=$?
fail() {
  echo "kiprel on screen: $1" >&2
  for r in start two_d profile pointed; do [ -f "$r.txt" ] && { echo "--- $r" >&2; cat "$r.txt" >&2; }; done
  cat out.txt >&2
  cd / && rm -rf "$top"
  exit 1
}
[ "$status" -eq 0 ] || fail "the program ended with status $status"
for r in start two_d profile pointed; do
  [ -f "$r.txt" ] || fail "no report $r"
  # Every window with its frame inside the screen, and seen at its middle.
  bad=$(awk '/^screen/ { sx = $2; sy = $3; sw = $4; sh = $5 }
             /^window/ { n = split($0, f, "\""); split(f[3], g, " ");
                         x = g[2]; y = g[3]; w = g[4]; h = g[5];
                         if (x < sx || y < sy || x + w > sx + sw || y + h > sy + sh || g[6] != "front") print $0 }' "$r.txt")
  [ -z "$bad" ] || fail "$r: a window off the screen or behind another: $bad"
  # The menu bar's ground light and its words dark.
  awk '/^menubar/ { split($0, f, "\""); split(f[3], g, " "); split(g[2], p, ","); split(g[4], i, ",");
                    if (p[1] + p[2] + p[3] < 450 || i[1] + i[2] + i[3] > 300) bad = 1 }
       END { exit bad }' "$r.txt" || fail "$r: the menu bar's words are not readable"
  # Toolbars: every button has room and shows its picture.
  bad=$(awk '/^toolbar/ { split($0, f, "\""); split(f[3], g, " ");
                          if (g[6] != 0 || g[4] != g[2]) print $0 }' "$r.txt")
  [ -z "$bad" ] || fail "$r: a toolbar button without room or picture: $bad"
done
[ "$(grep -c '^toolbar "Kiprel Program"' two_d.txt)" -eq 2 ] || fail "the section view shows not both toolbars"
grep -q '^window "Kiprel Program"' profile.txt || fail "the main window is not shown"
[ "$(grep -c '^window' profile.txt)" -ge 2 ] || fail "the node profile window did not open"
# After pointing at menu entries and moving on, the status bar shows the program's texts again.
[ "$(grep '^status' pointed.txt)" = "$(grep '^status' profile.txt)" ] ||
  fail "the status bar keeps a menu's help: $(grep '^status' pointed.txt)"
cd / && rm -rf "$top"
echo "kiprel on screen: every window within the screen and in front, both toolbars with room and pictures"
