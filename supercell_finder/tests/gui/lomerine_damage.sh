#!/usr/bin/env bash
# The finder's own executable on damaged copies of a supercell job: numbers that are not
# finite or that no job means, and the file cut short or empty. Each run ends in time (the
# helper's limit); each refusal is shown in the window naming the .sat file and its line, the
# run ends with status 1 and no listing is written.
#   lomerine_damage.sh PATH_TO_LOMERINE PATH_TO_DOUBLED_CELL_SAT
exe="$1"
job="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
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

damage "cell angle NaN" '3s/90.00000   1.54060/NaN   1.54060/' \
  " => bad.sat, line 3: a cell parameter is not a finite number"
damage "cell angle Inf" '3s/ 90.00000 / Inf /' " => bad.sat, line 3: a cell parameter is not a finite number"
damage "position NaN" '5s/0.12578616/NaN/' " => bad.sat, line 5: the observed position is not a finite number"
damage "position 1e40" '5s/0.12578616/1e40/' " => bad.sat, line 5: the observed position is not a finite number"
damage "wavelength 1e30" '3s/1.54060/1e30/' " => bad.sat, line 3: the wavelength (1e+30) is beyond +-10000"
damage "cut short" '6,$d' " => Error reading list of input data (2theta/ d*) (bad.sat ends at line 5)"
damage "no observed line" '2s/^    6/    0/' " => The number of observed lines must be at least 1! (bad.sat, line 2)"
damage "empty" 'd' " => Error reading the title: the job file is empty (bad.sat)"
finish_work
echo "lomerine refused each damaged job naming its file"
