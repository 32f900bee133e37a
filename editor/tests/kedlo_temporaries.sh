#!/usr/bin/env bash
# The editor's view of the unsaved job through its executable in real windows: the view writes
# the job in a folder of the editor's own in the temporary folder (TMPDIR/kedlo-<pid>) and shows
# it until it is closed. Ended by SIGTERM, SIGINT or SIGHUP while the view is open, the editor
# ends by that signal and leaves nothing in the temporary folder. Each run has a temporary
# folder of its own.
#   kedlo_temporaries.sh PATH_TO_KEDLO EXAMPLE_FOLDER
exe="$1"
example="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
export HOME="$work"
unset KORVALIN
cp "$example/pbso4.pcr" "$example/pbso4n.dat" .

shown="window open External Kedlo Text Editor"
# The view stays open while the script shows its windows again and again.
view=$'menu 40037'
for _ in $(seq 100); do view+=$'\nwindows'; done
for sig in TERM INT HUP; do
  own_temporary_folder
  start_case "view open, SIG$sig" "$view" pbso4.pcr
  wait_until "the view" log_has "$shown"
  [ -f "tmp/kedlo-$pid/Unsaved.pcr" ] || fail "the view's job was not written in TMPDIR/kedlo-$pid"
  end_case "$sig"
  expect_ended_by "$sig" "the editor" tmp
done

finish_work
echo "kedlo left nothing in its temporary folder when a signal ended it while its unsaved view was open"
