#!/usr/bin/env bash
# The plot program's suite folder as a user meets it, through its executable in real windows
# (on Xvfb with a window manager). With KORVALIN unset, blank or naming no folder, the box
# "Warning" says "Korvalin path not found..." before anything else and no settings file is
# read: the last working folder of tkv.set is not restored, so the program ends in the folder
# it started in and writes that one into tavimore.dir (the program's own folder is not taken
# for the suite's). With KORVALIN naming a folder there is no box, and the program goes to
# tkv.set's last working folder. The first start has no script: the real box comes up, lies
# wholly on the screen (a picture of it goes to KIT_SHOT_DIR) and is answered by Return as a
# person does (keys from xdotool once the box takes them, places from the X server); the others
# run under the kit's script.
#   tavimore2006_suite_folder_job.sh PATH_TO_TAVIMORE_2006
exe="$1"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
source "$(dirname "$0")/../../kit/tests/x_input.sh"
for tool in xdotool xwininfo xprop xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps installs it)" >&2; exit 1; }
done

start_work
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME/.kvh" "$XDG_CONFIG_HOME" start last suite
printf '! Last Working Directory\n  LastDirectory = %s\n' "$work/last" >"$HOME/.kvh/tkv.set"
cd start || fail "no start folder"
warning="box Warning | Korvalin path not found..."

# --- the real box, KORVALIN unset --------------------------------------------------------
case_name="the warning on the screen"
unset KORVALIN KIT_SCRIPT KIT_LOG
LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" "$exe" >"$work/out.txt" 2>&1 &
pid=$!
x_pid=$pid
stop() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=""
}
trap stop EXIT
x_until_shown 1 Warning
case $? in
  0) ;;
  2) fail "the program ended without the warning: status $(wait "$pid"; echo $?)" ;;
  *) fail "no box \"Warning\" came up" ;;
esac
box=$(x_shown Warning | head -1)
# The box's frame once it stands still (the window manager places it once it is mapped).
read -r bx by bw bh <<<"$(x_settled_frame "$box")"
read -r sw sh <<<"$(x_screen_size)"
[ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le "$sw" ] && [ $((by + bh)) -le "$sh" ] ||
  fail "the box (${bw}x$bh at $bx,$by with its frame) is not wholly on the ${sw}x$sh screen"
[ -n "${KIT_SHOT_DIR:-}" ] &&
  /usr/bin/python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay="").save(sys.argv[1])' \
    "$KIT_SHOT_DIR/tavimore2006_korvalin_warning.png" 2>/dev/null
# The warning is the program's first window: its main window opens only after it.
[ -z "$(x_shown "Tavimore-2006 Version: 0.50-2012")" ] || fail "the main window came before the warning"
# Return once the box takes keys (kit/tests/x_input.sh), until the box is gone.
no_warning() { [ -z "$(x_shown Warning)" ]; }
x_keys "$box" Return no_warning || fail "Return did not close the warning"
stop

# --- under the kit's script --------------------------------------------------------------
# The warning, the box that says that no preferences file was found, Exit and its question.
for korvalin in unset "   " "$work/missing"; do
  if [ "$korvalin" = unset ]; then unset KORVALIN; else export KORVALIN="$korvalin"; fi
  rm -f "$HOME/.kvh/tavimore.dir"
  run_case "KORVALIN $korvalin" $'answer 1\nanswer 1\nmenu 40005\nanswer 1'
  expect_status 0
  [ "$(grep -m1 '^box ' "$work/log.txt")" = "$warning" ] || fail "the first box is not the warning"
  [ "$(log_count "box ")" -eq 3 ] || fail "not three boxes: $(grep '^box ' "$work/log.txt" | tr '\n' ';')"
  [ "$(cat "$HOME/.kvh/tavimore.dir")" = "$work/start" ] ||
    fail "tkv.set was read: the program ended in $(cat "$HOME/.kvh/tavimore.dir")"
done

export KORVALIN="$work/suite"
rm -f "$HOME/.kvh/tavimore.dir"
run_case "KORVALIN set" $'answer 1\nmenu 40005\nanswer 1'
expect_status 0
expect_no_log "box Warning"
[ "$(cat "$HOME/.kvh/tavimore.dir")" = "$work/last" ] ||
  fail "tkv.set's folder was not restored: the program ended in $(cat "$HOME/.kvh/tavimore.dir")"
finish_work
echo "tavimore-2006 warned of a missing suite folder and read no settings; with KORVALIN it read them"
