#!/usr/bin/env bash
# The viewer's own executable exporting the picture of a scene onto the scene file itself:
# the name the dialog offers (the scene's own), that name spelled through ./ or a dotted
# folder, and a symbolic link to the scene. Each export is refused in the error box naming both
# files, the program goes on (Exit ends it with status 0) and the scene keeps its bytes; an
# export under a name of its own is written, and one over a hard link of the scene leaves the
# scene as it was.
#   kv_studio_own_input.sh PATH_TO_KV_STUDIO SCENE_FILE
exe="$1"
scene="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
mkdir -p d.1/sub
cp "$scene" d.1/nacl.kvs
ln -s nacl.kvs d.1/picture.bmp
ln d.1/nacl.kvs d.1/hard.bmp

# exported NAME SCENE_ARGUMENT DIALOG_ANSWER INPUT_NAMED: the scene opened under its argument,
# its picture exported as the answer (the dialog gives the name back in its plain spelling and
# enters its folder, from which the scene is named by the folder before), refused.
exported() {
  run_case "$1" $'menu 40028\nanswer 1 "'"$3"$'"\nanswer 1\nmenu 40007' "$2"
  expect_status 0
  expect_log "box Error Message | Cannot open file '$3': it would replace the input file '$4' of this run, which is left as it was"
  cmp -s "$scene" d.1/nacl.kvs || fail "the scene file was changed"
}
exported "the name offered" "$work/d.1/nacl.kvs" "$work/d.1/nacl.kvs" "$work/d.1/nacl.kvs"
exported "the scene named through ./" "./d.1/nacl.kvs" "$work/d.1/nacl.kvs" "$work/./d.1/nacl.kvs"
exported "the scene named through a dotted folder" "d.1/sub/../nacl.kvs" "$work/d.1/nacl.kvs" \
  "$work/d.1/sub/../nacl.kvs"
exported "a link to the scene" "$work/d.1/nacl.kvs" "$work/d.1/picture.bmp" "$work/d.1/nacl.kvs"
[ -L d.1/picture.bmp ] || fail "the link was replaced"

run_case "a name of its own and a hard link" \
  $'menu 40028\nanswer 1 "'"$work/d.1/new.bmp"$'"\nmenu 40028\nanswer 1 "'"$work/d.1/hard.bmp"$'"\nmenu 40007' \
  "$work/d.1/nacl.kvs"
expect_status 0
expect_no_log "Cannot open file"
[ "$(head -c 2 d.1/new.bmp)" = BM ] || fail "no bitmap was written under a name of its own"
[ "$(head -c 2 d.1/hard.bmp)" = BM ] || fail "no bitmap was written over the hard link"
cmp -s "$scene" d.1/nacl.kvs || fail "the scene file was changed through its hard link"
# An export into another folder leaves the scene where it is: Save writes it back to its own file,
# never a scene of that name in the picture's folder.
mkdir -p other/d.1
printf 'another scene\n' >other/d.1/nacl.kvs
run_case "a picture in another folder, then Save" \
  $'menu 40028\nanswer 1 "'"$work/other/x.bmp"$'"\nmenu 40004\nmenu 40007' d.1/nacl.kvs
expect_status 0
[ "$(cat other/d.1/nacl.kvs)" = "another scene" ] || fail "Save wrote the scene into the picture's folder"
grep -q "^ATOM Na1 " d.1/nacl.kvs || fail "Save did not write the scene to its own file"
finish_work
echo "kv_studio refused each picture that would replace its scene"
