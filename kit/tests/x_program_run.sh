# The frame of a windowed program's run on an X display, sourced after x_input.sh by the
# scripts that start a program as a user does and answer its real windows:
#   x_run_folder WHAT TOOL...   makes the run's scratch folder and enters it ($work), with the
#                               leak suppressions of the display's libraries (lsan.supp), and
#                               checks that each TOOL is installed; WHAT begins every failure.
#   stop                        ends the program started as $pid.
#   fail MESSAGE                says what failed, lists the windows, ends the program, shows
#                               its output (out.txt) and removes the folder; exits 1.
#   why STATUS                  after a wait that ended without what it waited for: fails when
#                               the program ended (status 2 of x_until).
#   gone TITLE, answered TITLE  no window TITLE stands; or a box titled as it came over it.
#   shot NAME                   a picture of the screen for a person to look at, in
#                               KIT_SHOT_DIR when it is set, by Pillow (python3-pil).
x_run_folder() {
  x_what="$1"
  shift
  work=$(mktemp -d)
  cd "$work" || exit 1
  printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >lsan.supp
  pid=""
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
  done
}
stop() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
}
fail() {
  echo "$x_what: $1" >&2
  xwininfo -root -tree 2>/dev/null | grep '"' | grep -v '(has no name)' >&2
  stop
  cat "$work/out.txt" >&2 2>/dev/null
  cd / && rm -rf "$work"
  exit 1
}
why() {
  [ "$1" -eq 2 ] && fail "the program ended: status $(wait "$pid"; echo $?)"
  return 0
}
gone() { ! x_has_shown 1 "$1"; }
answered() { gone "$1" || x_has_shown 2 "$1"; }
shot() {
  [ -n "${KIT_SHOT_DIR:-}" ] || return 0
  local python
  for python in python3 /usr/bin/python3; do
    "$python" -c 'import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay="").save(sys.argv[1])' \
      "$KIT_SHOT_DIR/$1.png" 2>/dev/null && break
  done
}
