#!/usr/bin/env bash
# The viewer run as a user runs it, on the rock-salt scene: the executable started with the
# scene file as its argument, the view dragged, the picture exported as PNG, the scene saved
# under a new name, Exit. The user's steps come from a kit script (KIT_SCRIPT); the platform
# is the caller's (offscreen, or xcb on Xvfb, where the picture is drawn by GL). Fails when
# the program fails, or a file is missing or not what the steps make. The job lies in a folder of
# 300 characters and more, and the scene is named by its full path.
#   kv_studio_job.sh PATH_TO_KV_STUDIO SCENE_FILE [COPY_OF_THE_PICTURE]
set -u
. "$(dirname "$0")/kv_studio_run.sh"
exe="$1"
scene="$2"
copy="${3:-}"
top=$(mktemp -d)
work="$top"
while [ ${#work} -lt 300 ]; do work="$work/job_folder_of_a_long_name_$(printf 'x%.0s' $(seq 60))"; done
mkdir -p "$work"
cp "$scene" "$work/nacl.kvs"
cd "$work" || exit 1
cat >job.txt <<STEPS
press 1 200,150
move 260,190 left
move 320,230 left
release 1 320,230
menu 40028
answer 1 "$work/nacl.png"
toolbar 40120
answer 1 "$work/turned.kvs"
menu 40007
STEPS
label="kv_studio job"
run_kv_studio "$exe" "$work/nacl.kvs"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
# The PNG signature, then the header chunk: 600 x 480 pixels.
header=$(head -c 24 nacl.png | od -An -tx1 | tr -d ' \n')
[ "$header" = "89504e470d0a1a0a0000000d49484452000002580000""01e0" ] || fail "nacl.png is no 600 x 480 PNG ($header)"
grep -q "^ATOM Na1 " turned.kvs || fail "the saved scene has no Na1 atom"
grep -q "^SPACEG F m -3 m" turned.kvs || fail "the saved scene has lost its space group"
# The drag turned the view: the saved angle is not zero.
grep -Eq "^ROTAX +0\.000 " turned.kvs && fail "the saved view is not turned: $(grep ROTAX turned.kvs)"
cmp -s nacl.kvs "$scene" || fail "the scene file read was changed"
if [ -n "$copy" ]; then cp nacl.png "$copy"; fi
cd / && rm -rf "$top"
echo "kv_studio ran the job: picture and scene saved"
