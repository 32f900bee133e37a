#!/usr/bin/env bash
# The kit's text editor saving kedlo's control file where the save cannot finish, through the
# executable on a real display, in a job folder of 300 characters and more: under a file-size
# limit (ulimit -f, set for the program alone) and on a full disk, Ctrl+S says why, kedlo goes
# on with the text in its window, the file stays whole and nothing hidden is left beside it,
# for a file of one name (written anew and renamed over it) and of two (written in place).
#   kedlo_editor_limits.sh PATH_TO_KEDLO EXAMPLE_FOLDER
exe="$1"
example="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
own_mount_namespace --optional "$@"  # for the full disk
start_deep_work
export HOME="$work"
unset KORVALIN
# The job in a folder of its own: what the save leaves beside the control file is all there is.
mkdir job && cd job || fail "no job folder"
cp "$example/pbso4n.dat" .
editor="External Kedlo Text Editor"

# The typed line saved, the save failed and told, the window still there with the text; then
# closed (Discard) and kedlo left by its Exit.
steps='menu 40023
keys 1 "! typed at the top"
key 1 return
key 1 ctrl+s
answer 1
windows
close 1
answer 2
menu 40005'

# run_limited NAME: kedlo on pbso4.pcr with the steps above, under a file-size limit of 2
# blocks (2048 bytes, less than the control file). Its log and output go through pipes, which
# no limit cuts; its exit status in `status`.
run_limited() {
  case_name="$1"
  printf '%s\n' "$steps" >"$work/steps.txt"
  rm -f "$work/log.txt" "$work/out.txt"
  (
    KIT_SCRIPT="$work/steps.txt" KIT_LOG=/dev/fd/3 LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
      bash -c 'ulimit -f 2 && exec "$@"' limited timeout 120 "$exe" pbso4.pcr 3>&1 1>&4 2>&4 | cat >"$work/log.txt"
    exit "${PIPESTATUS[0]}"
  ) 4>&1 | cat >"$work/out.txt"
  status=${PIPESTATUS[0]}
}

# A box said that the control file could not be saved, and the system's reason REASON.
said_why() {
  local box
  box=$(grep -F "box $editor | The file pbso4.pcr could not be saved: " "$work/log.txt") ||
    fail "no message said the save failed"
  grep -Fq "$1" <<<"$box" || fail "the message \"$box\" does not give the reason \"$1\""
}

# What each case asks: kedlo went on to its Exit, said why the save failed, kept the text in
# the window, marked unsaved, and left the control file as it was.
expect_failed_save() {
  expect_status 0
  said_why "$1"
  expect_log "shows *$editor | ! typed at the top"
  expect_no_log "editor saved"
  cmp -s "$example/pbso4.pcr" pbso4.pcr || fail "the control file was changed"
}

cp "$example/pbso4.pcr" pbso4.pcr
run_limited "file-size limit, one name"
expect_failed_save "File too large"
[ "$(ls -A | sort | tr '\n' ' ')" = "pbso4.pcr pbso4n.dat " ] ||
  fail "the save left files beside the control file: $(ls -A | tr '\n' ' ')"

mkdir store
ln pbso4.pcr store/second.pcr
run_limited "file-size limit, two names"
expect_failed_save "File too large"
cmp -s "$example/pbso4.pcr" store/second.pcr || fail "the file's second name was changed"
[ "$(stat -c %h pbso4.pcr)" = 2 ] || fail "the two names are no longer one file"
[ "$(ls -A store)" = second.pcr ] || fail "the save left files beside the second name: $(ls -A store | tr '\n' ' ')"
[ "$(ls -A | sort | tr '\n' ' ')" = "pbso4.pcr pbso4n.dat store " ] ||
  fail "the save left files beside the control file: $(ls -A | tr '\n' ' ')"
rm -r store

# A full disk: a small file system of the test's own (tmpfs, mounted in the script's own mount
# namespace), filled up beside the control file. Where no such namespace can be made, said so.
if [ -n "${KV_OWN_MOUNTS:-}" ]; then
  for names in 1 2; do
    full="$work/full_$names"
    mkdir "$full" && mount -t tmpfs -o size=256k tmpfs "$full" || fail "the full file system could not be made"
    bound_folders+=("$full")  # taken away with the bound folders by finish_work and fail
    cd "$full" || fail "no folder $full"
    cp "$example/pbso4.pcr" "$example/pbso4n.dat" . || fail "the job cannot be copied to $full"
    if [ "$names" = 2 ]; then mkdir store && ln pbso4.pcr store/second.pcr || fail "no second name in $full"; fi
    dd if=/dev/zero of=filler bs=4k 2>/dev/null
    run_case "full disk, $names name(s)" "$steps" pbso4.pcr
    expect_status 0
    said_why "No space left on device"
    expect_log "shows *$editor | ! typed at the top"
    cmp -s "$example/pbso4.pcr" pbso4.pcr || fail "the control file was changed"
    if [ "$names" = 1 ]; then
      [ "$(ls -A | sort | tr '\n' ' ')" = "filler pbso4.pcr pbso4n.dat " ] ||
        fail "left beside the file: $(ls -A | tr '\n' ' ')"
    else
      cmp -s "$example/pbso4.pcr" store/second.pcr || fail "the file's second name was changed"
      [ "$(ls -A | sort | tr '\n' ' ')" = "filler pbso4.pcr pbso4n.dat store " ] ||
        fail "left beside the file: $(ls -A | tr '\n' ' ')"
      [ "$(ls -A store)" = second.pcr ] || fail "left beside the second name: $(ls -A store | tr '\n' ' ')"
    fi
  done
fi
finish_work
echo "kedlo's editor said why a save past the file-size limit or on a full disk failed, and kept the file and the text"
