#!/usr/bin/env bash
# The scene's folder reached through a bind mount, in a mount namespace of the test's own
# (skipped where the machine gives none): the picture exported onto the scene by its name in
# the bound folder is refused in the error box and the scene keeps its bytes; a picture under
# a new name there is written, and Save writes the scene itself.
#   kv_studio_bind_mount_job.sh PATH_TO_KV_STUDIO SCENE_FILE
exe="$1"
scene="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
own_mount_namespace "$@"
start_work
mkdir data
cp "$scene" data/nacl.kvs
bind_folder data view
[ -f view/nacl.kvs ] || fail "the bound folder does not show the scene"

run_case "a picture onto the scene through the bound folder" \
  $'menu 40028\nanswer 1 "'"$work/view/nacl.kvs"$'"\nanswer 1\nmenu 40028\nanswer 1 "'"$work/view/new.bmp"$'"\nmenu 40007' \
  "$work/data/nacl.kvs"
expect_status 0
expect_log "box Error Message | Cannot open file '$work/view/nacl.kvs': it would replace the input file '$work/data/nacl.kvs' of this run, which is left as it was"
cmp -s "$scene" data/nacl.kvs || fail "the scene file was changed through the bound folder"
[ "$(head -c 2 data/new.bmp)" = BM ] || fail "no bitmap was written under a new name"
run_case "Save of the scene" $'menu 40004\nmenu 40007' "$work/view/nacl.kvs"
expect_status 0
expect_no_log "Cannot open file"
grep -q "^ATOM Na1 " data/nacl.kvs || fail "Save did not write the scene to its own file"
finish_work
echo "kv_studio refused the picture over its scene through a bind mount of its folder"
