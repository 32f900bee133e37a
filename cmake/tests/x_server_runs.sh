#!/usr/bin/env bash
# scripts/with-x-server gives each run an X server of its own: beside a foreign server that
# holds a display number without a lock file (so that a look-up of lock files takes that number
# for free) and refuses strangers, and beside runs started at the same moment, every command
# reaches its own server with its own cookie; the command's exit status is the run's; the
# server keeps what a client left when it goes; a run stopped by a signal stops its server and
# command, and no run leaves a file behind.
#   x_server_runs.sh SOURCE
set -u
run="$1/scripts/with-x-server"
work=$(mktemp -d)
planted=""
cleanup() {
  [ -n "$planted" ] && kill "$planted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "x server runs: $1" >&2
  failures=$((failures + 1))
}
for tool in Xvfb xauth xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps installs it)" >&2; exit 1; }
done
mkdir "$work/tmp" "$work/runs"
export TMPDIR="$work/tmp"
# The foreign server: the lowest number whose sockets are free, no lock file, a cookie no run has.
xauth -q -f "$work/foreign" add :0 MIT-MAGIC-COOKIE-1 "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
mkfifo "$work/foreign_display"
Xvfb -displayfd 3 -nolock -auth "$work/foreign" -nolisten tcp 3>"$work/foreign_display" >"$work/foreign.log" 2>&1 &
planted=$!
read -r -t 120 foreign <"$work/foreign_display"
[ -n "$foreign" ] || { echo "the foreign server did not start:" >&2; cat "$work/foreign.log" >&2; exit 1; }

# Runs at once: each writes its display and whether its own cookie opened it (and SIGINT and
# SIGQUIT are not ignored, as in the foreground), then holds until
# every run has done so, so that all ten servers run together.
mkfifo "$work/started"
exec 4<>"$work/started"
probe='echo "$DISPLAY" >"$1/display"; cp "$XAUTHORITY" "$1/authority"; status=3
       xprop -root >/dev/null 2>"$1/error" || status=9
       ignored=$(awk "/^SigIgn:/ { print \$2 }" /proc/$$/status)
       [ $((0x$ignored & 6)) -eq 0 ] || { echo "SIGINT or SIGQUIT ignored ($ignored)" >"$1/error"; status=8; }
       echo started >"$2"
       while [ ! -e "$3" ]; do sleep 0.05; done
       exit "$status"'
pids=()
for i in $(seq 10); do
  mkdir "$work/runs/$i"
  "$run" -screen 0 640x480x24 -- sh -c "$probe" probe "$work/runs/$i" "$work/started" "$work/go" &
  pids+=($!)
done
for i in $(seq 10); do
  read -r -t 120 _ <&4 || { fail "only $((i - 1)) of ten runs started"; break; }
done
displays=()
for i in $(seq 10); do displays+=("$(cat "$work/runs/$i/display" 2>/dev/null)"); done
repeated=$(printf '%s\n' "${displays[@]}" | sort | uniq -d)
[ -z "$repeated" ] || fail "runs at once shared a display: $repeated"
touch "$work/go"
for i in $(seq 10); do
  status=0
  wait "${pids[$((i - 1))]}" || status=$?
  shown="${displays[$((i - 1))]}"
  if [ "$status" -ne 3 ]; then
    fail "run $i on display $shown ended with status $status, not the command's 3: $(cat "$work/runs/$i/error" 2>/dev/null)"
  fi
  [ "$shown" = ":$foreign" ] && fail "run $i met the foreign server on :$foreign"
done
# Once a run is over its server is gone: its own cookie opens nothing on that number.
if DISPLAY="${displays[0]}" XAUTHORITY="$work/runs/1/authority" xprop -root >/dev/null 2>&1; then
  fail "the server of run 1 (${displays[0]}) still runs after it"
fi

# The server outlives its clients within the run: what one leaves on the screen (a property of
# the root window) is still there for the next, not wiped by a reset as the first one goes.
kept=$("$run" sh -c 'xprop -root -f _KV_KEPT 8s -set _KV_KEPT kept && xprop -root _KV_KEPT' 2>&1)
[ "$kept" = '_KV_KEPT(STRING) = "kept"' ] || fail "the server did not keep what its first client left: $kept"

# A run stopped by a signal while its command runs stops the command and the server.
mkfifo "$work/ready" "$work/hold"
"$run" sh -c 'cp "$XAUTHORITY" "$1/held_authority"; echo "$$" >"$1/held_pid"; echo "$DISPLAY" >"$1/ready"
               exec cat "$1/hold"' held "$work" &
held=$!
# Opened for reading and writing: the read's limit holds even when the run never opens it.
exec 4<>"$work/ready"
held_display=""
read -r -t 120 held_display <&4 || fail "the held run's command did not start"
kill -TERM "$held"
status=0
wait "$held" || status=$?
[ "$status" -ne 0 ] || fail "a run stopped by a signal ended with status 0"
if DISPLAY="$held_display" XAUTHORITY="$work/held_authority" xprop -root >/dev/null 2>&1; then
  fail "the server of the stopped run ($held_display) still runs"
fi
if kill -0 "$(cat "$work/held_pid")" 2>/dev/null; then fail "the stopped run's command still runs"; fi

left=$(ls -A "$work/tmp")
[ -z "$left" ] || fail "runs left files in the temporary folder: $left"
exit $((failures > 0))
