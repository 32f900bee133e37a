#!/usr/bin/env bash
# The calculator's own executable on calculations whose pattern file or listing would land on
# the job file it read: the pattern named as the job (the whole path, and through ./ and a
# dotted folder), a listing name that is a symbolic link to the job. Each calculation is
# refused in the error box naming both files, the program goes on (Exit ends it with status 0)
# and the job keeps its bytes. A pattern name that is a link to another file is refused with
# the reason; one that is a hard link of the job is written as a file of its own. A pattern
# named through a bind mount of the job's folder is refused too (where a mount namespace of
# the test's own can be made).
#   selvora_own_input.sh PATH_TO_SELVORA JOB_FILE
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
own_mount_namespace --optional "$@"
start_work
export PATH=/usr/bin:/bin  # no plot program: a written pattern ends with its box
mkdir -p w.dat/sub
cp "$job" w.dat/job.cfl
expect_job_kept() { cmp -s "$job" w.dat/job.cfl || fail "the job file was changed"; }

# calculated NAME OUTPUT_FIELD MESSAGE: the job opened, the pattern named OUTPUT_FIELD, the
# calculation refused with MESSAGE.
calculated() {
  run_case "$1" $'menu 40002\nanswer 1 "'"$work/w.dat/job.cfl"$'"\ntype 1045 "'"$2"$'"\nmenu 40009\nanswer 1\nmenu 40008'
  expect_status 0
  expect_log "box Error Message | $3"
  expect_job_kept
  [ -e w.dat/job.powder ] && [ ! -L w.dat/job.powder ] && fail "a listing was written"
  return 0
}
replace() { echo "Cannot open file '$1': it would replace the input file '$work/w.dat/job.cfl' of this run, which is left as it was"; }
calculated "the pattern named as the job" "$work/w.dat/job.cfl" "$(replace "$work/w.dat/job.cfl")"
calculated "the pattern named through ./ and a dotted folder" "../w.dat/sub/.././job.cfl" \
  "$(replace ../w.dat/sub/.././job.cfl)"
# The pattern named through a bind mount of the job's folder (in a mount namespace of the
# test's own, where the machine gives one).
if [ -n "${KV_OWN_MOUNTS:-}" ]; then
  bind_folder w.dat view.dat
  calculated "the pattern named through a bound folder" "$work/view.dat/job.cfl" "$(replace "$work/view.dat/job.cfl")"
fi
ln -s job.cfl w.dat/job.powder
calculated "the listing a link to the job" "out.dat" "$(replace job.powder)"
[ -L w.dat/job.powder ] || fail "the link was replaced"
rm w.dat/job.powder
printf 'another file\n' >w.dat/other.txt
ln -s other.txt w.dat/linked.dat
calculated "the pattern a link to another file" "linked.dat" \
  "The pattern file linked.dat cannot be written: it is a symbolic link to other.txt: only a regular file is replaced, so the link and the file it points to are left as they are (write the output under a name of its own, or remove the link)"
[ "$(cat w.dat/other.txt)" = "another file" ] || fail "the file behind the link was changed"

ln w.dat/job.cfl w.dat/hard.dat
run_case "the pattern a hard link of the job" \
  $'menu 40002\nanswer 1 "'"$work/w.dat/job.cfl"$'"\ntype 1045 "hard.dat"\nmenu 40009\nanswer 1\nmenu 40008'
expect_status 0
expect_log "box Error Message | The plot program tavimore-2006 could not be started on hard.dat: it is not installed or not on the PATH."
expect_job_kept
cmp -s "$job" w.dat/hard.dat && fail "no pattern was written over the hard link"
[ -s w.dat/job.powder ] || fail "no listing was written"
finish_work
echo "selvora refused each pattern and listing that would replace its job"
