# Shell helpers for tests that run a windowed program's own executable as a user does: the
# user's steps come from a kit script (KIT_SCRIPT), what the program showed (boxes, file
# dialogs, window places, text-window lines) from the kit's log (KIT_LOG). Sourced by a test
# script, which first sets `exe` and then calls `start_work`; every check that fails names
# the case and ends the test with the program's output and its log.
#   source kit/tests/program_run.sh
set -u

# A scratch folder of the test's own, the working directory from now on.
start_work() {
  work=$(mktemp -d)
  cd "$work" || exit 1
  # The platform's libraries keep caches until the process ends: not leaks of the program.
  printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >"$work/lsan.supp"
  case_name=""
  work_top="$work"
}

# start_work, then the scratch folder moved 300 characters and more deep (a job folder deeper
# than any width a program could give a folder): `work` names that folder, the working
# directory from now on, and the whole tree goes at the end.
start_deep_work() {
  start_work
  local i=1 piece
  piece=$(printf 'x%.0s' $(seq 60))
  while [ ${#work} -lt 300 ]; do
    work="$work/job_folder_of_a_long_name_${i}_$piece"
    i=$((i + 1))
  done
  mkdir -p "$work" && cd "$work" || fail "the folder $work cannot be made"
  cp "$work_top/lsan.supp" "$work/lsan.supp"
}

# The items of a "|" list, one a line; nothing for "-".
list_items() { [ "$1" = - ] || printf '%s\n' "$1" | tr '|' '\n'; }
# Script steps from a "|" list, "{work}" standing for the job folder.
script_steps() { list_items "$1" | while IFS= read -r step; do printf '%s\n' "${step//\{work\}/"$work"}"; done; }

# start_job_work FILES ARGS: start_deep_work, the job folder HOME and TMPDIR too (what a program
# writes there goes with it), the files of the "|" list FILES copied into it, and the program's
# arguments of the "|" list ARGS in the array `args`.
start_job_work() {
  start_deep_work
  export HOME="$work" TMPDIR="$work"
  local f a
  while IFS= read -r f; do
    cp "$f" . || fail "the file $f cannot be copied"
  done < <(list_items "$1")
  args=()
  while IFS= read -r a; do args+=("$a"); done < <(list_items "$2")
}

# A folder NAME of the scratch folder, made at least 310 characters long by folders below it:
# printed, for a job, a suite folder or a HOME that lies deeper than any field's width.
deep_folder() {
  local d="$work/$1"
  while [ ${#d} -lt 310 ]; do d="$d/a_folder_of_a_deep_tree"; done
  mkdir -p "$d" && echo "$d"
}

fail() {
  echo "$case_name: $1" >&2
  [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2
  [ -f "$work/log.txt" ] && sed 's/^/  log: /' "$work/log.txt" >&2
  cd / && unbind_folders
  rm -rf "$work_top"
  exit 1
}

# run_case NAME "SCRIPT" ARGS...: the program with the script's steps and these arguments;
# its exit status in `status`, its log in log.txt.
run_case() {
  case_name="$1"
  printf '%s\n' "$2" >"$work/steps.txt"
  shift 2
  rm -f "$work/log.txt" "$work/out.txt"
  KIT_SCRIPT="$work/steps.txt" KIT_LOG="$work/log.txt" \
    LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" timeout 120 "$exe" "$@" >"$work/out.txt" 2>&1
  status=$?
  touch "$work/log.txt"
}

# start_case NAME "SCRIPT" ARGS...: run_case's run started in the background, every signal at its
# default as from a terminal (a shell gives a command it starts in the background SIGINT
# ignored, nohup SIGHUP, and a program keeps what it is given); its process number in `pid`.
# end_case SIGNAL then ends it by that signal and waits for its end, its exit status in `status`.
start_case() {
  case_name="$1"
  printf '%s\n' "$2" >"$work/steps.txt"
  shift 2
  rm -f "$work/log.txt" "$work/out.txt"
  KIT_SCRIPT="$work/steps.txt" KIT_LOG="$work/log.txt" LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
    env --default-signal "$exe" "$@" >"$work/out.txt" 2>&1 &
  pid=$!
}
end_case() {
  kill -s "$1" "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  touch "$work/log.txt"
}
# expect_ended_by SIGNAL WHO FOLDER: the case ended by that signal (its status 128 + the
# signal's number) and left nothing in FOLDER (its temporary folder).
expect_ended_by() {
  [ "$status" -eq $((128 + $(kill -l "$1"))) ] || fail "$2 ended with status $status, not by SIG$1"
  [ -z "$(ls -A "$3")" ] || fail "the temporary folder holds $(ls -A "$3") $(ls -A "$3"/* 2>/dev/null)"
}
# wait_until WHAT COMMAND...: until the command succeeds while the program started by start_case
# runs (a guard of two minutes, not a timing); fails, the program ended, saying WHAT never came.
wait_until() {
  local what="$1" _
  shift
  for _ in $(seq 24000); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  "$@" && return 0
  kill -s KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  fail "$what never came while the program ran"
}
# own_temporary_folder: TMPDIR an empty folder of the test's own ($work/tmp, emptied again at
# each call), and Qt's runtime folder apart from it (XDG_RUNTIME_DIR), so that what the folder
# holds is what the program made there: for a run's temporaries (expect_ended_by).
own_temporary_folder() {
  mkdir -p -m 700 "$work/runtime" && rm -rf "$work/tmp" && mkdir "$work/tmp" || fail "no temporary folder $work/tmp"
  export XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
}
# A line of the log, exactly, to wait for.
log_has() { grep -Fxq -- "$1" "$work/log.txt" 2>/dev/null; }

expect_status() { [ "$status" -eq "$1" ] || fail "the program ended with status $status, not $1"; }
# A line of the log, exactly.
expect_log() { grep -Fxq -- "$1" "$work/log.txt" || fail "the log has no line \"$1\""; }
expect_no_log() { grep -Fq -- "$1" "$work/log.txt" && fail "the log has \"$1\""; return 0; }
# How many log lines begin with this text.
log_count() { grep -Fc -- "$1" "$work/log.txt"; }

# Every window the last "windows" step saw lies wholly on the screen, frame and title bar
# included, and no label, button or group title of it is cut.
expect_windows_on_screen() {
  grep -q '^geometry ' "$work/log.txt" || fail "no window was seen"
  while IFS= read -r line; do
    local title frame screen
    title=${line#geometry }
    title=${title%% | frame *}
    frame=${line##* | frame }
    frame=${frame%% | screen *}
    screen=${line##* | screen }
    IFS=, read -r x y w h <<<"$frame"
    IFS=, read -r sx sy sw sh <<<"$screen"
    if [ "$x" -lt "$sx" ] || [ "$y" -lt "$sy" ] || [ $((x + w)) -gt $((sx + sw)) ] || [ $((y + h)) -gt $((sy + sh)) ]; then
      fail "the window \"$title\" ($frame) is not wholly on the screen ($screen)"
    fi
  done < <(grep '^geometry ' "$work/log.txt")
  if grep -q '^cut ' "$work/log.txt"; then fail "texts are cut: $(grep '^cut ' "$work/log.txt" | tr '\n' ';')"; fi
}

finish_work() {
  cd / && unbind_folders
  rm -rf "$work_top"
}

# own_mount_namespace [--optional] "$@" (first in a script): the script runs again in a mount
# namespace of its own (as root, else as the root of a user namespace of its own), so that the
# bind mounts it makes (bind_folder) are seen by it alone and end with it; where the machine
# allows neither, the test is skipped (status 77, SKIP_RETURN_CODE) and says why, or, with
# --optional, goes on without (KV_OWN_MOUNTS empty, its bind cases left out and said so).
own_mount_namespace() {
  [ -n "${KV_OWN_MOUNTS:-}" ] && return 0
  local optional=""
  if [ "${1:-}" = --optional ]; then
    optional=1
    shift
  fi
  local as_root as_user
  if as_root=$(unshare --mount --propagation private true 2>&1); then
    KV_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
  fi
  if as_user=$(unshare --user --map-root-user --mount --propagation private true 2>&1); then
    KV_OWN_MOUNTS=1 exec unshare --user --map-root-user --mount --propagation private "$0" "$@"
  fi
  echo "skipped: this machine makes no mount namespace of the test's own ($as_root; $as_user)"
  [ -n "$optional" ] && return 0
  exit 77
}

# bind_folder FOLDER VIEW: the folder VIEW (made here) shows FOLDER (mount --bind), in the
# script's own mount namespace; finish_work and fail take the mount away first (from /, so
# that a working directory inside a mount does not hold it busy).
bind_folder() {
  [ -n "${KV_OWN_MOUNTS:-}" ] || fail "bind_folder needs own_mount_namespace first"
  mkdir -p "$2" && mount --bind "$1" "$2" || fail "$1 cannot be bound at $2"
  bound_folders+=("$(cd "$2" && pwd)")
}
bound_folders=()
unbind_folders() {
  local f
  for f in "${bound_folders[@]}"; do umount "$f" 2>/dev/null; done
  bound_folders=()
}

# The two ways a save fails that a script can make: past a file-size limit of 0 (in the
# folder "limited") and, where the script runs in a mount namespace of its own, on a small
# file system (tmpfs) filled up beside the older files (in "full"). The script defines
# job_in FOLDER, which lays the job's files there, and save_case NAME FOLDER REASON [LIMIT].
save_on_limit_and_full_device() {
  mkdir limited
  job_in "$work/limited"
  save_case "file-size limit" "$work/limited" "File too large" 0  # no byte may be written
  if [ -n "${KV_OWN_MOUNTS:-}" ]; then
    full="$work/full"
    mkdir "$full" && mount -t tmpfs -o size=256k tmpfs "$full" || fail "the full file system could not be made"
    bound_folders+=("$full")  # taken away with the bound folders by finish_work and fail
    job_in "$full"
    dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null
    save_case "full device" "$full" "No space left on device"
  fi
}
