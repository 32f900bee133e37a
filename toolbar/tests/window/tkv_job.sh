#!/usr/bin/env bash
# The toolbar run as a user runs it, through its executable on a real display: its window
# wholly on the screen with its title bar, File > Exit ending it without a question, the
# window's close asking whether to quit (No keeps the toolbar, Yes ends it), its dialogs
# centred on the screen, its editor opened empty when no file is chosen, its console
# programs started in the terminal of the settings, else in xterm, and its Korvalin button
# running the console build on the PbSO4 example to its end.
#   tkv_job.sh PATH_TO_TKV PATH_TO_KV2K
exe="$1"
kv2k="$2"
example="$(cd "$(dirname "$0")/../../../examples/pbso4" && pwd)"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
question="box Exit | Do you really want to quit the Korvalin Suite toolbar ?"
run_case "exit asks nothing" $'windows\nshot tkv_main\nmenu 40009'
expect_status 0
expect_windows_on_screen
expect_no_log "box "
run_case "the close asks" $'frame-close 0\nanswer 2\nwindows\nframe-close 0\nanswer 1'
expect_status 0
[ "$(log_count "$question")" -eq 2 ] || fail "the window's close did not ask twice"
grep -q '^geometry Korvalin Suite ToolBar | ' log.txt || fail "No did not keep the toolbar"

