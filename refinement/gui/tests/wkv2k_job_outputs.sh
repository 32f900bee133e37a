#!/usr/bin/env bash
# Every output of a wkv2k run lands beside its job: started in the folder above the job
# ("wkv2k sub.d/pbso4", "wkv2k seq sub.d/pbso4 sub.d/scan 1 2 yyyyy", the series' data in
# the folder typed in too) with the control files of refinement/tests/data/job_outputs/cases.tsv,
# which turn on each output a run can write, the program writes them all in the job's folder
# and nothing in the folder the command was typed in, where a user's file of every output's
# name keeps its bytes. A second job loaded from the window in another folder leaves the
# first job's files where that job lies, written whole.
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

# expect_beside_job OUTPUTS INPUTS: the start folder as it was before the run ($work/before.txt),
# and the job's folder holding exactly the inputs and the outputs.
expect_beside_job() {
  snapshot "$start" >"$work/after.txt"
  diff "$work/before.txt" "$work/after.txt" >"$work/diff.txt" ||
    fail "the folder typed in changed (< before, > after): $(tr '\n' ';' <"$work/diff.txt")"
  local expected found
  expected=$(printf '%s\n' $1 $2 | sort | tr '\n' ' ')
  found=$(ls -A "$start/sub.d" | sort | tr '\n' ' ')
  [ "$found" = "$expected" ] || fail "the job's folder holds: $found; not: $expected"
}

# prepare JOB RUN_FLAGS PATTERN_FLAGS OUTPUTS DATA_FOLDER: the job in "$start/sub.d", its data
# files in DATA_FOLDER (sub.d or .), and a user's file of every output's name in the start
# folder; the inputs left in the job's folder in `inputs`.
prepare() {
  rm -rf "$start" && mkdir -p "$start/sub.d" || fail "no folder $start"
  control_file "$1" "$2" "$3" >"$start/sub.d/pbso4.pcr"
  inputs="pbso4.pcr"
  local files="pbso4n.dat" f out
  [ "$1" = two ] && files="pbso4n.dat pbso4x.dat"
  [ "$1" = series ] && files="scan1.dat scan2.dat"
  for f in $files; do
    case $f in pbso4x.dat) cp "$example/pbso4x.dat" "$start/$5/$f" ;; *) cp "$example/pbso4n.dat" "$start/$5/$f" ;; esac
    [ "$5" = sub.d ] && inputs="$inputs $f"
  done
  for out in $4; do printf "a user's %s\n" "$out" >"$start/$out"; done
  snapshot "$start" >"$work/before.txt"
}

# run_in_start NAME ARGS...: wkv2k started in the start folder on these arguments, then Exit.
run_in_start() {
  local name="$1"
  shift
  cd "$start" || fail "no folder $start"
  run_case "$name" "menu 40004" "$@"
  cd "$work" || exit 1
  expect_status 0
  [ "$(log_count "box ")" -eq 0 ] || fail "a box: $(grep '^box ' log.txt | tr '\n' ';')"
}

while IFS=$'\t' read -r name job run_flags pattern_flags outputs; do
  case "$name" in "" | "#"*) continue ;; esac
  if [ "$job" = series ]; then
    # The windowed series keeps the starting control file too.
    outputs="$outputs pbso4_init_save.pcr"
    prepare "$job" "$run_flags" "$pattern_flags" "$outputs" sub.d
    run_in_start "$name" seq sub.d/pbso4 sub.d/scan 1 2 yyyyy
    expect_beside_job "$outputs" "$inputs"
    prepare "$job" "$run_flags" "$pattern_flags" "$outputs" .
    run_in_start "$name, the data in the folder typed in" seq sub.d/pbso4 scan 1 2 yyyyy
    expect_beside_job "$outputs" "$inputs"
  else
    prepare "$job" "$run_flags" "$pattern_flags" "$outputs" sub.d
    run_in_start "$name" sub.d/pbso4
    expect_beside_job "$outputs" "$inputs"
  fi
done <"$data/cases.tsv"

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
expect_beside_job "$outputs" "$inputs"
for cif in "$start/sub.d/pbso4n_prof.cif" "$work/other.d/pbso4n_prof.cif"; do
  grep -Fxq "_pd_proc_number_of_points   2920" "$cif" || fail "$cif is not whole"
done
finish_work
echo "wkv2k wrote every output beside its job and left the folder typed in as it was"
