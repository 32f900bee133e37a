#!/usr/bin/env bash
# The viewer's list of magnetic moments through its executable in real windows: Magnetic >
# List writes the list in a file of the viewer's own in the temporary folder and shows it in a
# window. Exit, or SIGTERM, SIGINT or SIGHUP while the list is shown, leaves nothing in the
# temporary folder (a signal ends the viewer by that signal). Each run has a temporary folder
# of its own.
#   kv_studio_temporaries.sh PATH_TO_KV_STUDIO SCENE_FILE
exe="$1"
scene="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work"
unset KORVALIN
cp "$scene" two_k.kvs
listed="window open KV-Studio Magnetic list"

own_temporary_folder
run_case "Exit after the list" $'menu 40017\nwindows\nmenu 40007' two_k.kvs
expect_status 0
expect_log "$listed"
[ -z "$(ls -A tmp)" ] || fail "the temporary folder holds $(ls -A tmp)"

# The list stays shown while the script shows the windows again and again.
shown=$'menu 40017'
for _ in $(seq 100); do shown+=$'\nwindows'; done
for sig in TERM INT HUP; do
  own_temporary_folder
  start_case "list shown, SIG$sig" "$shown" two_k.kvs
  wait_until "the list's window" log_has "$listed"
  [ -f "tmp/kv_studio_moments_$pid.txt" ] || fail "the list was not written in the temporary folder"
  end_case "$sig"
  expect_ended_by "$sig" "the viewer" tmp
done
finish_work
echo "kv_studio left nothing in its temporary folder after its list of moments, at Exit or ended by a signal"
