#!/usr/bin/env bash
# The item layer's file chooser opens in the program's folder when the folder it is given is
# not there, not in the last folder a chooser showed: the executable started as a user starts
# it (no script: the real chooser comes up), on an X display with a window manager. File > Open
# pattern file, the format dialog's OK, a folder's name typed into the chooser and Return (the
# chooser goes there), the chooser left by Escape (its completion list closed first); then File > Open pattern file
# again opens its chooser in the program's folder (the data folder of the settings, "c:\", is
# not there), where the pattern's name typed and Return is taken: Qt's "File not found." box
# came up when the chooser reopened the folder typed before. The keys come from xdotool, typed
# once the window takes keys and again when they were lost (kit/tests/x_input.sh); a picture of
# the screen goes to KIT_SHOT_DIR.
#   tavimore_chooser_folder_job.sh PATH_TO_TAVIMORE   (under with-x-server and with-window-manager)
set -u
exe="$1"
source "$(dirname "$0")/../../../kit/tests/x_input.sh"
source "$(dirname "$0")/../../../kit/tests/x_program_run.sh"
x_run_folder "tavimore, the chooser's folder" xdotool xwininfo xprop
mkdir "other folder" config
printf '10.0 100.0\n10.1 120.0\n10.2 130.0\n10.3 110.0\n' >pattern.xy
HOME="$work" TAVIMORE="$work" XDG_CONFIG_HOME="$work/config" \
  LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" "$exe" >out.txt 2>&1 &
pid=$!
x_pid=$pid
main_title="Tavimore [Korvalin Suite: powder and single-crystal diffraction]"
format_title="      Format of the data file      "
chooser_title="Select a data file:"
x_until_shown 1 "$main_title" || { why $?; fail "no window \"$main_title\" came up"; }
main=$(x_shown "$main_title" | head -1)
# File > Open pattern file, OK to the format dialog (X,Y data): the chooser.
open_chooser() {
  x_keys "$main" "alt+f o" x_has_shown 1 "$format_title" ||
    { why $?; fail "File > Open pattern file opened no dialog"; }
  x_keys "$(x_shown "$format_title")" Return x_has_shown 1 "$chooser_title" ||
    { why $?; fail "the format dialog's OK opened no chooser"; }
  chooser=$(x_shown "$chooser_title")
}
open_chooser
# The name field completes from the folder's listing, which the chooser reads in its own time
# (late on a busy machine), and its completion list comes up once the listing is there: a list
# that came up after the keys had gone took the Escapes meant for the chooser, which stayed.
# So the list is waited for; Return then goes into the folder and leaves the list open, the
# first Escape closes the list and the second the chooser.
x_keys "$chooser" "o t h e r space f o l d e r" x_popup_shown ||
  { why $?; fail "the chooser's name field offered no completion of \"other folder\""; }
x_keys "$chooser" "Return Escape" x_no_popup ||
  { why $?; fail "the chooser's completion list did not close at Escape"; }
x_keys "$chooser" Escape gone "$chooser_title" ||
  { why $?; fail "the chooser did not go into \"other folder\" and close"; }
open_chooser
x_settled_frame "$chooser" >/dev/null
shot tavimore_chooser_folder
x_keys "$chooser" "p a t t e r n period x y Return" answered "$chooser_title" ||
  { why $?; fail "the chooser did not answer the name pattern.xy typed"; }
x_has_shown 2 "$chooser_title" &&
  fail "pattern.xy typed into the chooser was not found: it did not open in the program's folder"
stop
cd / && rm -rf "$work"
echo "tavimore: a chooser given a folder that is not there opens in the program's folder"