# Its dialogs open centred on the screen, not over the toolbar at its edge: the settings, the
# array dimensions and running a script (within a title bar's height: the window manager
# frames a window after it is placed).
centred() {
  local line frame
  line=$(grep "^geometry $1 | " log.txt | tail -1)
  [ -n "$line" ] || fail "the dialog \"$1\" was not seen"
  frame=${line##* | frame }
  frame=${frame%% | screen *}
  IFS=, read -r x y w h <<<"$frame"
  local dx=$((x + w / 2 - 800)) dy=$((y + h / 2 - 500))
  [ "${dx#-}" -le 30 ] && [ "${dy#-}" -le 30 ] || fail "the dialog \"$1\" ($frame) is not centred on the 1600 x 1000 screen"
}
run_case "dialogs centred" $'menu 40010\nwindows\nshot tkv_settings\nclick 2\nmenu 40071\nwindows\nclick 2\nmenu 40070\nwindows\nclick 2\nmenu 40009'
expect_status 0
centred "Settings for Korvalin Suite Toolbar"
centred "Setting the dimensions of Korvalin Arrays"
centred "Running a Script File or a Program"

# With no file chosen, Programs > Editor and the "Ed" button open the suite's editor empty;
# the button while it is open opens no second one; closed, the editor opens again.
editors() { grep -c '^geometry Korvalin Suite Editor | ' log.txt; }
run_case "editor without a file" $'menu 40003\nwindows\nshot tkv_editor\nmenu 40009'
expect_status 0
expect_windows_on_screen
[ "$(editors)" -eq 1 ] || fail "Programs > Editor opened no editor: $(grep '^geometry ' log.txt | tr '\n' ';')"
grep -q '^shows Korvalin Suite Editor | .' log.txt && fail "the editor is not empty: $(grep '^shows ' log.txt | tr '\n' ';')"
run_case "one editor at a time" $'toolbar 40003\ntoolbar 40003\nwindows\nmenu 40009'
expect_status 0
[ "$(editors)" -eq 1 ] || fail "the button did not open one editor: $(grep '^geometry ' log.txt | tr '\n' ';')"
run_case "editor closed" $'toolbar 40003\nclose 1\nwindows\nmenu 40009'
expect_status 0
[ "$(editors)" -eq 0 ] || fail "the editor did not close"
run_case "editor closed and opened again" $'toolbar 40003\nclose 1\ntoolbar 40003\nwindows\nmenu 40009'
expect_status 0
[ "$(editors)" -eq 1 ] || fail "the editor did not open again after it closed"

# A console program (Programs > Hoskarin) runs behind the prefix of the settings as it stands,
# behind "xterm -e" only when the settings give none; when that terminal is not there the box
# names it and nothing starts, though another terminal (xterm, x-terminal-emulator) is on PATH;
# it says to install xterm only when xterm was looked for, since installing it would not help a
# prefix that names another terminal. Stand-in terminals note how they were started. Each case:
# the prefix setting (- for no settings file), the terminals on PATH, the terminal started (-
# for none) or the box's text from what was looked for.
mkdir -p "$work/.kvh"
stand_in() {
  printf '#!/bin/sh\nprintf "%%s\\n" "${0##*/}" "$@" >"%s/started.part" && /bin/mv "%s/started.part" "%s/started"\n' \
    "$work" "$work" "$work" >"$1/$2"
  chmod +x "$1/$2"
}
# The toolbar with only the stand-ins on its PATH.
printf '#!/bin/sh\nPATH="%s/terminals" exec "%s" "$@"\n' "$work" "$exe" >"$work/tkv_on_terminals"
chmod +x "$work/tkv_on_terminals"
exe="$work/tkv_on_terminals"
while IFS='|' read -r prefix terminals started looked; do
  rm -rf "$work/terminals" "$work/started" "$work/.kvh/tkv.set"
  mkdir "$work/terminals"
  for t in $terminals; do stand_in "$work/terminals" "$t"; done
  [ "$prefix" = - ] || printf '  Prefix = %s\n' "$prefix" >"$work/.kvh/tkv.set"
  steps=$'menu 40118\nmenu 40009'
  [ "$started" = - ] && steps=$'menu 40118\nanswer 1\nmenu 40009'
  run_case "prefix \"$prefix\", terminals $terminals" "$steps"
  expect_status 0
  if [ "$started" = - ]; then
    expect_log "box Error Message | No terminal program was found to run hoskarin in: looked for $looked"
    [ -e "$work/started" ] && fail "a terminal was started: $(tr '\n' ' ' <"$work/started")"
  else
    for _ in $(seq 1200); do [ -e "$work/started" ] && break; sleep 0.1; done
    [ "$(tr '\n' ' ' <"$work/started" 2>/dev/null)" = "$started " ] ||
      fail "not \"$started\" was started: $(tr '\n' ' ' <"$work/started" 2>/dev/null)"
  fi
done <<'CASES'
-|x-terminal-emulator|-|xterm beside this program and on PATH. Install xterm (scripts/install-deps does) or set the prefix of console programs in the settings.
nosuchterm -e|xterm x-terminal-emulator|-|nosuchterm beside this program and on PATH. The prefix of console programs in the settings names it: install nosuchterm or set the prefix to a terminal that is there.
myterm -e|myterm xterm x-terminal-emulator|myterm -e hoskarin|
-|xterm x-terminal-emulator|xterm -e hoskarin|
CASES

# The Korvalin button with the console build on the PbSO4 example, whose control file names the
# data file of its one pattern (NPATT 1, pbso4n.dat) and which has no pbso4.dat: the toolbar
# starts "kv2k pbso4 pbso4 lprompt" behind the prefix of the settings, in the job's folder, and
# the run reads pbso4n.dat, refines to its end and asks for Enter. The stand-in terminal runs
# the command with an empty input and keeps what it wrote.
rm -rf "$work/terminals" "$work/pbso4" && mkdir "$work/terminals" "$work/pbso4"
cp "$example/pbso4.pcr" "$example/pbso4n.dat" "$work/pbso4/" || fail "the example cannot be copied"
ln -s "$kv2k" "$work/terminals/kv2k"
cat >"$work/terminals/runterm" <<STAND_IN
#!/bin/sh
shift
printf '%s\n' "\$@" >"$work/run.args"
"\$@" </dev/null >"$work/run.part" 2>&1
/bin/mv "$work/run.part" "$work/run.txt"
STAND_IN
chmod +x "$work/terminals/runterm"
printf '  Korvalin = kv2k\n  Prefix = runterm -e\n' >"$work/.kvh/tkv.set"
run_case "the Korvalin button on the example" $'menu 40104\nmenu 40009' "$work/pbso4/pbso4.pcr"
expect_status 0
for _ in $(seq 1200); do [ -e "$work/run.txt" ] && break; sleep 0.1; done
[ -e "$work/run.txt" ] || fail "the toolbar ran no kv2k behind the prefix"
[ "$(tr '\n' ' ' <"$work/run.args")" = "$work/terminals/kv2k pbso4 pbso4 lprompt " ] ||
  fail "not kv2k pbso4 pbso4 lprompt was started: $(tr '\n' ' ' <"$work/run.args")"
for line in " => Reading intensity file of pattern  1  pbso4n.dat" " =>             - pbso4n.dat" \
  "  ==> Please press <Enter> to finish ...   =>  END"; do
  grep -Fxq -- "$line" "$work/run.txt" || fail "the run wrote no line \"$line\": $(cat "$work/run.txt")"
done
grep -q "Rp" "$work/pbso4/pbso4.sum" 2>/dev/null || fail "the run wrote no summary: $(cat "$work/run.txt")"
finish_work
echo "tkv stood on the screen, ended by Exit without a question, asked at its close, centred its dialogs," \
  "opened its editor empty, chose its terminal and ran kv2k on the example"
