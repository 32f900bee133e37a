#!/usr/bin/env bash
# gpilvore's Run as a user runs it, on whatever screen the test runs: pilvore's terminal (an
# xterm) comes up with its window, frame and title bar included, wholly on the screen, as the
# window manager frames it. A stand-in pilvore on PATH keeps the terminal open until the test
# has looked at it.
#   gpilvore_terminal.sh PATH_TO_GPILVORE
set -u
exe="$1"
command -v xterm >/dev/null 2>&1 || { echo "xterm is not installed"; exit 77; }
work=$(mktemp -d)
cd "$work" || exit 1
pid=""
fail() {
  echo "$1" >&2
  touch "$work/looked"
  [ -n "$pid" ] && wait "$pid"
  [ -f "$work/log.txt" ] && sed 's/^/  log: /' "$work/log.txt" >&2
  cd / && rm -rf "$work"
  exit 1
}
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >lsan.supp
mkdir bin home cache config
# The programs' settings and caches stay in the scratch folder.
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
# The stand-in: until the test says it has looked (two minutes at most).
printf '#!/bin/sh\nfor i in $(seq 1200); do [ -f "%s/looked" ] && exit 0; sleep 0.1; done\n' "$work" >bin/pilvore
chmod +x bin/pilvore
printf 'TITLE terminal\nINPFIL    data.hkl\nOUTFIL job\nHKL_T 4\n' >job.red
# Run, then the box that no listing was written, then Exit.
printf 'menu 40008\nanswer 1\nmenu 40007\n' >steps.txt
PATH="$work/bin:$PATH" KIT_SCRIPT="$work/steps.txt" KIT_LOG="$work/log.txt" QT_QPA_PLATFORM=xcb \
  LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" "$exe" job.red >out.txt 2>&1 &
pid=$!
id=""
for _ in $(seq 1200); do
  id=$(xwininfo -root -tree | awk '/"pilvore": \("xterm"/ { print $1; exit }')
  [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= ' && break
  kill -0 "$pid" 2>/dev/null || fail "gpilvore ended before its terminal was seen: $(cat out.txt)"
  id=""
  sleep 0.1
done
[ -n "$id" ] || fail "no framed terminal window"
info=$(xwininfo -id "$id")
x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
w=$(awk '/Width:/ { print $2 }' <<<"$info")
h=$(awk '/Height:/ { print $2 }' <<<"$info")
read -r el er et eb <<<"$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')"
[ $((x - el)) -ge 0 ] && [ $((y - et)) -ge 0 ] && [ $((x + w + er)) -le "$sw" ] && [ $((y + h + eb)) -le "$sh" ] ||
  fail "the terminal's frame ($((x - el)),$((y - et)) to $((x + w + er)),$((y + h + eb))) is not wholly on the ${sw}x${sh} screen"
touch looked
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "gpilvore ended with status $status: $(cat out.txt)"
grep -Fxq "command pilvore job" log.txt || fail "pilvore was not started on the job"
cd / && rm -rf "$work"
echo "gpilvore: pilvore's terminal wholly on the ${sw}x${sh} screen"
