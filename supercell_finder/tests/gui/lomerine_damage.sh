#!/usr/bin/env bash
# The finder's own executable on damaged copies of a supercell job: numbers that are not
# finite, that no reflection can have or that cannot be read, and the file cut short or
# empty. Each run ends in time (the helper's limit); each refusal is shown in the window (a
# line the job file's grammar cannot use by its own message alone, a value no search can use
# naming the .sat file and its line), the run ends with status 1 and no listing is written. A
# cell edge of 20000 is searched with to a normal end, a search kind other than 0 and 1 runs
# none and ends normally. Then a good job whose listing cannot be created or put in place (a
# folder of its name, a full device, an immutable older file, no file descriptor left): the
# window says so with the system's reason, never "Results stored", the run ends with status 1
# and nothing repeats why on standard error, and no temporary file is left.
#   lomerine_damage.sh PATH_TO_LOMERINE PATH_TO_DOUBLED_CELL_SAT
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
source "$(dirname "$0")/beyond_held.sh"
start_work

# damage NAME SED_EXPRESSION EXPECTED_WINDOW_LINE: the job damaged by sed, run, refused.
damage() {
  sed -e "$2" "$job" >bad.sat
  rm -f bad.sup
  run_case "$1" $'windows\nanswer ""' bad
  expect_status 1
  expect_log "shows Lomerine | $3"
  [ -f bad.sup ] && fail "a listing was written for a refused job"
  return 0
}

cp "$job" good.sat
run_case "the good job" $'windows\nanswer ""' good
expect_status 0
# A finite value is searched with as it stands: a cell edge of 20000.
sed -e '3s/3.10000/20000/' "$job" >wide.sat
run_case "a cell edge of 20000" $'windows\nanswer ""' wide
expect_status 0

damage "cell angle NaN" '3s/90.00000   1.54060/NaN   1.54060/' \
  " => bad.sat, line 3: a cell parameter is not a finite number"
damage "cell angle Inf" '3s/ 90.00000 / Inf /' " => bad.sat, line 3: a cell parameter is not a finite number"
damage "position NaN" '5s/0.12578616/NaN/' " => bad.sat, line 5: the observed position is not a finite number"
damage "position 1e40" '5s/0.12578616/1e40/' " => bad.sat, line 5: the observed position is not a finite number"
damage "wavelength 1e30" '3s/1.54060/1e30/' " => A d* position must be at most 2/Lambda! (bad.sat, line 4)"
damage "cut short" '6,$d' " => Error reading list of input data (2theta/ d*)"
damage "no observed line" '2s/^    6/    0/' " => The number of observed lines must be at least 1! (bad.sat, line 2)"
damage "empty" 'd' " => Error reading the title: the job file is empty (bad.sat)"
damage "counts unreadable" '2s/^    6/  six/' " => Error reading NOBS, Nsol, Idat, Ind & Kvt"
damage "cell unreadable" '3s/ 90.00000 / ninety /' " => Error reading cell parameters & Wavelength"
damage "position unreadable" '6s/.*/xxxx/' " => Error reading list of input data (2theta/ d*)"
damage "maximum cell unreadable" '10s/ 2 / two /' " => IaMax, IbMax & IcMax"
damage "too many lines" '2s/^    6/   41/' " => Too many lines!, the maximum is: 40"
damage "k search without its conditions" '2s/0$/1/;10s/.*/ 1 0/' " => Error reading conditions on k-vector search"
sed -e '2s/0$/2/' "$job" >kv2.sat
run_case "search kind 2" $'windows\nanswer ""' kv2
expect_status 0
expect_log "shows Lomerine |  => Invalid KV parameter!"
# A blank line among the positions holds no position (read as 0 it gave "Inf" and shifted the
# lines after it onto the wrong items); a position of 0, -0 or one too small for a finite
# R-factor is refused by its line.
damage "one blank line before line 6" '5a\
' " => Error reading list of input data (2theta/ d*)"
damage "five blank lines before line 6" '5s/$/\n\n\n\n\n/' \
  " => Error reading list of input data (2theta/ d*)"
damage "position 0" '7s/.*/0/' " => The observed positions must be positive! (bad.sat, line 7)"
damage "position -0" '7s/.*/-0/' " => The observed positions must be positive! (bad.sat, line 7)"
damage "position 1e-320" '7s/.*/1e-320/' " => The observed positions must be positive! (bad.sat, line 7)"
damage "position 1e-44" '7s/.*/1e-44/' \
  " => The observed position is too small: the expected R-factor would be infinite! (bad.sat, line 7)"
