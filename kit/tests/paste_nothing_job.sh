#!/usr/bin/env bash
# A windowed program's text editor run as a user runs it, through its executable on a fresh X
# display where nothing was ever copied or selected: Ctrl+V, Shift+Insert, Edit > Paste and a
# middle click paste nothing and leave the program running with its text (Qt's text edits
# ended the program by SIGSEGV there); a text copied in the editor is then pasted by Ctrl+V.
#   paste_nothing_job.sh EXE TITLE HANDLE OPEN END SHOWN [FILE...]
# TITLE: the editor window's title, HANDLE its number; OPEN: the steps that open it, END: the
# steps that end the program once the editor is closed, each step separated from the next by
# "|"; SHOWN: the file the editor opens on, "-" for a new text; the FILEs are copied into the
# job folder, and the name of the first one is the program's argument.
exe="$1"
title="$2"
h="$3"
open_steps="${4//|/$'\n'}"
end_steps="${5//|/$'\n'}"
shown="$6"
shift 6
source "$(dirname "$0")/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
args=()
for f in "$@"; do
  cp "$f" . || fail "the file $f cannot be copied"
  [ ${#args[@]} -eq 0 ] && args=("$(basename "$f")")
done
steps="$open_steps
keys $h \"typed \"
key $h ctrl+v
key $h shift+insert
entry $h \"Edit\" \"Paste\"
middle $h
windows
shot ${title// /_}_nothing_pasted
key $h ctrl+a
key $h ctrl+c
key $h ctrl+end
key $h ctrl+v
windows
close $h
answer 2
$end_steps"
run_case "nothing to paste" "$steps" "${args[@]}"
expect_status 0
expect_log "window close $title"
# The lines shown after the pastes of nothing: the text typed and the file, each line as it was.
{
  printf 'typed '
  [ "$shown" = - ] || tr -d '\r' <"$shown"
  echo
} | sed "s/^/shows *$title | /" >want.txt
prefix="shows *$title | "
awk -v p="$prefix" '/^shot /{exit} index($0, p) == 1' log.txt >got.txt
cmp -s want.txt got.txt ||
  fail "the pastes of nothing changed the text: $(diff want.txt got.txt | head -5 | tr '\n' ';')"
# Once copied, the whole text is pasted at its end: it begins there once more.
copies=$(awk -v p="$prefix" 'seen && index($0, p) == 1; /^shot /{seen=1}' log.txt | grep -o 'typed ' | wc -l)
[ "$copies" -eq 2 ] || fail "the copied text was not pasted once ($copies times its first word)"
finish_work
echo "$title pasted nothing from an empty clipboard and selection, and pasted the text copied"
