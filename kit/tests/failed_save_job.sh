#!/usr/bin/env bash
# A windowed program's save over an older file of the same name where the save cannot finish,
# through its executable (headless, its steps from a kit script): past a file-size limit
# (ulimit -f, set for the program alone) and on a full device (a small file system of the
# test's own, in a mount namespace of its own; where the machine gives none, that case is
# skipped and said so). Each time the program's box names the file and the system's reason,
# the program goes on to its Exit, the older file stays whole and nothing is left beside it.
#   failed_save_job.sh EXE INPUT OUTPUT STEPS BOX
# INPUT: the file the program opens (copied into the job folder, its name the argument);
# OUTPUT: the name of the file saved; STEPS: the script's steps, from the
# start to the Exit ("|" between them); BOX: the box's line in the log, "\r" where the box
# breaks a line. "{file}" in STEPS and BOX stands for the saved file's full name, "{folder}" in
# STEPS for the job folder (the input opened there by a step), "{reason}" in BOX for the
# system's reason.
exe="$1"
input="$2"
output="$3"
steps_text="$4"
box_text="$5"
source "$(dirname "$0")/program_run.sh"
own_mount_namespace --optional "$@"  # for the full device
start_work
export HOME="$work"
unset KORVALIN
older="an older file, to be kept whole"

# job_in FOLDER: a copy of INPUT in FOLDER and the older file that the save is to replace.
job_in() {
  cp "$input" "$1/" || fail "the input cannot be copied to $1"
  printf '%s\n' "$older" >"$1/$output" || fail "the older file cannot be written in $1"
}

# save_case NAME FOLDER REASON [LIMIT]: the program on the job in FOLDER, saving OUTPUT over the
# older file there, under a file-size limit of LIMIT blocks of 1 KiB when given. Its log and
# output go through pipes, which no limit cuts.
save_case() {
  case_name="$1"
  local folder="$2" reason="$3" limit="${4:-unlimited}" steps box
  cd "$folder" || fail "no folder $folder"
  steps=$(printf '%s\n' "$steps_text" | tr '|' '\n')
  steps="${steps//\{file\}/"$folder/$output"}"
  printf '%s\n' "${steps//\{folder\}/"$folder"}" >"$work/steps.txt"
  rm -f "$work/log.txt" "$work/out.txt"
  (
    KIT_SCRIPT="$work/steps.txt" KIT_LOG=/dev/fd/3 LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
      bash -c 'ulimit -f "$1" && shift && exec "$@"' limited "$limit" timeout 120 "$exe" "$(basename "$input")" \
      3>&1 1>&4 2>&4 | cat >"$work/log.txt"
    exit "${PIPESTATUS[0]}"
  ) 4>&1 | cat >"$work/out.txt"
  status=${PIPESTATUS[0]}
  expect_status 0
  box="${box_text//\{file\}/"$folder/$output"}"
  box="${box//\\r/$'\r'}"  # a box breaks its lines with a carriage return
  expect_log "${box//\{reason\}/"$reason"}"
  [ "$(cat "$output")" = "$older" ] || fail "the older $output was changed"
  local left
  left=$(ls -A | grep -Fvx -e "$(basename "$input")" -e "$output" -e filler | tr '\n' ' ')
  [ -z "$left" ] || fail "the save left files beside $output: $left"
  cd "$work" || fail "no folder $work"
}

save_on_limit_and_full_device
finish_work
echo "$(basename "$exe") named the file and the reason of a save past the file-size limit or on a full device, and kept the older file"
