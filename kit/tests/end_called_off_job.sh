#!/usr/bin/env bash
# A windowed program asked to end while its editor windows hold unsaved text, through the
# program's executable on a real display with a window manager: each way of asking (its Exit,
# the title bar of its window, its own question first) can be called off, by the program's own
# question or by Cancel at any editor's, and then the program goes on with every window as it
# was: each editor with its text, still marked as unsaved ("*"). The program ends afterwards
# with every text given up, asked once more for each, and no file changed.
#   end_called_off_job.sh EXE FILES ARGS OPEN FINISH [CASE STEPS]...
# FILES: files copied into the job folder, ARGS the program's arguments ("|" between them, "-"
# for none); OPEN: the steps that open the editors and type into them, FINISH those that end
# the program, answering every question; each CASE names the STEPS that ask for the end and
# call it off ("|" between steps; "{work}" stands for the job folder). The program runs once
# for each case. An answer step with no question open, or a question with no answer, fails the
# run: the steps say which questions come, in which order.
exe="$1"
files="$2"
args_text="$3"
open_steps="$4"
finish_steps="$5"
shift 5
names=()
cases=()
while [ $# -ge 2 ]; do
  names+=("$1")
  cases+=("$2")
  shift 2
done
[ $# -eq 0 ] && [ ${#names[@]} -gt 0 ] || {
  echo "usage: end_called_off_job.sh EXE FILES ARGS OPEN FINISH CASE STEPS [CASE STEPS]..." >&2
  exit 2
}
source "$(dirname "$0")/program_run.sh"
start_job_work "$files" "$args_text"  # a job folder of 300 characters and more
mkdir "$work/given"
while IFS= read -r f; do
  cp "$f" "$work/given/" || fail "the file $f cannot be copied"
done < <(list_items "$files")

# The windows of look $1 of the log (the "windows" step before the first and before the second
# "shot"): each title as it stood, the mark of unsaved text included, and each text's lines.
look() {
  awk -v n="$1" '
    /^shot / { ++k; next }
    k == n - 1 && /^geometry / { sub(/ \| frame .*/, ""); print; next }
    k == n - 1 && /^shows / { print }' log.txt | sort
}

for i in "${!names[@]}"; do
  name=$(basename "$exe")_end_$((i + 1))  # the pictures' name: the case's place in the table
  steps="$(script_steps "$open_steps")
windows
shot ${name}_before
$(script_steps "${cases[$i]}")
windows
shot ${name}_after
$(script_steps "$finish_steps")"
  run_case "${names[$i]}" "$steps" "${args[@]}"
  expect_status 0
  before=$(look 1)
  after=$(look 2)
  grep -q '^geometry \*' <<<"$before" || fail "no window was marked as holding unsaved text: $before"
  [ "$before" = "$after" ] ||
    fail "the end called off changed the windows: $(diff <(echo "$before") <(echo "$after") | head -8 | tr '\n' ';')"
  for f in "$work"/given/*; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$(basename "$f")" || fail "the file $(basename "$f") changed, though every text was given up"
  done
done
finish_work
echo "$(basename "$exe"): ${#names[@]} ends called off, every window kept with its unsaved text"
