#!/usr/bin/env bash
# The front ends' main windows as the window manager frames them, on whatever screen the
# test runs: each frame's corner at (15, 15), its inside 80 % of the work area's width and
# height (or as high as its dialog needs, when that is more) and the frame within the
# screen; tervosin's window asks for a minimise but no maximise button. The programs run
# without a script, as a user starts them, and are ended once they have been looked at.
#   main_window_place.sh PATH_TO_TERVOSIN PATH_TO_GVANDROSK
set -u
work=$(mktemp -d)
cd "$work" || exit 1
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >lsan.supp
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" QT_QPA_PLATFORM=xcb
# The programs' settings and caches stay in the scratch folder.
mkdir -p "$work/home" "$work/cache" "$work/config"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
pid=""
fail() {
  echo "$1" >&2
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  cd / && rm -rf "$work"
  exit 1
}
read -r _ _ area_w area_h _ <<<"$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g')"
read -r screen_w screen_h <<<"$(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')"
[ -n "${area_h:-}" ] || fail "the window manager gives no work area"

# look EXE TITLE: starts the program and waits until its window stands in its frame and then
# where and as large as asked (the program places and sizes it once it is framed; the window
# manager is slow on a busy machine); sets `id`, `left`, `top`, `width`, `height` (the inside)
# and the frame's extents `el`, `er`, `et`, `eb`. Two minutes at most for each: the bound only
# ends a run that would else hang, and `check` then names what is wrong.
look() {
  "$1" >"$work/out.txt" 2>&1 &
  pid=$!
  id=""
  local start=$SECONDS
  while [ $((SECONDS - start)) -lt 120 ]; do
    id=$(xwininfo -name "$2" 2>/dev/null | awk '/Window id/{print $4}')
    [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= ' && break
    kill -0 "$pid" 2>/dev/null || fail "$2: the program ended: $(cat "$work/out.txt")"
    id=""
    sleep 0.1
  done
  [ -n "$id" ] || fail "$2: no framed window"
  read -r el er et eb <<<"$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
  start=$SECONDS
  while [ $((SECONDS - start)) -lt 120 ]; do
    geometry
    [ $((left - el)) -eq 15 ] && [ $((top - et)) -eq 15 ] && [ "$width" -eq $((area_w * 8 / 10)) ] &&
      [ "$height" -ge $((area_h * 8 / 10)) ] && break
    kill -0 "$pid" 2>/dev/null || fail "$2: the program ended: $(cat "$work/out.txt")"
    sleep 0.1
  done
}
geometry() {
  local info
  info=$(xwininfo -id "$id")
  left=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
  top=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
  width=$(awk '/Width:/{print $2}' <<<"$info")
  height=$(awk '/Height:/{print $2}' <<<"$info")
}
ended() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

check() {
  local title="$2"
  look "$1" "$title"
  [ $((left - el)) -eq 15 ] && [ $((top - et)) -eq 15 ] ||
    fail "$title: the frame stands at ($((left - el)), $((top - et))), not (15, 15)"
  [ "$width" -eq $((area_w * 8 / 10)) ] || fail "$title: $width wide, not 80 % of $area_w"
  [ "$height" -ge $((area_h * 8 / 10)) ] || fail "$title: $height high, less than 80 % of $area_h"
  [ $((top + height + eb)) -le "$screen_h" ] && [ $((left + width + er)) -le "$screen_w" ] ||
    fail "$title: the frame ends past the screen's edge"
}

check "$1" "Quendale GU-Interface"
# Motif hints: functions and decorations with minimise (8, 32) and without maximise (16, 64).
read -r flags functions decorations _ <<<"$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //; s/,/ /g')"
[ $((functions & 16)) -eq 0 ] && [ $((decorations & 64)) -eq 0 ] && [ $((functions & 8)) -ne 0 ] &&
  [ $((decorations & 32)) -ne 0 ] || fail "Quendale GU-Interface: the hints ask for other buttons: $flags $functions $decorations"
ended
check "$2" "Vandrosk Gui Interface"
ended
cd / && rm -rf "$work"
echo "tervosin and gvandrosk: main windows at (15, 15) in 80 % of the screen"
