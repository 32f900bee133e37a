#!/usr/bin/env bash
# The working directory typed into its chooser, as a person does (no script: the real choosers
# come up), on an X display with a window manager: File > Select Working Directory..., a
# folder's name (a dot and a blank in it) typed and Return; then File > PCR opens its chooser
# in that folder, where the control file's name typed and Return is taken (Qt's "File not
# found." box came up when the chooser opened in the folder before), and Programs > Editor
# starts the editor of the settings (a stand-in) in that folder on that file. The keys come
# from xdotool, typed once the window takes keys and again when they were lost
# (kit/tests/x_input.sh); a picture of the screen goes to KIT_SHOT_DIR.
#   tkv_typed_folder.sh PATH_TO_TKV
set -u
exe="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"  # the toolbar starts in a folder of its own
source "$(dirname "$0")/../../../kit/tests/x_input.sh"
source "$(dirname "$0")/../../../kit/tests/x_program_run.sh"
x_run_folder "tkv, a working directory typed" xdotool xwininfo xprop
# The toolbar starts in "start"; the job lies in "start/sub.d b". The editor of the settings
# notes where it runs and on what, written whole under the name the test waits for.
folder="sub.d b"
mkdir -p "start/$folder" home/.kvh config
echo "a control file" >"start/$folder/pbso4.pcr"
printf '#!/bin/sh\nprintf "%%s\\n" "$PWD" "$@" >"%s/started.part" && mv "%s/started.part" "%s/started"\n' \
  "$work" "$work" "$work" >editor
chmod +x editor
printf '  Editor = %s\n' "$work/editor" >home/.kvh/tkv.set
(cd start && HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
  LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" exec "$exe" >"$work/out.txt" 2>&1) &
pid=$!
x_pid=$pid
# xdotool's key names of a text typed.
keys_of() { printf '%s' "$1" | sed 's/./& /g; s/\. /period /g; s/  / space /g; s/ $//'; }

main_title="Korvalin Suite ToolBar"
x_until_shown 1 "$main_title" || { why $?; fail "no window \"$main_title\" came up"; }
main=$(x_shown "$main_title" | head -1)
x_keys "$main" "alt+f Return" x_has_shown 1 "Select Working Directory" ||
  { why $?; fail "File > Select Working Directory... opened no chooser"; }
x_keys "$(x_shown "Select Working Directory")" "$(keys_of "$folder") Return" gone "Select Working Directory" ||
  { why $?; fail "the chooser did not take the folder \"$folder\" typed"; }
# File > PCR: the file types greyed for the new folder but PCR, the second entry after the
# working directory's.
x_keys "$main" "alt+f Down Down Return" x_has_shown 1 "Select Korvalin Suite Files" ||
  { why $?; fail "File > PCR opened no chooser"; }
chooser=$(x_shown "Select Korvalin Suite Files")
x_settled_frame "$chooser" >/dev/null
shot tkv_typed_folder_chooser
x_keys "$chooser" "$(keys_of pbso4.pcr) Return" answered "Select Korvalin Suite Files" ||
  { why $?; fail "the chooser did not answer the name pbso4.pcr typed"; }
if x_has_shown 2 "Select Korvalin Suite Files"; then
  shot tkv_typed_folder_refused
  fail "pbso4.pcr typed into the chooser of File > PCR was not found: the chooser did not open in \"$folder\""
fi
# Programs > Editor, the first entry of the menu after File's, on the chosen file.
x_keys "$main" "alt+f Right Return" test -e "$work/started" || { why $?; fail "Programs > Editor started nothing"; }
expected=$(printf '%s\n' "$work/start/$folder" pbso4.pcr)
[ "$(cat "$work/started")" = "$expected" ] ||
  fail "the editor was started as \"$(tr '\n' '|' <"$work/started")\", not in $work/start/$folder on pbso4.pcr"
stop
cd / && rm -rf "$work"
echo "tkv: the folder typed into the working-directory chooser is where File > PCR opens and takes pbso4.pcr"
