#!/usr/bin/env bash
# The toolbar run as a user runs it, through its executable on a real display: its window
# wholly on the screen with its title bar, File > Exit asking the close box's question (No
# keeps the toolbar, Yes ends it), its dialogs centred on the screen, and its editor opened
# empty when no file is chosen.
#   tkv_job.sh PATH_TO_TKV
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
run_case "exit asks" $'windows\nshot tkv_main\nmenu 40009\nanswer 2\nmenu 40009\nanswer 1'
expect_status 0
expect_windows_on_screen
[ "$(log_count "box Exit | Do you really want to quit the Korvalin Suite toolbar ?")" -eq 2 ] || fail "Exit did not ask twice"

# Its dialogs open centred on the screen, not over the toolbar at its edge: the settings, the
# array dimensions and running a script (within a title bar's height: the window manager
# frames a window after it is placed).
centred() {
  local line frame
  line=$(grep "^geometry $1 | " log.txt | tail -1)
  [ -n "$line" ] || fail "the dialog \"$1\" was not seen"
  frame=${line##* | frame }
  frame=${frame%% | screen *}
  IFS=, read -r x y w h <<<"$frame"
  local dx=$((x + w / 2 - 800)) dy=$((y + h / 2 - 500))
  [ "${dx#-}" -le 30 ] && [ "${dy#-}" -le 30 ] || fail "the dialog \"$1\" ($frame) is not centred on the 1600 x 1000 screen"
}
run_case "dialogs centred" $'menu 40010\nwindows\nshot tkv_settings\nclick 2\nmenu 40071\nwindows\nclick 2\nmenu 40070\nwindows\nclick 2\nmenu 40009\nanswer 1'
expect_status 0
centred "Settings for Korvalin Suite Toolbar"
centred "Setting the dimensions of Korvalin Arrays"
centred "Running a Script File or a Program"

# With no file chosen, Programs > Editor and the "Ed" button open the suite's editor empty;
# the button while it is open opens no second one; closed, the editor opens again.
editors() { grep -c '^geometry Korvalin Suite Editor | ' log.txt; }
run_case "editor without a file" $'menu 40003\nwindows\nshot tkv_editor\nmenu 40009\nanswer 1'
expect_status 0
expect_windows_on_screen
[ "$(editors)" -eq 1 ] || fail "Programs > Editor opened no editor: $(grep '^geometry ' log.txt | tr '\n' ';')"
grep -q '^shows Korvalin Suite Editor | .' log.txt && fail "the editor is not empty: $(grep '^shows ' log.txt | tr '\n' ';')"
run_case "one editor at a time" $'toolbar 40003\ntoolbar 40003\nwindows\nmenu 40009\nanswer 1'
expect_status 0
[ "$(editors)" -eq 1 ] || fail "the button did not open one editor: $(grep '^geometry ' log.txt | tr '\n' ';')"
run_case "editor closed" $'toolbar 40003\nclose 1\nwindows\nmenu 40009\nanswer 1'
expect_status 0
[ "$(editors)" -eq 0 ] || fail "the editor did not close"
run_case "editor closed and opened again" $'toolbar 40003\nclose 1\ntoolbar 40003\nwindows\nmenu 40009\nanswer 1'
expect_status 0
[ "$(editors)" -eq 1 ] || fail "the editor did not open again after it closed"
finish_work
echo "tkv stood on the screen, asked before it quit, centred its dialogs and opened its editor empty"
