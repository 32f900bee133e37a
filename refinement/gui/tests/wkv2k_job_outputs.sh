#!/usr/bin/env bash
# Where the outputs of a wkv2k run land, started in the folder above the job with the control
# files of refinement/tests/data/job_outputs/cases.tsv, which turn on each output a run can
# write. A normal start ("wkv2k sub.d/pbso4") enters the job's folder and writes them all
# there. A series ("wkv2k seq sub.d/pbso4 sub.d/scan 1 2 yyyyy", or "... scan ..." with the
# data in the folder typed in) changes no folder: what is named after the job goes beside the
# job, what is named after a data file (the kept files, the .calc) beside that file, and "Run"
# repeats the series from the same folder. The powder CIF of a data file named on the command
# line lies beside that file too, in the folder typed in or, typed with the job's folder, in the
# job's. A user's file of every other output's name in the folder typed in keeps its bytes. A
# second job loaded from the window in another folder leaves the first job's files where that
# job lies, written whole.
#   wkv2k_job_outputs.sh PATH_TO_WKV2K SOURCE_DIR
exe="$1"
source_dir="$2"
data="$source_dir/refinement/tests/data/job_outputs"
example="$source_dir/examples/pbso4"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work"
start="$work/start folder.1"

# control_file JOB RUN_FLAGS PATTERN_FLAGS: the case's control file, its flag lines replaced.
control_file() {
  local source="$example/pbso4.pcr"
  [ "$1" = two ] && source="$data/pbso4_two.pcr"
  awk -v run="$2" -v patterns="$3" '
    function flags(values,   n, w, i, s) {
      n = split(values, w, " ")
      for (i = 1; i <= n; i++) s = s sprintf("%4d", w[i])
      return s
    }
    BEGIN { count = split(patterns, pattern, ",") }
    run_line { print flags(run); run_line = 0; next }
    pattern_line && pattern_line <= count { print flags(pattern[pattern_line]) "  !-> Patt#: " pattern_line; pattern_line++; next }
    { pattern_line = 0 }
    /^!Mat Pcr NLI Rpa Sym Sho/ { run_line = 1 }
    /^!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana/ { pattern_line = 1 }
    { print }' "$source"
}

# What a folder holds beside the job's folder: each file's name and checksum, one a line.
snapshot() {
  local f
  (cd "$1" && for f in * .[!.]*; do
    [ -e "$f" ] && [ "$f" != sub.d ] && printf '%s %s\n' "$f" "$(sha256sum <"$f" | cut -d' ' -f1)"
  done)
}

# expect_outputs OUTPUTS INPUTS START_OUTPUTS: the job's folder holding exactly the inputs and
# the outputs, and the start folder as it was before the run ($work/before.txt), every file
# there keeping its bytes, with START_OUTPUTS added.
expect_outputs() {
  snapshot "$start" >"$work/after.txt"
  local changed added wanted expected found
  changed=$(comm -23 <(sort "$work/before.txt") <(sort "$work/after.txt"))
  [ -z "$changed" ] || fail "the folder typed in changed: $(tr '\n' ';' <<<"$changed")"
  added=$(comm -13 <(sort "$work/before.txt") <(sort "$work/after.txt") | cut -d' ' -f1 | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' $3 | sed '/^$/d' | sort | tr '\n' ' ')
  [ "$added" = "$wanted" ] || fail "the folder typed in got: $added; not: $wanted"
  expected=$(printf '%s\n' $1 $2 | sort | tr '\n' ' ')
  found=$(ls -A "$start/sub.d" | sort | tr '\n' ' ')
  [ "$found" = "$expected" ] || fail "the job's folder holds: $found; not: $expected"
}

# prepare JOB RUN_FLAGS PATTERN_FLAGS USER_FILES DATA_FOLDER: the job in "$start/sub.d", its data
# files in DATA_FOLDER (sub.d or .), and a user's file of each name of USER_FILES in the start
# folder; the inputs left in the job's folder in `inputs`. A "single" job is a control file of
# one pattern that names no data file, whose data file is scan.dat.
prepare() {
  rm -rf "$start" && mkdir -p "$start/sub.d" || fail "no folder $start"
  if [ "$1" = single ]; then
    single_control_file >"$start/sub.d/pbso4.pcr"
  else
    control_file "$1" "$2" "$3" >"$start/sub.d/pbso4.pcr"
  fi
  inputs="pbso4.pcr"
  local files="pbso4n.dat" f out
  [ "$1" = two ] && files="pbso4n.dat pbso4x.dat"
  [ "$1" = series ] && files="scan1.dat scan2.dat"
  [ "$1" = single ] && files="scan.dat"
  for f in $files; do
    case $f in pbso4x.dat) cp "$example/pbso4x.dat" "$start/$5/$f" ;; *) cp "$example/pbso4n.dat" "$start/$5/$f" ;; esac
    [ "$5" = sub.d ] && inputs="$inputs $f"
  done
  for out in $4; do printf "a user's %s\n" "$out" >"$start/$out"; done
  snapshot "$start" >"$work/before.txt"
}

