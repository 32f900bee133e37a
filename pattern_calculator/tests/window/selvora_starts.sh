#!/usr/bin/env bash
# Starts the selvora executable on the current X display, as a user does (it takes no
# argument: a word typed after its name is left unread), waits until its main window "Powder
# Pattern Calculator" is mapped, and ends it. Fails when the program exits early or no such
# window appears within a minute.
#   scripts/with-x-server scripts/with-window-manager selvora_starts.sh PATH_TO_SELVORA
set -u
exe="$1"
work=$(mktemp -d)
cd "$work" || exit 1
"$exe" job.cfl >"$work/out.txt" 2>&1 &
pid=$!
found=1
# Up to a minute: a sanitizer build on a busy machine starts slowly.
for _ in $(seq 600); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "selvora ended before showing its window:" >&2
    cat "$work/out.txt" >&2
    break
  fi
  if xwininfo -root -tree 2>/dev/null | grep -q '"Powder Pattern Calculator"'; then
    found=0
    break
  fi
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
cd / && rm -rf "$work"
[ "$found" -eq 0 ] && echo "selvora showed its main window" || echo "selvora showed no main window" >&2
exit "$found"
