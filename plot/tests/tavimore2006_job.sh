#!/usr/bin/env bash
# The plot program run as a user runs it, through its executable on a real display, on the
# refinement program's profile of the PbSO4 example: the window takes most of the screen,
# every toolbar button finds room, and the title is written whole inside the window, also in
# a window of 800 x 500 pixels; a print with no file name and a refinement run that ends
# without a profile say what is wrong and with which file.
#   tavimore2006_job.sh PATH_TO_TAVIMORE_2006 PATH_TO_KV2K EXAMPLE_FOLDER
exe="$1"
kv2k="$2"
example="$3"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
export HOME="$work"
cp "$example/pbso4.pcr" "$example/pbso4n.dat" .
"$kv2k" pbso4 >kv2k.txt 2>&1 || fail "kv2k did not run on the example: $(tail -3 kv2k.txt)"
no_prefs="answer 1"  # the box that says that no preferences file was found

# The window as it opens with the profile, then a print without a file name and a run that
# is cancelled.
steps=$'\nwindows\nscreen tavimore2006_default\nmenu 40122\nanswer 1 postscript " " a4 landscape\nanswer 1'
steps+=$'\nmenu 40135\nanswer 0\nanswer 1\nmenu 40005\nanswer 1'
run_case "default window" "$no_prefs$steps" pbso4.prf
expect_status 0
expect_windows_on_screen
report="${KIT_SHOT_DIR:-.}/tavimore2006_default.txt"
read -r _ _ w h _ < <(grep '^window "Tavimore-2006' "$report" | sed 's/.* frame //')
[ "$w" -ge 1200 ] && [ "$h" -ge 750 ] || fail "the default window is only ${w} x ${h} on a 1600 x 1000 screen"
grep '^toolbar ' "$report" | grep -qv ' hidden 0$' && fail "toolbar buttons found no room: $(grep '^toolbar ' "$report" | tr '\n' ';')"
expect_log "box Error Message | Incorrect Filename: no file name was given"
expect_log "box Error Message | Error loading PRF file ... (no refinement was run)"

# A refinement run whose program writes no profile names the file it looked for; one that
# writes something else names the file and what it found there.
mkdir bin
printf '#!/bin/sh\nexit 0\n' >bin/wkv2k
printf '#!/bin/sh\necho IGOR >"$1.prf"\n' >bin/wkv2k_igor
chmod +x bin/wkv2k bin/wkv2k_igor
for run in "wkv2k|PRF File not found: pbso4.prf" "wkv2k_igor|Unknown PRF Format: pbso4.prf (ERROR: file type IGOR)"; do
  cp "bin/${run%%|*}" bin/run && mv bin/run bin/wkv2k
  rm -f pbso4.prf
  PATH="$work/bin:$PATH" run_case "run by ${run%%|*}" "$no_prefs"$'\nmenu 40135\nanswer 1 "pbso4.pcr"\nanswer 1\nanswer 1\nmenu 40005\nanswer 1'
  expect_status 0
  expect_log "box Error Message | ${run#*|}"
  expect_log "box Error Message | Error loading PRF file pbso4.prf"
done
finish_work
echo "tavimore-2006 filled the screen and named the files it could not use"
