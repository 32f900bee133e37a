#!/usr/bin/env bash
# The program's saves over older files where they cannot finish, through its executable on a
# real display (its steps from a kit script): past a file-size limit (ulimit -f 0, set for the
# program alone) and on a full device (a small file system of the test's own, in a mount
# namespace of its own; where the machine gives none, that case is skipped and said so). A
# pattern is loaded, then File > Save .PGF, Save .TVM, the peak search's background.xy and the
# last.pgf of the quit each fail: every box keeps its own message and adds the file and the
# system's reason, every older file stays whole, nothing is left beside them, and the program
# goes on to its end.
#   tavimore_failed_saves_job.sh PATH_TO_TAVIMORE
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
own_mount_namespace --optional "$@"  # for the full device
start_work
mkdir home
# A pattern of three peaks on a flat background, enough points for the search.
awk 'BEGIN { for (i = 0; i < 1001; i++) { x = 20 + 0.02 * i; y = 100
               for (k = 0; k < 3; k++) { d = (x - (25 + 6 * k)) / 0.08; y += 2000 * exp(-d * d / 2) }
               printf "%10.3f %10.1f\n", x, y } }' >peaks.xy
pattern="$work/peaks.xy"
older="an older file, to be kept whole"
saved=(old.pgf old.tvm background.xy last.pgf)

# job_in FOLDER: the pattern in FOLDER and the older files that the saves are to replace.
job_in() {
  local f
  cp "$pattern" "$1/scan.xy" || fail "the pattern cannot be copied to $1"
  for f in "${saved[@]}"; do printf '%s\n' "$older" >"$1/$f" || fail "no older $f in $1"; done
}

# save_case NAME FOLDER REASON [LIMIT]: the program on the job in FOLDER (also its settings
# folder, where last.pgf goes), each save over an older file there, under a file-size limit of
# LIMIT blocks when given. Its log and output go through pipes, which no limit cuts.
save_case() {
  case_name="$1"
  local folder="$2" reason="$3" limit="${4:-unlimited}" f
  cd "$folder" || fail "no folder $folder"
  own_temporary_folder
  {
    printf 'menu 126\nanswer 1 "%s/old.pgf"\nanswer 1\n' "$folder"
    printf 'menu 125\nanswer 1 "%s/old.tvm"\nanswer 1\n' "$folder"
    printf 'menu 401\nclick 15\nanswer 1\n'
    printf 'menu 16385\nanswer 6\nanswer 1\n'
  } >"$work/steps.txt"
  rm -f "$work/log.txt" "$work/out.txt"
  (
    HOME="$work/home" TAVIMORE="$folder" KIT_SCRIPT="$work/steps.txt" KIT_LOG=/dev/fd/3 \
      LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
      bash -c 'ulimit -f "$1" && shift && exec "$@"' limited "$limit" timeout 120 "$exe" scan.xy 1 \
      3>&1 1>&4 2>&4 | cat >"$work/log.txt"
    exit "${PIPESTATUS[0]}"
  ) 4>&1 | cat >"$work/out.txt"
  status=${PIPESTATUS[0]}
  expect_status 0
  local cr=$'\r'
  expect_log "box Tavimore message:$folder/old.pgf | ! Problem !${cr}The file $folder/old.pgf could not be saved: $reason | style 0"
  expect_log "box Tavimore message:old.tvm | ! Problem !${cr}The file $folder/old.tvm could not be saved: $reason | style 0"
  expect_log "box Tavimore message: Automatic peaks search procedure: |  Problem writing in the 'background.xy' file: please check file properties !${cr}The file $folder/background.xy could not be saved: $reason | style 0"
  expect_log "box Tavimore message:$folder/last.pgf | ! Problem !${cr}The file $folder/last.pgf could not be saved: $reason | style 0"
  for f in "${saved[@]}"; do
    [ "$(cat "$f")" = "$older" ] || fail "the older $f was changed"
  done
  local left
  left=$(ls -A | grep -Fvx -e scan.xy -e filler $(printf -- '-e %s ' "${saved[@]}") | tr '\n' ' ')
  [ -z "$left" ] || fail "the saves left files beside the older ones: $left"
  [ -z "$(ls -A "$work/tmp")" ] || fail "the temporary folder holds $(ls -A "$work/tmp")"
  cd "$work" || fail "no folder $work"
}

save_on_limit_and_full_device
finish_work
echo "tavimore named the file and the reason of each failed save past the file-size limit or on a full device, and kept the older files"
