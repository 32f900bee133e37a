#!/usr/bin/env bash
# wkv2k on a control file of two patterns whose data-file lines name one file: each pattern
# reads the file from its start, as it reads a copy of it, and the run ends without a box; so
# does a series on that control file, whose two patterns both take the series' file.
#   wkv2k_one_data_file.sh PATH_TO_WKV2K SOURCE_DIR
exe="$1"
source_dir="$2"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work"
data="$source_dir/examples/pbso4/pbso4n.dat"

# two_patterns FIRST SECOND: the two-pattern control file, its data-file lines FIRST and SECOND.
two_patterns() {
  awk -v first="$1" -v second="$2" '
    $0 == "pbso4n.dat" && !seen { print first; seen = 1; next }
    $0 == "pbso4m.dat" { print second; next }
    { print }' "$source_dir/refinement/tests/data/pcr/pbso4_two_patterns_fou7.pcr"
}

# The R-factor lines of both patterns in a listing.
r_factors() { grep -E '^ => R-Factors:.*Patt#: +[12]$' "$1"; }

# run_job NAME FOLDER ARGS...: wkv2k run in FOLDER on these arguments, then Exit; it must end
# with status 0 and show no box.
run_job() {
  local name="$1" folder="$2"
  shift 2
  cd "$folder" || fail "no folder $folder"
  run_case "$name" "menu 40004" "$@"
  cd "$work" || exit 1
  expect_status 0
  [ "$(log_count "box ")" -eq 0 ] || fail "a box: $(grep '^box ' log.txt | tr '\n' ';')"
}

mkdir -p copy one series || fail "no job folders"
cp "$data" copy/pbso4n.dat && cp "$data" copy/pbso4m.dat && cp "$data" one/pbso4n.dat || fail "no data files"
cp "$data" series/scan1.dat && cp "$data" series/scan2.dat || fail "no series files"
two_patterns pbso4n.dat pbso4m.dat >copy/pbso4.pcr
two_patterns pbso4n.dat pbso4n.dat >one/pbso4.pcr
two_patterns pbso4n.dat pbso4m.dat >series/pbso4.pcr

run_job "a copy for the second pattern" "$work/copy" pbso4
expected=$(r_factors copy/pbso4.out)
[ "$(wc -l <<<"$expected")" -ge 2 ] || fail "no R-factors of both patterns in the listing"
run_job "one file for both patterns" "$work/one" pbso4
[ "$(r_factors one/pbso4.out)" = "$expected" ] || fail "R-factors: $(r_factors one/pbso4.out | tr '\n' ';')"
run_job "a series of two patterns" "$work/series" seq pbso4 scan 1 2 nnnnn
for scan in scan1 scan2; do
  grep -Fxq " => Reading intensity file of pattern  2  $scan.dat" series/pbso4.log ||
    fail "the series log has pattern 2 read no $scan.dat"
done
# The series' log has the R-factors of both patterns, each one of the job's with a copy.
grep -Eq 'Patt#: +2$' <(r_factors series/pbso4.log) || fail "no R-factors of pattern 2 in the series log"
unknown=$(comm -23 <(r_factors series/pbso4.log | sort -u) <(sort -u <<<"$expected"))
[ -z "$unknown" ] || fail "the series' R-factors: $(tr '\n' ';' <<<"$unknown")"
finish_work
echo "wkv2k read one data file whole for each of two patterns, in a job and in a series"
