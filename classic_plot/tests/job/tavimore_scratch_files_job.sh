#!/usr/bin/env bash
# The scratch files of the program's windows never replace nor remove a user's file of their
# name, through its executable on a real display (its steps from a kit script): in a folder
# holding a user's sg.out and bragg.hkl, a refinement profile is loaded, Tools > Space groups
# info describes "P 21/c" and ends on an empty line, the reflection list is shown, and the
# program is quit. Each window shows what it wrote, the user's two files keep their bytes, and
# the program's temporary folder is left empty.
#   tavimore_scratch_files_job.sh PATH_TO_TAVIMORE PROFILE
exe="$1"
profile="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work"
own_temporary_folder
cp "$profile" job.prf
printf 'the user'"'"'s notes on P 21/c\n' >sg.out
printf '  1  0  1   12.345  the user'"'"'s own list\n' >bragg.hkl
cp sg.out sg.kept && cp bragg.hkl bragg.kept

run_case "space groups typed, the reflection list, the quit" \
  $'menu 1005\nanswer "P 21/c"\nwindows\nanswer ""\nmenu 701\nwindows\nmenu 16385\nanswer 6' job.prf
expect_status 0
expect_log "shows Space group infos (sg.out):  |  => Hermann-Mauguin Symbol: P 21/c"
grep -E '^shows  number  Bragg position' "$work/log.txt" | grep -Fq '|       1      11.2112   (  1  0  0)' ||
  fail "the reflection list did not show the profile's first reflection"
cmp -s sg.out sg.kept || fail "the user's sg.out was changed or removed"
cmp -s bragg.hkl bragg.kept || fail "the user's bragg.hkl was changed or removed"
[ -z "$(ls -A "$work/tmp")" ] || fail "the temporary folder holds $(ls -A "$work/tmp")"
finish_work
echo "tavimore kept the user's sg.out and bragg.hkl through the space-group dialogue, the reflection list and the quit"
