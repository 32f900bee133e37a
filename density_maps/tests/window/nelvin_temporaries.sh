#!/usr/bin/env bash
# nelvin's capture of orvast's console text through its executable in real windows: while
# orvast runs, its console text goes to a file of nelvin's own in the temporary folder. Ended by
# SIGTERM, SIGINT or SIGHUP during the run, nelvin ends by that signal and leaves nothing in the
# temporary folder. orvast is a stand-in beside a copy of nelvin that runs until it is ended.
# Each run has a temporary folder of its own.
#   nelvin_temporaries.sh PATH_TO_NELVIN SMALL_INP
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
mkdir -p home bin
export HOME="$work/home"
unset KORVALIN
cp "$1" bin/nelvin
exe="$work/bin/nelvin"
cat >bin/orvast <<'STAND_IN'
#!/bin/sh
# orvast's stand-in: says that it runs, gives its process number, and runs until it is ended.
echo "orvast is running"
echo $$ >"$STAND_IN_PID.part" && mv "$STAND_IN_PID.part" "$STAND_IN_PID"
exec sleep 3600
STAND_IN
chmod +x bin/orvast
cp "$2" small.inp
export STAND_IN_PID="$work/stand_in.pid"

for sig in TERM INT HUP; do
  rm -f stand_in.pid
  own_temporary_folder
  start_case "orvast running, SIG$sig" "" small.inp
  wait_until "orvast's run" test -s stand_in.pid
  ls tmp | grep -q '^nelvin_orvast_' || fail "orvast's console text is not caught in the temporary folder: $(ls -A tmp)"
  end_case "$sig"
  kill "$(cat stand_in.pid)"
  expect_ended_by "$sig" "nelvin" tmp
done
finish_work
echo "nelvin left nothing in its temporary folder when a signal ended it while orvast ran"
