#!/usr/bin/env bash
# A windowed program's file chooser, opened and answered as a person does (no script: the real
# chooser comes up), on an X display with a window manager: a name of a mebibyte on the X
# clipboard is pasted into the chooser's name field, then Return. Every box that comes up lies
# wholly on the screen with its frame (Qt's "not found" box held the name and stood 7275
# pixels tall). The keys come from xdotool, typed once the window takes keys and again when
# they were lost (kit/tests/x_input.sh), the clipboard from xclip, the places from the X
# server (xwininfo, xprop); a picture of the screen goes to KIT_SHOT_DIR.
#   chooser_long_name.sh EXE MAIN_TITLE "KEYS..." CHOOSER_TITLE [ARG...]
# KEYS: the keys (xdotool's names, blank-separated) that open the chooser from the program's
# main window, titled MAIN_TITLE; the ARGs are the program's.
set -u
exe="$1"
main_title="$2"
keys="$3"
chooser_title="$4"
shift 4
source "$(dirname "$0")/x_input.sh"
name=$(basename "$exe")
work=$(mktemp -d)
cd "$work" || exit 1
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >lsan.supp
pid=""
clip=""
stop() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$clip" ] && kill "$clip" 2>/dev/null
  pid=""
  clip=""
}
fail() {
  echo "the file chooser of $name: $1" >&2
  xwininfo -root -tree 2>/dev/null | grep '"' | grep -v '(has no name)' >&2
  stop
  cat out.txt >&2 2>/dev/null
  cd / && rm -rf "$work"
  exit 1
}
for tool in xdotool xclip xwininfo xprop xdpyinfo; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done

# A name of 1 MiB, of words a box's label breaks its lines between, owned by xclip until the
# test ends.
yes 'a long name' | tr '\n' ' ' | head -c 1048576 >long_name.txt
xclip -quiet -selection clipboard -i long_name.txt >/dev/null 2>&1 &
clip=$!
until [ "$(xclip -selection clipboard -o 2>/dev/null | wc -c)" -eq 1048576 ]; do
  kill -0 "$clip" 2>/dev/null || fail "xclip ended before it held the clipboard"
  [ "$SECONDS" -lt "$X_GUARD" ] || fail "xclip did not come to hold the clipboard"
  sleep 0.2
done

mkdir -p config
HOME="$work" XDG_CONFIG_HOME="$work/config" LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
  "$exe" "$@" >out.txt 2>&1 &
pid=$!
x_pid=$pid
# Why a wait ended without what it waited for: the program ended, or the guard passed.
why() {
  [ "$1" -eq 2 ] && fail "the program ended: status $(wait "$pid"; echo $?)"
  return 0
}

x_until_shown 1 "$main_title" || { why $?; fail "no window \"$main_title\" came up"; }
x_keys "$(x_shown "$main_title" | head -1)" "$keys" x_has_shown 1 "$chooser_title" ||
  { why $?; fail "the keys \"$keys\" opened no chooser \"$chooser_title\""; }
chooser=$(x_shown "$chooser_title")
# The name is refused at once in a box (titled as the chooser); a chooser that took it shows
# its box at Return.
if ! x_keys "$chooser" ctrl+v x_has_shown 2 "$chooser_title"; then
  why $?
  x_keys "$chooser" Return x_has_shown 2 "$chooser_title" || { why $?; fail "neither the paste nor Return brought a box up"; }
fi
box=$(x_shown "$chooser_title" | grep -vx "$chooser" | head -1)
# The box's frame once it stands still (the window manager places it once it is mapped).
read -r bx by bw bh <<<"$(x_settled_frame "$box")"
read -r sw sh <<<"$(x_screen_size)"
# A picture of the screen for a person to look at, by Pillow (python3-pil), when a Python has it.
if [ -n "${KIT_SHOT_DIR:-}" ]; then
  for python in python3 /usr/bin/python3; do
    "$python" -c 'import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay="").save(sys.argv[1])' \
      "$KIT_SHOT_DIR/${name}_long_name_box.png" 2>/dev/null && break
  done
fi
[ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le "$sw" ] && [ $((by + bh)) -le "$sh" ] ||
  fail "the box \"$(xdotool getwindowname "$box")\" (${bw}x$bh at $bx,$by with its frame) is not wholly on the ${sw}x$sh screen"
stop
cd / && rm -rf "$work"
echo "the file chooser of $name: the box after a name of 1 MiB (${bw}x$bh at $bx,$by) lies on the ${sw}x$sh screen"
