#!/usr/bin/env bash
# The program's file actions run as a user runs them (headless, the steps from a kit script) in
# folders whose names hold letters outside ASCII and a dot: a pattern opened from the chooser
# and from the command line, saved and exported; the settings file and the program's
# directory file in such a folder; Run Korvalin, its program named by the settings, started
# in the job folder with the job; the sequential mode, its control file named in its dialog.
# A buffer file the program writes for patterns named with blanks opens again.
# Every name keeps the system's bytes (UTF-8) from where it enters to the file opened or
# written, the box or title that shows it, the directory files and the started program's
# arguments.
#   tavimore_accented_folders_job.sh PATH_TO_TAVIMORE PATH_TO_KV2K_STAND_IN PATTERN_FILE PCR_FILE
exe="$1"
stand_in="$2"
pattern="$3"
pcr="$4"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
acc="$work/Données_é/v1.2"
export HOME="$work/home" TAVIMORE="$work/Réglages.ü" KORVALIN="$work/suite" QT_QPA_PLATFORM=offscreen
mkdir -p "$acc" "$HOME" "$TAVIMORE" "$KORVALIN" "$work/Programmes_ñ"
cp "$pattern" "$acc/scan é.xy"
quit=$'menu 16385\nanswer 6'
# Format 1 (X, Y) in the format question, then the chooser's answer.
open=$'menu 101\ncheck 3 1\nclick 19\n'"answer 1 \"$acc/scan é.xy\""

steps="$open"$'\nmenu 126\n'"answer 1 \"$acc/plot é.pgf\""$'\nanswer 1\nmenu 125\n'"answer 1 \"$acc/plot é.tvm\""
steps+=$'\nanswer 1\nmenu 134\n'"answer 1 \"$acc/picture é.bmp\""$'\nanswer 1\nclick 4\nmenu 129\nanswer 6\nanswer 1\n'"$quit"
run_case "pattern opened, saved and exported" "$steps"
expect_status 0
expect_log "dialog open $acc/scan é.xy: | modeless"
expect_log "box Tavimore message: | plot é.pgf file has been created | style 0"
expect_log "box Tavimore message:  | Bitmap picture é.bmp file has been created | style 0"
grep -Fq "FILE NAME  : $acc/scan é.xy" "$acc/plot é.pgf" 2>/dev/null || fail "plot é.pgf does not name the pattern whole"
grep -Fq "\"scan é.xy\"" "$acc/plot é.tvm" 2>/dev/null || fail "plot é.tvm does not name the pattern"
[ "$(head -c 2 "$acc/picture é.bmp" 2>/dev/null)" = "BM" ] || fail "no bitmap picture é.bmp"
expect_log "box Save Tavimore settings: | Tavimore.set file has been saved in $TAVIMORE/ folder. | style 0"
grep -Fxq "[RUN PROGRAMS]" "$TAVIMORE/tavimore.set" 2>/dev/null || fail "the settings were not saved in $TAVIMORE"
# The directory file names the folder and the last file chosen.
[ "$(head -n 2 "$TAVIMORE/tavimore.dir")" = "$acc/"$'\n'"picture é.bmp" ] ||
  fail "the directory file holds \"$(head -n 2 "$TAVIMORE/tavimore.dir")\""

# Create buffer file lists the patterns of the current folder, names with blanks, a quote and
# a comma among them; Open buffer file then loads each of them again, whole.
lot="$work/Données_é/lot 2"
mkdir -p "$lot"
cp "$pattern" "$lot/pbso4 é.xy"
cp "$pattern" "$lot/o'clock, 2.xy"
steps=$'menu 1001\ntype 2 "xy"\nclick 3\nanswer 1\nanswer 7\nmenu 110\n'"answer 1 \"$lot/data_xy.buf\""
steps+=$'\ncheck 3 1\nclick 19\n'"$quit"
cd "$lot" || fail "no folder $lot"
run_case "buffer file of names with blanks" "$steps"
cd "$work" || exit 1
expect_status 0
expect_log "box Tavimore |  data.buf buffer file has been created (   2 with files extension = *.xy). | style 0"
expect_no_log "ERROR OPENING"
expect_log "dialog open $lot/pbso4 é.xy: | modeless"
expect_log "dialog open $lot/o'clock, 2.xy: | modeless"

