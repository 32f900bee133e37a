#!/usr/bin/env bash
# Continuous reading through the executable, on the rock-salt scene: with the toggle on the
# loop never waits, so between any two of the user's actions it reads the scene file again
# (and redraws): an atom deleted in memory is back from the file before the next action, Save
# as writes both atoms. With the toggle off the loop waits for the next event: the deletion
# stays and Save as writes one atom. Exit ends the program from continuous reading too. The
# user's steps come from a kit script (KIT_SCRIPT); the platform is the caller's (offscreen,
# or xcb on Xvfb, where each pass draws through GL).
#   kv_studio_continuous_job.sh PATH_TO_KV_STUDIO SCENE_FILE
set -u
. "$(dirname "$0")/kv_studio_run.sh"
exe="$1"
scene="$2"
work=$(mktemp -d)
cp "$scene" "$work/nacl.kvs"
cd "$work" || exit 1
cat >job.txt <<STEPS
check 1208
menu 40015
click 1071
toolbar 40120
answer 1 "$work/reading.kvs"
click 2
check 1208
menu 40015
click 1071
toolbar 40120
answer 1 "$work/waiting.kvs"
click 2
check 1208
menu 40007
STEPS
label="kv_studio continuous job"
top="$work"
run_kv_studio "$exe" "$work/nacl.kvs"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
atoms() { grep -c "^ATOM " "$1"; }
[ "$(atoms reading.kvs)" -eq 2 ] ||
  fail "continuous reading did not read the file again between two actions: $(atoms reading.kvs) atoms saved"
[ "$(atoms waiting.kvs)" -eq 1 ] ||
  fail "without continuous reading the deleted atom came back: $(atoms waiting.kvs) atoms saved"
cmp -s nacl.kvs "$scene" || fail "the scene file read was changed"
cd / && rm -rf "$top"
echo "kv_studio read continuously between two actions, waited without, and ended"
