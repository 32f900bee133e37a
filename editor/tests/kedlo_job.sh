#!/usr/bin/env bash
# The editor run as a user runs it, through its executable on a real display, on a control
# file that is not there: the box names the file, and neither while it is up nor afterwards
# does the status bar name a job; the window stands wholly on the screen. On the example's
# job, the refinement program is run from the menu and the question that follows it takes
# its answer; the title bar stays "Editor of PCR Files" with the job open; a script that ends
# at that question stops the editor with its status and message. The view of the unsaved job
# is titled as the text editor, and typing there changes nothing. Phases > Contribution to
# Patterns > Cancel, Phases > Cancel and the window's close end the editor without a question:
# nothing was edited. The kit's text editor edits the control file: saved by key and by menu,
# and asked about on a close with changes. The settings' reading ends at the eleventh tool.
#   kedlo_job.sh PATH_TO_KEDLO PATH_TO_KV2K EXAMPLE_FOLDER
exe="$1"
kv2k="$2"
example="$3"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
unset KORVALIN
run_case "missing control file" $'windows\nanswer 1\nwindows\nshot kedlo_missing\nmenu 40005' nosuch.pcr
expect_status 0
expect_log "box Error Message | The required input file wasn't found: nosuch.pcr"
expect_windows_on_screen
grep -q '^geometry Editor of PCR Files | ' log.txt || fail "the title bar names a job: $(grep '^geometry ' log.txt)"
# Not even while the box is up: the code of a file not read is no job.
expect_no_log "Editor of PCR Files - nosuch"
expect_no_log "| 1 | nosuch"

cp "$example/pbso4.pcr" "$example/pbso4n.dat" .
run_case "cancelled dialogs" $'click 1005\nclick 1283\nwindows\nshot kedlo_contribution\nclick 2\nclick 2\nclose 0' pbso4.pcr
expect_status 0
expect_windows_on_screen
grep -q '^geometry Pattern Contribution Information for Phase   1 | ' log.txt ||
  fail "the contribution dialog was not seen"
expect_no_log "unsaved changes"
cmp -s pbso4.pcr "$example/pbso4.pcr" || fail "the control file was written"
export PATH="$(dirname "$kv2k"):$PATH"
run_case "run, then reload" $'menu 40013\nanswer 1\nwindows\nmenu 40005' "$work/pbso4.pcr"
expect_status 0
expect_log "command kv2k pbso4 "
expect_log "box  | Re-load PCR File?"
[ -f pbso4.prf ] || fail "the refinement program did not run on the job"
grep -q '^geometry Editor of PCR Files | ' log.txt ||
  fail "the title bar is not \"Editor of PCR Files\": $(grep '^geometry ' log.txt)"
expect_no_log "Editor of PCR Files - "
expect_log "status Editor of PCR Files | 1 | pbso4"
run_case "script ends at the question" "menu 40013" pbso4.pcr
expect_status 3
grep -q 'test script exhausted while the box "" waits for an answer' out.txt || fail "the stop was not said"

# Editor > Unsaved Input File: the job as a save writes it, read-only in a window titled as the
# text editor; a user's own Unsaved.pcr beside the job stays as it was.
printf "the user's own file\n" >Unsaved.pcr
run_case "unsaved view" $'menu 40037\nkeys 1 "typed"\nwindows\nshot kedlo_unsaved_view\nclose 1\nmenu 40005' pbso4.pcr
expect_status 0
expect_log "window open External Kedlo Text Editor"
expect_log "window close External Kedlo Text Editor"
grep -q '^geometry External Kedlo Text Editor | ' log.txt ||
  fail "the view is not titled \"External Kedlo Text Editor\": $(grep '^geometry ' log.txt)"
expect_log "shows External Kedlo Text Editor | $(head -1 pbso4.pcr)"
grep -q '^shows .*typed' log.txt && fail "the view took the typed text"
[ "$(grep -c '^box ' log.txt)" -eq 0 ] || fail "boxes came: $(grep '^box ' log.txt)"
[ "$(cat Unsaved.pcr)" = "the user's own file" ] || fail "the user's Unsaved.pcr was written over"
rm Unsaved.pcr

# The kit's own text editor (no outside editor is set): Editor > Input Control File (.PCR)
# opens the job's control file with a menu; a line typed at its top is saved by Ctrl+S, one
# more change by File > Save, the file keeping its CR LF line ends. The change watch then
# offers to read the saved file again.
sed 's/$/\r/' "$example/pbso4.pcr" >pbso4.pcr
cp pbso4.pcr original.pcr
steps='menu 40023
keys 1 "! typed at the top"
key 1 return
windows
shot kedlo_text_editor
screen kedlo_text_editor
key 1 ctrl+s
keys 1 "!"
entry 1 "File" "Save"
close 1
answer 2
menu 40005'
run_case "editor saves" "$steps" pbso4.pcr
expect_status 0
expect_log "window open External Kedlo Text Editor"
expect_log "editor saved pbso4.pcr"
expect_log "window close External Kedlo Text Editor"
grep -q '^geometry \*External Kedlo Text Editor | ' log.txt || fail "the title does not mark the unsaved change"
expect_log "shows *External Kedlo Text Editor | ! typed at the top"
grep -q '^menubar "\*External Kedlo Text Editor" ' "${KIT_SHOT_DIR:-$work}/kedlo_text_editor.txt" ||
  fail "the editor window has no menu bar"
{ printf '! typed at the top\r\n!'; cat original.pcr; } | cmp -s - pbso4.pcr ||
  fail "the saved file is not the edited text"
# Closing with an unsaved change asks: Cancel keeps the window, Discard leaves the file as it
# was, Save (in the next opening) writes it.
cp original.pcr pbso4.pcr
steps='menu 40023
keys 1 "lost "
close 1
answer 3
windows
close 1
answer 2
menu 40023
keys 2 "kept "
close 2
answer 1
answer 2
menu 40005'
run_case "close with changes" "$steps" pbso4.pcr
expect_status 0
[ "$(log_count "box External Kedlo Text Editor | Save the changes to pbso4.pcr?")" -eq 3 ] ||
  fail "the close did not ask once for each close"
grep -q '^geometry \*External Kedlo Text Editor | ' log.txt || fail "Cancel did not keep the window"
[ "$(log_count "window close External Kedlo Text Editor")" -eq 2 ] || fail "the windows were not closed once each"
{ printf 'kept '; cat original.pcr; } | cmp -s - pbso4.pcr || fail "Discard or Save did not do as answered"

# The eleventh "Tools Defined" line ends the reading of the settings: a key after it is not
# read, and the file written at the end holds the ten tools and no editor.
mkdir -p "$HOME/.kvh"
{ for i in $(seq 11); do echo "  Tools Defined = tool$i Text= Tool $i"; done; echo "  Editor = vi"; } >"$HOME/.kvh/kedlo.set"
run_case "eleven tools" $'menu 40005'
expect_status 0
grep -Fxq "  Editor = " "$HOME/.kvh/kedlo.set" ||
  fail "a key after the eleventh tool was read: $(grep "^  Editor" "$HOME/.kvh/kedlo.set")"
[ "$(grep -c '^  Tools Defined = ' "$HOME/.kvh/kedlo.set")" -eq 10 ] || fail "not ten tools were kept"
finish_work
echo "kedlo named the missing file, ran the job, stopped at the end of its script and edited its control file"
