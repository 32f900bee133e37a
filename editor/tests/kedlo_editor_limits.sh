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
    KIT_SCRIPT="$work/steps.txt" KIT_LOG=/dev/fd/3 LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
      bash -c 'ulimit -f 2 && exec "$@"' limited timeout 120 "$exe" pbso4.pcr 3>&1 1>&4 2>&4 | cat >"$work/log.txt"
    exit "${PIPESTATUS[0]}"
  ) 4>&1 | cat >"$work/out.txt"
  status=${PIPESTATUS[0]}
}

# A box said that the control file could not be saved, and the system's reason REASON.
said_why() {
  local box
  box=$(grep -F "box $editor | The file pbso4.pcr could not be saved: " "$work/log.txt") || fail "no message said the save failed"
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

# A full disk: a small file system of the test's own (tmpfs, mounted in a mount namespace of
# its own), filled up beside the control file. Where no such namespace can be made, said so.
if unshare -rm true 2>/dev/null; then
  mkdir "$work/full"
  for names in 1 2; do
    case_name="full disk, $names name(s)"
    printf '%s\n' "$steps" >"$work/steps.txt"
    rm -f "$work/log.txt" "$work/out.txt" "$work/inside.txt"
    unshare -rm bash -c '
      mount -t tmpfs -o size=256k tmpfs "$1/full" && cd "$1/full" || exit 1
      cp "$2/pbso4.pcr" "$2/pbso4n.dat" . || exit 1
      if [ "$3" = 2 ]; then mkdir store && ln pbso4.pcr store/second.pcr || exit 1; fi
      dd if=/dev/zero of=filler bs=4k 2>/dev/null
      KIT_SCRIPT="$1/steps.txt" KIT_LOG="$1/log.txt" LSAN_OPTIONS="suppressions=$1/lsan.supp:print_suppressions=0" \
        timeout 120 "$4" pbso4.pcr >"$1/out.txt" 2>&1
      echo "status $?" >"$1/inside.txt"
      cmp -s "$2/pbso4.pcr" pbso4.pcr && echo "same" >>"$1/inside.txt"
      if [ "$3" = 2 ]; then
        cmp -s "$2/pbso4.pcr" store/second.pcr && echo "second same" >>"$1/inside.txt"
        echo "store $(ls -A store | tr "\n" " ")" >>"$1/inside.txt"
      fi
      echo "files $(ls -A | sort | tr "\n" " ")" >>"$1/inside.txt"' _ "$work" "$example" "$names" "$exe" ||
      fail "the full file system could not be made"
    touch "$work/log.txt"
    inside=$(cat "$work/inside.txt")
    grep -Fxq "status 0" <<<"$inside" || fail "kedlo ended with $(head -1 <<<"$inside")"
    said_why "No space left on device"
    expect_log "shows *$editor | ! typed at the top"
    grep -Fxq "same" <<<"$inside" || fail "the control file was changed"
    if [ "$names" = 1 ]; then
      grep -Fxq "files filler pbso4.pcr pbso4n.dat " <<<"$inside" || fail "left beside the file: $inside"
    else
      grep -Fxq "second same" <<<"$inside" || fail "the file's second name was changed"
      grep -Fxq "files filler pbso4.pcr pbso4n.dat store " <<<"$inside" || fail "left beside the file: $inside"
      grep -Fxq "store second.pcr " <<<"$inside" || fail "left beside the second name: $inside"
    fi
  done
else
  echo "no mount namespace can be made here: the full disk is not tried"
fi
finish_work
echo "kedlo's editor said why a save past the file-size limit or on a full disk failed, and kept the file and the text"
