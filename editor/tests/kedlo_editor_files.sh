#!/usr/bin/env bash
# The kit's text editor saving kedlo's control file as a user saves it, through the
# executable on a real display, in a job folder of 300 characters and more: a read-only
# control file is written only after the question, and keeps its mode; one that is a
# symbolic link is written into the file the link leads to, and the link stays; one with a
# second name (a hard link) shows the edit under both names.
#   kedlo_editor_files.sh PATH_TO_KEDLO EXAMPLE_FOLDER
exe="$1"
example="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_deep_work
export HOME="$work"
unset KORVALIN
cp "$example/pbso4n.dat" .
editor="External Kedlo Text Editor"

# Read-only: the first Ctrl+S is called off at the question (nothing written), the second
# is answered Save Anyway.
cp "$example/pbso4.pcr" pbso4.pcr
chmod 0444 pbso4.pcr
steps='menu 40023
keys 1 "! typed at the top"
key 1 return
key 1 ctrl+s
answer 3
windows
shot kedlo_read_only_declined
key 1 ctrl+s
answer 1
close 1
answer 2
menu 40005'
run_case "read-only control file" "$steps" pbso4.pcr
expect_status 0
question="box $editor | The file pbso4.pcr is read-only. Save the changes into it anyway (it stays read-only), or save them under another name?"
[ "$(log_count "$question")" -eq 2 ] || fail "the read-only file was not asked about before each save"
grep -q "^geometry \\*$editor | " log.txt || fail "the window did not keep the change marked after Cancel"
expect_log "editor saved pbso4.pcr"
[ "$(log_count "editor saved")" -eq 1 ] || fail "the file was saved although the first question was called off"
{ printf '! typed at the top\n'; cat "$example/pbso4.pcr"; } | cmp -s - pbso4.pcr ||
  fail "the saved file is not the edited text"
[ "$(stat -c %a pbso4.pcr)" = 444 ] || fail "the save made the file $(stat -c %a pbso4.pcr), not 444"

# A symbolic link into another folder: the file there is written, the link stays a link.
rm -f pbso4.pcr
mkdir store
cp "$example/pbso4.pcr" store/pbso4.pcr
ln -s store/pbso4.pcr pbso4.pcr
steps='menu 40023
keys 1 "! through the link"
key 1 return
key 1 ctrl+s
close 1
answer 2
menu 40005'
run_case "linked control file" "$steps" pbso4.pcr
expect_status 0
expect_log "editor saved pbso4.pcr"
expect_no_log "could not be saved"
[ -L pbso4.pcr ] && [ "$(readlink pbso4.pcr)" = store/pbso4.pcr ] || fail "the link did not stay"
{ printf '! through the link\n'; cat "$example/pbso4.pcr"; } | cmp -s - store/pbso4.pcr ||
  fail "the file the link leads to is not the edited text"
[ "$(ls -A store)" = pbso4.pcr ] || fail "the save left files beside the file: $(ls -A store | tr '\n' ' ')"

# A second name: both show the edit.
rm -f pbso4.pcr
cp "$example/pbso4.pcr" pbso4.pcr
ln pbso4.pcr store/second.pcr
steps='menu 40023
keys 1 "! both names"
key 1 return
entry 1 "File" "Save"
close 1
answer 2
menu 40005'
run_case "control file with two names" "$steps" pbso4.pcr
expect_status 0
expect_log "editor saved pbso4.pcr"
{ printf '! both names\n'; cat "$example/pbso4.pcr"; } >expected.pcr
cmp -s expected.pcr pbso4.pcr || fail "the control file is not the edited text"
cmp -s expected.pcr store/second.pcr || fail "the file's second name kept the old text"
[ "$(stat -c %h pbso4.pcr)" = 2 ] || fail "the two names are no longer one file"
finish_work
echo "kedlo's editor asked before writing a read-only control file, wrote through a link and into a file of two names"
