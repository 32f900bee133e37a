#!/usr/bin/env bash
# A program that the toolbar starts holds its standard descriptors only: tkv, itself started
# holding an open file (descriptor 3) beside the files of Qt, starts a probe in place of
# zentova (found on PATH, not beside tkv), which writes the numbers of the descriptors it holds.
#   tkv_child_descriptors.sh PATH_TO_TKV
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" QT_QPA_PLATFORM=offscreen PATH="$work/bin:$PATH"
mkdir bin
# The shell's descriptors, read after the list was made (the folder it read is closed by then),
# but for the one it reads this script from, written whole under the name the test waits for.
cat >bin/zentova <<'PROBE'
#!/bin/sh
held=""
for f in /proc/$$/fd/*; do [ -e "$f" ] && ! [ "$f" -ef "$0" ] && held="$held${f##*/} "; done
printf '%s\n' "$held" >descriptors.part && mv descriptors.part descriptors.txt
PROBE
chmod +x bin/zentova
echo "a file the toolbar holds open" >held.txt
exec 3<held.txt
run_case "a started program's descriptors" $'menu 40007\nmenu 40009'
exec 3<&-
expect_status 0
# The probe runs on after the toolbar has ended: up to a minute for its list.
for _ in $(seq 600); do
  [ -f descriptors.txt ] && break
  sleep 0.1
done
[ -f descriptors.txt ] || fail "the probe started in place of zentova wrote nothing"
[ "$(cat descriptors.txt)" = "0 1 2 " ] || fail "the started program holds the descriptors $(cat descriptors.txt), not 0 1 2 only"
finish_work
echo "the program the toolbar started held its standard descriptors only"
