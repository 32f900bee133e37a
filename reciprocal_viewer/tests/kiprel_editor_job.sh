#!/usr/bin/env bash
# The viewer's editor run as a user runs it, through its executable on a real display with a
# window manager: File > Edit input CFL file opens "Kiprel ASCII Editor" on the job's input
# file, which closes by its title bar (the window manager's close) and by File > Close
# (Ctrl+W), asking first about unsaved changes; a second Edit of the file brings the open
# window to the front instead of opening another; the node-profile window stays open when the
# editor closes.
#   kiprel_editor_job.sh PATH_TO_KIPREL DATA_FOLDER
exe="$1"
data="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
cp "$data/hkl_ten_lines/ten.hkl" .
printf 'CELL 5.0 5.0 5.0 90 90 90\nSPGR P 1\nHKLFIL %s\n' "$work/ten.hkl" >node.cfl
cp node.cfl original.cfl
editors() { grep -c '^geometry \*\?Kiprel ASCII Editor | ' log.txt; }

# The section and its node profile (window 1), then the editor (window 2): a change, the
# title bar's close, Cancel (the window stays, marked changed), the close again and Discard.
# The profile window stays.
steps="menu 40007
answer 1 \"$work/node.cfl\"
press 3 5,5
menu 40115
keys 2 \"! a change\"
frame-close 2
answer 3
windows
frame-close 2
answer 2
windows
shot kiprel_editor_closed
menu 40113"
run_case "title bar" "$steps"
expect_status 0
expect_log "window open Kiprel ASCII Editor"
[ "$(log_count "box Kiprel ASCII Editor | Save the changes to node.cfl?")" -eq 2 ] ||
  fail "the title bar's close did not ask once for each close"
grep -q '^geometry \*Kiprel ASCII Editor | ' log.txt || fail "Cancel did not keep the window"
expect_log "window close Kiprel ASCII Editor"
[ "$(grep -c '^geometry HKL ' log.txt)" -eq 2 ] ||
  fail "the profile window did not stay: $(grep '^geometry ' log.txt | tr '\n' ';')"
closed_at=$(grep -n '^window close Kiprel' log.txt | cut -d: -f1)
[ "$(tail -n +"$closed_at" log.txt | grep -c '^geometry \*\?Kiprel ASCII Editor | ')" -eq 0 ] ||
  fail "the editor stayed after its close"
cmp -s node.cfl original.cfl || fail "Discard wrote the file"

# A second Edit shows the open window; Ctrl+W closes it (no change: no question); Edit opens it
# anew, and Ctrl+W with a change and Save writes the file.
steps="menu 40007
answer 1 \"$work/node.cfl\"
menu 40115
menu 40115
windows
screen kiprel_editor_twice
shot kiprel_editor
key 1 ctrl+w
windows
menu 40115
keys 2 \"! kept\"
key 2 return
key 2 ctrl+w
answer 1
windows
menu 40113"
run_case "Ctrl+W" "$steps"
expect_status 0
expect_log "window raise Kiprel ASCII Editor"
[ "$(log_count "window open Kiprel ASCII Editor")" -eq 2 ] || fail "the second Edit opened another window"
[ "$(log_count "window close Kiprel ASCII Editor")" -eq 2 ] || fail "Ctrl+W did not close the editor twice"
[ "$(grep -c '^window "Kiprel ASCII Editor" ' "${KIT_SHOT_DIR:-$work}/kiprel_editor_twice.txt")" -eq 1 ] ||
  fail "not one editor window on the screen: $(cat "${KIT_SHOT_DIR:-$work}/kiprel_editor_twice.txt")"
[ "$(editors)" -eq 1 ] || fail "the editor did not close by Ctrl+W: $(grep '^geometry ' log.txt | tr '\n' ';')"
{ printf '! kept\n'; cat original.cfl; } | cmp -s - node.cfl || fail "Save did not write the edited text"
finish_work
echo "kiprel's editor closed by its title bar and by Ctrl+W, asked about its changes and opened once a file"
