#!/usr/bin/env bash
# External applications > Run Korvalin as a user runs it on a real display, with the job, the
# suite (KORVALIN), the plot program's settings (TAVIMORE) and HOME each in a folder of more
# than 300 characters: the chooser starts in the whole job folder named by the refinement's
# directory file, the graphic refinement program runs the job there and writes that file
# again where it always does (HOME/.korvalin_dir), and the plot program then draws the
# refined profile, which a plot file saved from the File menu names with its whole folder.
# With "accented" the folders are named with letters outside ASCII and a dot instead
# (Données_é/v1.2), and File > View then shows the control file in a window named with it.
#   tavimore_run_korvalin_deep.sh PATH_TO_TAVIMORE PATH_TO_WKV2K EXAMPLE_FOLDER [accented]
exe="$1"
wkv2k="$2"
example="$3"
kind="${4:-deep}"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work

folder() {
  if [ "$kind" = accented ]; then
    mkdir -p "$work/Données_é/v1.2/$1 ü" && echo "$work/Données_é/v1.2/$1 ü"
  else
    deep_folder "$1"
  fi
}
job=$(folder job)
export HOME=$(folder home) KORVALIN=$(folder suite) TAVIMORE=$(folder plots)
cp "$example/pbso4.pcr" "$example/pbso4n.dat" "$job/"
cp "$example/pbso4n.dat" "$job/pbso4.dat"  # the data file the plot program hands over
printf '%s/\nold\n' "$job" >"$HOME/.korvalin_dir"

# The refinement program the settings name: the graphic one, with steps of its own (its kit
# would otherwise read the plot program's), which end it once the job has run.
printf 'menu 40004\n' >"$work/wkv2k_steps.txt"
cat >"$work/run_wkv2k" <<EOS
#!/usr/bin/env bash
KIT_SCRIPT="$work/wkv2k_steps.txt" KIT_LOG="$work/wkv2k_log.txt" exec "$wkv2k" "\$@"
EOS
chmod +x "$work/run_wkv2k"
printf '[RUN PROGRAMS]\nKorvalin = %s ! program ! Windows version\n\n[AFTER KORVALIN RUN]\n plot_prf\n' \
  "$work/run_wkv2k" >"$TAVIMORE/tavimore.set"

steps="menu 917"$'\n'"answer 1 \"$job/pbso4.pcr\""
[ "$kind" = accented ] && steps+=$'\nmenu 115'$'\n'"answer 1 \"$job/pbso4.pcr\""
steps+=$'\nwindows\nshot tavimore_run_korvalin_'"$kind"$'\nmenu 126'$'\n'"answer 1 \"$job/shown.pgf\""$'\nanswer 1\nmenu 16385\nanswer 6'
run_case "run korvalin in a $kind folder" "$steps"
expect_status 0
expect_log "file Select Korvalin input file | PCR files|*.PCR;*.NEW| | 4096 | dir $job/"
expect_no_log "error"
[ "$kind" = accented ] && expect_log "window open $job/pbso4.pcr"
grep -Fxq "message menu 40004" "$work/wkv2k_log.txt" 2>/dev/null || fail "wkv2k did not run: $(cat "$work/wkv2k_log.txt" 2>/dev/null)"
[ -f "$job/pbso4.prf" ] || fail "wkv2k wrote no pbso4.prf in the job folder"
[ "$(cat "$HOME/.korvalin_dir")" = "$job/"$'\n'"pbso4" ] ||
  fail "the directory file holds \"$(cat "$HOME/.korvalin_dir")\", not the job folder and pbso4"
expect_windows_on_screen
title=$(head -n 1 "$job/pbso4.prf" | sed 's/ *$//')
pgf="$job/shown.pgf"
[ -f "$pgf" ] || fail "no plot file was written in the job folder"
grep -Fxq "# MAIN LEGEND TEXT: $title" "$pgf" || fail "the refined profile was not drawn: $(grep 'MAIN LEGEND' "$pgf")"
grep -Fq "FILE NAME  : $job/pbso4.prf" "$pgf" ||
  fail "the plot file does not name the profile with its whole folder: $(grep -F 'FILE NAME' "$pgf" | head -1)"
finish_work
echo "tavimore ran wkv2k in a $kind job folder and drew its refined profile"