# An edge whose volume single precision cannot hold: no cell (the search found no solution).
damage "a cell edge of 1e38" '3s/3.10000/1e38/' " => The cell parameters describe no cell! (bad.sat, line 3)"
# Angles that leave the cell flat give it no reciprocal metric.
damage "cell angles 0" '3s/90.00000   90.00000   90.00000/0 0 0/' " => The cell angles give the cell no volume! (bad.sat, line 3)"

# unwritten NAME REASON [immutable]: the good job run as bad, whose bad.sup the case has made
# unusable (immutable: marked so, and unmarked as soon as the run has ended).
unwritten() {
  cp "$job" bad.sat
  run_case "$1" $'windows\nanswer ""' bad
  [ "${3:-}" = immutable ] && chattr -i bad.sup
  expect_status 1
  expect_log "shows Lomerine |  => Warning! ... The file bad.sup cannot be written!"
  expect_log "shows Lomerine |  => $2"
  expect_no_log "Results stored"
  ! grep -Fq "the run failed" out.txt || fail "a line on standard error repeats why the run failed"
  [ -z "$(find . -name '.bad.sup*')" ] || fail "a temporary file was left: $(find . -name '.bad.sup*')"
  return 0
}
mkdir bad.sup
unwritten "listing a folder" "Cannot open file 'bad.sup': Is a directory"
rmdir bad.sup || fail "the folder bad.sup was written into"
ln -s /dev/full bad.sup
unwritten "listing on a full device" "Cannot write file 'bad.sup': No space left on device"
rm bad.sup
# An older listing made immutable stays as it was (where the file system can mark it so).
printf 'older listing\n' >bad.sup
if chattr +i bad.sup 2>/dev/null; then
  trap 'chattr -i "$work/bad.sup" 2>/dev/null' EXIT
  unwritten "listing immutable" "Cannot replace file 'bad.sup': Operation not permitted" immutable
  [ "$(cat bad.sup)" = "older listing" ] || fail "the older listing was changed"
fi

# A listing whose temporary finds no free file descriptor says so with the system's reason, as
# the other failed writes do. The limit on open files falls from 21 descriptors beyond those
# the shell holds as it starts the program (ctest hands a test its log on one of its own) until
# a run fails: the first to fail is the one whose job file took the last descriptor, so that
# the listing's temporary found none. The sanitizer build's checker of virtual calls tests an
# object through a pipe of its own, which such a limit refuses, and stops the program there
# instead: the limits are run in the builds without it.
if grep -qa __ubsan_handle_dynamic_type_cache_miss "$exe"; then
  echo "the limits on open files are passed over in the sanitizer build"
else
  cp "$job" few.sat
  program="$exe" exe=bash refused=""
  for more in $(seq 21 -1 1); do
    rm -f few.sup
    run_case "open files limited to $more beyond those held" $'windows\nanswer ""' \
      -c "$beyond_held" limited "$more" "$program" few
    [ "$status" -eq 0 ] && continue
    expect_status 1
    expect_log "shows Lomerine |  => Warning! ... The file few.sup cannot be written!"
    expect_log "shows Lomerine |  => Cannot open file 'few.sup': Too many open files"
    expect_no_log "Results stored"
    [ -z "$(find . -name '.few.sup*')" ] || fail "a temporary file was left: $(find . -name '.few.sup*')"
    refused=$more
    break
  done
  exe="$program"
  [ -n "$refused" ] || fail "no limit down to one descriptor beyond those held failed the run"
fi

# A job file that is a device would be read without end: refused by its kind, before any read.
ln -s /dev/zero zero.sat
run_case "a link to /dev/zero" $'windows\nanswer ""' zero
expect_status 1
expect_log "shows Lomerine |  => Warning! ... The file zero.sat is a device, not a job file!"
[ -f zero.sup ] && fail "a listing was written for a device"
# A job file that stands but cannot be read (a loop of symbolic links) is not found, as a
# missing one, and the reason of the failed open follows.
ln -s loop.sat loop.sat
run_case "a loop of symbolic links" $'windows\nanswer ""' loop
expect_status 1
expect_log "shows Lomerine |  => Warning! ... File not found! (Too many levels of symbolic links)"
expect_no_log "cannot be opened"
[ -f loop.sup ] && fail "a listing was written for a job that cannot be read"
ls ./*.tmp >/dev/null 2>&1 && fail "a temporary file was left"
finish_work
echo "lomerine refused each damaged job with its message, and failed on each listing it could not write, saying why"
