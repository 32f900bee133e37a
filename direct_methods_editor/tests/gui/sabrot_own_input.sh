#!/usr/bin/env bash
# The direct-methods editor's own executable saving the job it opened under another name that
# is a symbolic link to the job: refused in the error box, the job and the link left as they
# were, and the editor goes on to its Exit.
#   sabrot_own_input.sh PATH_TO_SABROT JOB_FILE
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
mkdir -p home d.1
export HOME="$work/home"
cp "$job" d.1/job.cdr
ln -s job.cdr d.1/link.cdr
run_case "Save As onto a link to the job" \
  $'menu 40006\nanswer 1 "'"$work/d.1/job.cdr"$'"\ntype 1002 "7 8 9 90 90 91"\nmenu 40009\nanswer 1 "'"$work/d.1/link.cdr"$'"\nanswer 1\nmenu 40011'
expect_status 0
grep -Fq "box Error Message | Problems writing the job file link.cdr: Cannot open file 'link.cdr': it is a symbolic link to job.cdr" log.txt ||
  fail "no box refused the link"
cmp -s "$job" d.1/job.cdr || fail "the job was changed through the link"
[ -L d.1/link.cdr ] || fail "the link was replaced"
finish_work
echo "sabrot never saved a job through a link"
