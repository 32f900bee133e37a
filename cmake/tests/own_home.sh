#!/usr/bin/env bash
# Tests leave the home of the user who runs them alone: with HOME an empty folder and no XDG
# folder set, a test program whose file chooser keeps its history in the user's settings
# (Qt's QtProject.conf) and a command run by scripts/with-own-home (as every registered test
# is) leave that folder empty and nothing in the temporary folder; the command finds HOME and
# each XDG folder empty and of its own, the runtime folder of mode 0700.
#   own_home.sh SOURCE_DIR KIT_GUI_TEST
set -u
source="$1"
kit_gui_test="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR
export HOME="$work/home" TMPDIR="$work/tmp"
failed=0
# left WHO: fails, naming what is in the user's home or the temporary folder after WHO ran.
left() {
  local found
  found=$(cd "$work" && find home tmp -mindepth 1 | head -20)
  if [ -n "$found" ]; then
    echo "$1 left in the home or the temporary folder:" $found >&2
    failed=1
  fi
}

if ! out=$(QT_QPA_PLATFORM=offscreen "$kit_gui_test" --gtest_filter=KitGui.ChooserNameFieldRefusesNamesTooLongForTheSystem 2>&1) ||
  ! grep -q '^\[  PASSED  \] 1 test' <<<"$out"; then
  echo "the file chooser's test failed:" >&2
  printf '%s\n' "$out" | tail -20 >&2
  failed=1
fi
left "the file chooser's test"

# The command writes into each folder it was given, after looking at what it found.
look='
for v in HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
  d=$(printenv "$v") || { echo "no $v"; exit 1; }
  [ -d "$d" ] && [ -z "$(ls -A "$d")" ] || { echo "$v ($d) is not an empty folder"; exit 1; }
  case "$d" in "$1"/*) echo "$v ($d) is in the home of the user"; exit 1 ;; esac
  echo "written" >"$d/settings"
done
[ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] ||
  { echo "the runtime folder has mode $(stat -c %a "$XDG_RUNTIME_DIR")"; exit 1; }
exit 3'
out=$("$source/scripts/with-own-home" bash -c "$look" look "$HOME" 2>&1)
status=$?
if [ "$status" -ne 3 ]; then
  echo "a command run with a home of its own ended with status $status, not its own 3: $out" >&2
  failed=1
fi
left "a command run with a home of its own"
[ "$failed" -eq 0 ] && echo "the tests leave the user's home and the temporary folder as they were"
exit "$failed"