# The single-pattern control file of the tests' fixtures with Rpa -1: the run writes the
# powder CIF of its data file.
single_control_file() {
  awk 'NR == 5 { $12 = -1; s = ""; for (i = 1; i <= NF; i++) s = s sprintf("%4d", $i); print s; next } { print }' \
    "$source_dir/refinement/tests/data/pcr/setup_pbso4.pcr"
}

# run_in_start NAME SCRIPT ARGS...: wkv2k started in the start folder on these arguments, the
# script's steps, then Exit.
run_in_start() {
  local name="$1" steps="$2"
  shift 2
  cd "$start" || fail "no folder $start"
  run_case "$name" "${steps}menu 40004" "$@"
  cd "$work" || exit 1
  expect_status 0
  [ "$(log_count "box ")" -eq 0 ] || fail "a box: $(grep '^box ' log.txt | tr '\n' ';')"
}

while IFS=$'\t' read -r name job run_flags pattern_flags outputs; do
  case "$name" in "" | "#"*) continue ;; esac
  if [ "$job" = series ]; then
    # The windowed series keeps the starting control file too, beside the job.
    outputs="$outputs pbso4_init_save.pcr"
    by_data=$(printf '%s\n' $outputs | grep '^scan' | tr '\n' ' ')
    by_job=$(printf '%s\n' $outputs | grep -v '^scan' | tr '\n' ' ')
    prepare "$job" "$run_flags" "$pattern_flags" "$outputs" sub.d
    cp "$start/sub.d/pbso4.pcr" "$work/starting.pcr" || fail "no copy of the control file"
    run_in_start "$name, then Run" $'menu 40003\n' seq sub.d/pbso4 sub.d/scan 1 2 yyyyy
    # The series that Run repeats starts from the control file the first one wrote.
    cmp -s "$work/starting.pcr" "$start/sub.d/pbso4_init_save.pcr" && fail "Run did not repeat the series"
    expect_outputs "$outputs" "$inputs" ""
    prepare "$job" "$run_flags" "$pattern_flags" "$by_job" .
    run_in_start "$name, the data in the folder typed in" "" seq sub.d/pbso4 scan 1 2 yyyyy
    expect_outputs "$by_job" "$inputs" "$by_data"
  else
    prepare "$job" "$run_flags" "$pattern_flags" "$outputs" sub.d
    run_in_start "$name" "" sub.d/pbso4
    expect_outputs "$outputs" "$inputs" ""
  fi
done <"$data/cases.tsv"

# The data file named on the command line, in the folder typed in and beside the job: its
# powder CIF is written beside it.
single_outputs="pbso4.cif pbso4.out pbso4.prf pbso4.sum pbso4.sym pbso41.kvs"
prepare single "" "" "$single_outputs" .
run_in_start "the data file in the folder typed in" "" sub.d/pbso4 scan.dat
expect_outputs "$single_outputs" "$inputs" "scan_prof.cif"
prepare single "" "" "$single_outputs" sub.d
run_in_start "the data file typed with the job's folder" "" sub.d/pbso4 sub.d/scan.dat
expect_outputs "$single_outputs scan_prof.cif" "$inputs" ""

# The CIF job of the table, then the same job in another folder loaded from the window and run:
# the first job's powder CIF is written in its own folder, whole, before the second job runs.
IFS=$'\t' read -r _ job run_flags pattern_flags outputs < <(grep -P '^cif\t' "$data/cases.tsv")
prepare "$job" "$run_flags" "$pattern_flags" "$outputs" sub.d
mkdir -p "$work/other.d" && cp "$start/sub.d/pbso4.pcr" "$example/pbso4n.dat" "$work/other.d/" || fail "no second job"
cd "$start" || fail "no folder $start"
run_case "a second job loaded in another folder" "menu 40001
answer 1 $work/other.d/pbso4.pcr
menu 40003
shot second_job_run
menu 40004" sub.d/pbso4
cd "$work" || exit 1
expect_status 0
expect_outputs "$outputs" "$inputs" ""
for cif in "$start/sub.d/pbso4n_prof.cif" "$work/other.d/pbso4n_prof.cif"; do
  grep -Fxq "_pd_proc_number_of_points   2920" "$cif" || fail "$cif is not whole"
done
finish_work
echo "wkv2k wrote each output beside its job or its data file and left the user's files as they were"
