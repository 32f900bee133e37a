#!/usr/bin/env bash
# The direct-methods editor's own executable saving the job it opened under another name that
# is a symbolic link to the job: refused in the error box, the job and the link left as they
# were, and the editor goes on to its Exit; its end with a settings file it cannot write; and Run
# with no bramo installed and with no terminal to start it in.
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

# A settings file that cannot be written at the end (a folder in its place) is not reported:
# no box, and the run ends as the user left it.
rm -f home/.kvh/sabrot.set && mkdir home/.kvh/sabrot.set
run_case "Exit with a settings file that cannot be written" $'menu 40011'
expect_status 0
expect_no_log "box Error Message"
[ -d home/.kvh/sabrot.set ] || fail "the folder in the settings file's place was replaced"

# Run with no bramo installed: the terminal is started with it all the same (what Bramo does is
# not watched), and no box comes.
mkdir -p bin
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/started.txt"\n' "$work" >bin/xterm
chmod +x bin/xterm
PATH="$work/bin:/usr/bin:/bin" run_case "Run with no bramo installed" $'menu 40002\nmenu 40011' "$work/d.1/job.cdr"
expect_status 0
expect_no_log "box Error Message"
for _ in $(seq 2000); do [ -s started.txt ] && break; sleep 0.01; done
grep -qx "job" started.txt 2>/dev/null || fail "no terminal was started on the job"

# Run with no terminal program to start it in: the start fails, and the box says so.
mkdir -p tools
for tool in timeout rm touch; do ln -sf "$(command -v $tool)" tools/$tool; done
PATH="$work/tools" run_case "Run with no terminal" $'menu 40002\nanswer 1\nmenu 40011' "$work/d.1/job.cdr"
expect_status 0
expect_log "box Error Message | Error executing Bramo Program"
finish_work
echo "sabrot never saved a job through a link, ended as left past a settings file it cannot write ran a job with no bramo installed and failed its start with no terminal"