# The directory file read back: the chooser starts in the folder it names; a pattern named on
# the command line is opened, and a plot file saved names it whole.
steps=$'menu 126\n'"answer 1 \"$acc/line é.pgf\""$'\nanswer 1\nmenu 101\ncheck 3 1\nclick 19\nanswer 0\n'"$quit"
run_case "directory file and command line" "$steps" "$acc/scan é.xy" 1
expect_status 0
grep -Fq "FILE NAME  : $acc/scan é.xy" "$acc/line é.pgf" 2>/dev/null || fail "the pattern of the command line was not drawn"
grep -Fq "| 4096 | dir $acc/" "$work/log.txt" || fail "the chooser did not start in $acc: $(grep '^file ' "$work/log.txt")"

# Run Korvalin: the program lies in such a folder too, named by another settings file loaded
# from the File menu; the refinement's directory file names the job folder. The stand-in
# records its folder and arguments.
cp "$pcr" "$acc/pbso4.pcr"
recorder="$work/Programmes_ñ/kv é"
printf '#!/usr/bin/env bash\nprintf "%%s\\n" "$PWD" "$@" >"%s/argv.txt"\n' "$work" >"$recorder"
chmod +x "$recorder"
printf '[RUN PROGRAMS]\nKorvalin = %s ! program ! Windows version\n' "$recorder" >"$acc/autres réglages.set"
printf '%s/\nold\n' "$acc" >"$HOME/.korvalin_dir"
steps=$'menu 128\n'"answer 1 \"$acc/autres réglages.set\""$'\nmenu 917\n'"answer 1 \"$acc/pbso4.pcr\""$'\n'"$quit"
run_case "run korvalin" "$steps"
expect_status 0
expect_log "file Select Korvalin input file | PCR files|*.PCR;*.NEW| | 4096 | dir $acc/"
expect_no_log "error"
[ "$(cat "$work/argv.txt" 2>/dev/null)" = "$acc"$'\n'"pbso4" ] ||
  fail "the refinement program was started with \"$(cat "$work/argv.txt" 2>/dev/null)\""
[ "$(cat "$HOME/.korvalin_dir")" = "$acc/"$'\n'"pbso4" ] || fail "the refinement's directory file holds \"$(cat "$HOME/.korvalin_dir")\""

# The sequential mode over abc1.dat and abc2.dat, with another control file typed in its dialog.
ln -s "$stand_in" "$work/Programmes_ñ/kv2k é"
printf '[RUN PROGRAMS]\nKorvalin = %s ! program ! Windows version\n' "$work/Programmes_ñ/kv2k é" >"$TAVIMORE/tavimore.set"
printf 'COMM job\n' >"$acc/job.pcr"
printf 'COMM other\n' >"$acc/autre é.pcr"
printf '10 20\n' >"$acc/abc1.dat"
printf '10 20\n' >"$acc/abc2.dat"
steps=$'toolbar 918\n'"answer 1 \"$acc/job.pcr\""$'\ntype 2 "autre é.pcr"\ntype 4 "abc"\ntype 6 "1"\ntype 8 "2"'
steps+=$'\ncheck 9 0\ncheck 10 0\ncheck 11 0\ncheck 12 0\nclick 13\ncheck 17 1\ncheck 18 0\nclick 21\nclose\nclose\n'"$quit"
run_case "sequential mode" "$steps"
expect_status 0
[ "$(head -n 3 "$acc/kv2k_argv.txt" 2>/dev/null)" = "$work/Programmes_ñ/kv2k é"$'\n'"cyc"$'\n'"autre é" ] ||
  fail "the sequential run was started with \"$(head -n 3 "$acc/kv2k_argv.txt" 2>/dev/null)\""
[ "$(cat "$acc/autre é.pcr")" = "COMM other" ] || fail "the typed control file was not restored"
[ -f "$acc/autre é_final.pcr" ] || fail "no autre é_final.pcr"
[ "$(cat "$HOME/.korvalin_dir")" = "$acc/"$'\n'"autre é" ] || fail "the refinement's directory file holds \"$(cat "$HOME/.korvalin_dir")\""
finish_work
echo "tavimore kept every name whole in folders named with letters outside ASCII"
