#!/usr/bin/env bash
# The space-group checker's own executable on runs whose report (code.spg) would land on a file
# the run reads: a control file whose FILE is the report's name, the reflection file typed in
# the dialog through ./ or a dotted folder, a report name that is a symbolic link to the
# reflection file or to the control file. Each run is refused in the error box naming both
# files, the program goes on (Exit ends it with status 0) and the input keeps its bytes. A
# report name that is a hard link of the reflection file is written as a file of its own, and
# one that is a link to another file is refused with the reason. A reflection file typed
# through a bind mount of the report's folder is refused too (where a mount namespace of the
# test's own can be made).
#   zentova_own_input.sh PATH_TO_ZENTOVA REFLECTION_FILE
exe="$1"
refl="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
own_mount_namespace --optional "$@"
start_work
mkdir -p d.1/sub
cell=$'type 1020 "5 6 7 90 100 90"\n'

# refused INPUT MESSAGE STEPS ARGS...: the run of case_label, after the dialog STEPS, refused
# with MESSAGE; INPUT keeps the bytes of the file `keep`.
refused() {
  local input="$1" message="$2" steps="${3:+$3$'\n'}"
  shift 3
  run_case "$case_label" "$steps"$'click 1028\nanswer 1\nclick 1029' "$@"
  expect_status 0
  expect_log "box Error Message | $message"
  cmp -s "$input" "$keep" || fail "the input $input was changed"
  [ -z "$(find . -name '.*.tmp')" ] || fail "a temporary file was left: $(find . -name '.*.tmp')"
}
replace() { echo "Cannot open file '$1': it would replace the input file '$2' of this run, which is left as it was"; }

cp "$refl" p21c.spg
cp "$refl" d.1/p21c.spg
cp "$refl" refl.hkl
keep="$work/refl.hkl"
printf 'TITL own\nSYST M\nFILE p21c.spg\nCELL 5 6 7 90 100 90\nHKL_ 0\n' >p21c.cfl
case_label="the control file's reflection file named as the report"
refused p21c.spg "$(replace p21c.spg p21c.spg)" "" p21c
case_label="the reflection file typed through ./"
refused p21c.spg "$(replace p21c.spg ./p21c.spg)" "$cell"$'type 1008 "p21c"\ntype 1002 "./p21c.spg"'
case_label="the reflection file typed through a dotted folder"
refused d.1/p21c.spg "$(replace d.1/p21c.spg d.1/sub/../p21c.spg)" \
  "$cell"$'type 1008 "d.1/p21c"\ntype 1002 "d.1/sub/../p21c.spg"'
ln -s refl.hkl link.spg
case_label="the report a link to the reflection file"
refused refl.hkl "$(replace link.spg refl.hkl)" "$cell"$'type 1008 "link"\ntype 1002 "refl.hkl"'
[ -L link.spg ] || fail "the link was replaced"
printf 'TITL own\nSYST M\nFILE refl.hkl\nCELL 5 6 7 90 100 90\nHKL_ 0\n' >job.cfl
cp job.cfl job.kept
keep="$work/job.kept"
ln -s job.cfl lk.spg
case_label="the report a link to the control file"
refused job.cfl "$(replace lk.spg "$work/job.cfl")" $'type 1008 "lk"' job
keep="$work/refl.hkl"

printf 'another file\n' >other.txt
ln -s other.txt other.spg
case_label="the report a link to another file"
refused refl.hkl "Error opening the report file other.spg: it is a symbolic link to other.txt: only a regular file is replaced, so the link and the file it points to are left as they are (write the output under a name of its own, or remove the link)" \
  "$cell"$'type 1008 "other"\ntype 1002 "refl.hkl"'
[ "$(cat other.txt)" = "another file" ] || fail "the file behind the link was changed"

ln refl.hkl hard.spg
run_case "the report a hard link of the reflection file" "$cell"$'type 1008 "hard"\ntype 1002 "refl.hkl"\nclick 1028\nclick 1029'
expect_status 0
expect_no_log "box Error Message"
cmp -s "$refl" refl.hkl || fail "the reflection file was changed through its hard link"
grep -q ' => List of read reflections:' hard.spg || fail "no report was written over the hard link"

# The reflection file typed through a bind mount of the report's folder (in a mount namespace
# of the test's own, where the machine gives one).
if [ -n "${KV_OWN_MOUNTS:-}" ]; then
  bind_folder d.1 view
  case_label="the reflection file typed through a bound folder"
  refused d.1/p21c.spg "$(replace d.1/p21c.spg view/p21c.spg)" "$cell"$'type 1008 "d.1/p21c"\ntype 1002 "view/p21c.spg"'
fi
finish_work
echo "zentova refused each report that would replace a file of its run"
