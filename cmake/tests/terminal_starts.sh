#!/usr/bin/env bash
# The windowed programs that start a console program in a terminal, run as a user runs them
# from an install made with `cmake --install`, started by their path from a folder whose bin/
# is not on PATH (no KORVALIN or TAVIMORE either): each starts the real terminal (xterm) on the
# current X display with the console program found beside it, which runs there and leaves its
# files. Run under
#   scripts/with-x-server -screen 0 1600x1000x24 -- scripts/with-window-manager terminal_starts.sh BUILD SOURCE
# The user's steps come from kit scripts (KIT_SCRIPT). Fails naming the program that did not
# start its console program.
set -u
source="$2"
. "$(dirname "$0")/installed_suite.sh" "$1"
export QT_QPA_PLATFORM=xcb
command -v xterm >/dev/null || { echo "xterm is not installed (scripts/install-deps installs it)" >&2; exit 1; }
# The programs find each other beside themselves, not on PATH.
bin="$work/prefix/bin"
export PATH=/usr/bin:/bin
# The platform's libraries keep caches until the process ends: not leaks of the programs.
printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
fail() {
  echo "terminal starts: $1" >&2
  [ -f out.txt ] && cat out.txt >&2
  failures=$((failures + 1))
}
# Waits until the file exists (a start the program does not wait for), at most two minutes.
wait_for() {
  for _ in $(seq 240); do
    [ -s "$1" ] && return 0
    sleep 0.5
  done
  return 1
}
# Waits until the file holds the text (a program still writing it), at most two minutes.
wait_for_text() {
  for _ in $(seq 240); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.5
  done
  return 1
}

# kedlo: Run starts kv2k on the job in a terminal and waits for it; No to the question of
# reading the job again, then Exit.
mkdir "$work/kedlo" && cp "$source"/examples/pbso4/* "$work/kedlo/" && cd "$work/kedlo"
printf 'menu 40013\nanswer 2\nanswer 2\nmenu 40012\n' >steps.txt
KIT_SCRIPT=steps.txt timeout 300 "$bin/kedlo" pbso4.pcr >out.txt 2>&1 || fail "kedlo ended with status $?"
grep -q "Rp" pbso4.sum 2>/dev/null || fail "kedlo's Run did not run kv2k in a terminal (no pbso4.sum)"

# tkv with the console build as its refinement program: the job's own data file is read.
mkdir -p "$HOME/.kvh" "$work/tkv" && cp "$source"/examples/pbso4/* "$work/tkv/" && cd "$work/tkv"
printf '! Executable Korvalin program\n  Korvalin = kv2k\n' >"$HOME/.kvh/tkv.set"
printf 'menu 40104\nmenu 40009\n' >steps.txt
KIT_SCRIPT=steps.txt timeout 300 "$bin/tkv" pbso4.pcr >out.txt 2>&1 || fail "tkv ended with status $?"
wait_for pbso4.sum && grep -q "Rp" pbso4.sum || fail "tkv did not run kv2k in a terminal (no pbso4.sum)"

# tkv's Hoskarin button: hoskarin on the job's .sat file in a terminal, not waited for. It ends
# by waiting for Enter in its terminal; once its result is written the test ends it.
mkdir "$work/hoskarin" && cd "$work/hoskarin"
cp "$source/examples/pbso4/pbso4.pcr" h.pcr
cp "$source/console_tools/tests/data/hoskarin_golden_short.cfl" h.sat
printf 'menu 40118\nmenu 40009\n' >steps.txt
# The job by its whole path: tkv otherwise starts in the last working directory it saved.
KIT_SCRIPT=steps.txt timeout 300 "$bin/tkv" "$PWD/h.pcr" >out.txt 2>&1 || fail "tkv ended with status $?"
if wait_for h.kup; then
  wait_for_text h.kup "Propagation vector" || fail "hoskarin, started by tkv, wrote no search into h.kup"
  for p in $(pgrep -f "^$bin/hoskarin h.sat"); do kill "$p"; done
else
  fail "tkv's Hoskarin button did not run hoskarin in a terminal (no h.kup)"
fi

# gpilvore: Run starts pilvore on the job in a terminal, waits for it and shows its listing
# (window 1, closed by its own number).
# pilvore ends by waiting for Enter in its terminal, as for a user: once its listing is
# written the test ends that pilvore (a child of the xterm that gpilvore started).
mkdir "$work/gpilvore" && cd "$work/gpilvore"
cp "$source/data_reduction/tests/data/pilvore_golden.col" g.col
printf 'TITLE golden listing\nINPFIL g.col\nOUTFIL g\nSPGR P -1\nHKL_T 4\n' >g.red
printf 'menu 40008\nclose 1\nmenu 40007\n' >steps.txt
KIT_SCRIPT=steps.txt timeout 300 "$bin/gpilvore" g.red >out.txt 2>&1 &
front=$!
# pilvore writes g.out whole as its last output (under a temporary name first), then waits.
if wait_for g.out; then
  gp=$(pgrep -P "$front" -x gpilvore)
  for terminal in $(pgrep -P "${gp:-0}" -x xterm); do
    for p in $(pgrep -P "$terminal" -x pilvore); do kill "$p"; done
  done
else
  fail "gpilvore did not run pilvore in a terminal (no g.out)"
fi
wait "$front" || fail "gpilvore ended with status $?"

cd /
[ "$failures" -eq 0 ] && echo "kedlo, tkv and gpilvore started their console programs in xterm, found beside them"
exit $((failures > 0))
