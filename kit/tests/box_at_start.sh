#!/usr/bin/env bash
# A windowed program's executable that meets a bad file at start-up, as a user starts it (no
# script: the real box comes up), on an X display with a window manager:
#   box_at_start.sh EXE ARGS...   (under scripts/with-x-server and scripts/with-window-manager)
# The program's "Error Message" box must stand centred over its main window (not over the
# menu bar and tool bar in the window's corner) and lie wholly on the screen. Both places
# are read from the X server (xwininfo); the program is ended once they are known.
set -u
exe="$1"
shift
work=$(mktemp -d)
cd "$work" || exit 1
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >lsan.supp
# Arguments may name files the test writes here: "NAME=TEXT" writes TEXT into NAME first.
args=()
for a in "$@"; do
  case "$a" in
    *=*) printf '%s\n' "${a#*=}" >"${a%%=*}"; args+=("${a%%=*}") ;;
    *) args+=("$a") ;;
  esac
done
HOME="$work" LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" "$exe" "${args[@]}" >out.txt 2>&1 &
pid=$!
fail() {
  echo "box at start-up of $(basename "$exe"): $1" >&2
  xwininfo -root -tree 2>/dev/null | grep '"' >&2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  cat out.txt >&2
  cd / && rm -rf "$work"
  exit 1
}
# "X Y W H" of the named top-level window's inside, from the server.
place_of() {
  xwininfo -name "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { if (w) print x, y, w, h }'
}
# Up to a minute: a sanitizer build on a busy machine starts slowly.
for _ in $(seq 600); do
  [ -n "$(place_of "Error Message")" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended without a box"
  sleep 0.1
done
[ -n "$(place_of "Error Message")" ] || fail "no box came up in 60 s"
# Until the box stands still (the kit centres it once the window manager placed both), up
# to half a minute.
last=""
for _ in $(seq 150); do
  now=$(place_of "Error Message")
  [ "$now" = "$last" ] && break
  last="$now"
  sleep 0.2
done
read -r bx by bw bh <<<"$last"
# The program's other window: the one of its own class that is not the box.
main=$(xwininfo -root -tree | awk -F'"' -v class="$(basename "$exe")" '$4 == class && $2 != "Error Message" { print $2; exit }')
[ -n "$main" ] || fail "no main window seen"
read -r mx my mw mh <<<"$(place_of "$main")"
read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
dx=$(((bx + bw / 2) - (mx + mw / 2)))
dy=$(((by + bh / 2) - (my + mh / 2)))
# The insides' middles, both under title bars of one height: a box whose inside went where
# its frame belonged stood a title bar (20 px) higher.
[ "${dx#-}" -le 8 ] && [ "${dy#-}" -le 8 ] ||
  fail "the box ($bx,$by ${bw}x$bh) is not centred over \"$main\" ($mx,$my ${mw}x$mh): off by $dx,$dy"
[ "$bx" -ge 0 ] && [ "$by" -ge 20 ] && [ $((bx + bw)) -le "$sw" ] && [ $((by + bh)) -le "$sh" ] ||
  fail "the box ($bx,$by ${bw}x$bh) is not wholly on the ${sw}x$sh screen with its title bar"
cd / && rm -rf "$work"
echo "box at start-up of $(basename "$exe"): centred over \"$main\" (off by $dx,$dy)"
