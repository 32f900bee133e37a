#!/usr/bin/env bash
# The finder's own executable on a job whose listing would land on the job file itself: the
# job chosen in the file dialog as job.sup (by its name, as ./job.sup, through a dotted folder)
# and a listing name that is a symbolic link to the job. Each run is refused before the
# listing is made, the window names both files, the run ends with status 1 and the job keeps
# its bytes. A listing name that is a hard link of the job is written as a file of its own,
# the job left as it was. A link to the job through a bind mount of its folder is refused as
# the job's name (where a mount namespace of the test's own can be made).
#   lomerine_own_input.sh PATH_TO_LOMERINE PATH_TO_DOUBLED_CELL_SAT
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
own_mount_namespace --optional "$@"
start_work

expect_job_kept() {
  cmp -s "$job" "$1" || fail "the job file $1 was changed"
  [ -z "$(find . -name '.*.tmp')" ] || fail "a temporary file was left: $(find . -name '.*.tmp')"
}

# chosen NAME DIALOG_ANSWER: the job copied as d.1/job.sup, chosen in the dialog, refused.
mkdir -p d.1/sub
cp "$job" d.1/job.sup
chosen() {
  run_case "$1" $'answer 1 "'"$2"$'"\nwindows\nanswer ""'
  expect_status 1
  expect_log "shows Lomerine |  => Cannot open file 'job.sup': it would replace the input file 'job.sup' of this run, which is left as it was"
  expect_no_log "Results stored"
  (cd d.1 && expect_job_kept job.sup)
}
chosen "the job chosen as job.sup" "$work/d.1/job.sup"
chosen "the job chosen through ./" "$work/d.1/./job.sup"
chosen "the job chosen through a dotted folder" "$work/d.1/sub/../job.sup"

cp "$job" linked.sat
ln -s linked.sat linked.sup
run_case "the listing a link to the job" $'windows\nanswer ""' linked
expect_status 1
expect_log "shows Lomerine |  => Cannot open file 'linked.sup': it would replace the input file 'linked.sat' of this run, which is left as it was"
! grep -Fq "the run failed" out.txt || fail "a line on standard error repeats why the run failed"
expect_job_kept linked.sat
[ -L linked.sup ] || fail "the link was replaced"

# A listing name that is a link to the job through a bind mount of the job's folder (in a
# mount namespace of the test's own, where the machine gives one): refused as the job's name.
if [ -n "${KV_OWN_MOUNTS:-}" ]; then
  mkdir data
  bind_folder data view
  cp "$job" data/bound.sat
  ln -s ../view/bound.sat data/bound.sup
  run_case "the listing a link to the job through a bound folder" $'windows\nanswer ""' data/bound
  expect_status 1
  expect_log "shows Lomerine |  => Cannot open file 'data/bound.sup': it would replace the input file 'data/bound.sat' of this run, which is left as it was"
  expect_job_kept data/bound.sat
fi

cp "$job" hard.sat
ln hard.sat hard.sup
run_case "the listing a hard link of the job" $'windows\nanswer ""' hard
expect_status 0
expect_job_kept hard.sat
cmp -s hard.sat hard.sup && fail "no listing was written over the hard link"
finish_work
echo "lomerine refused each listing that would replace its job, and wrote one over a hard link"
