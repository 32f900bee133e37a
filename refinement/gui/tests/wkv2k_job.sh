#!/usr/bin/env bash
# The windowed refinement program run as a user runs it, through its executable on a real
# display: Edit PCR before any job does nothing, and the window stands wholly on the screen; a
# control file that is not there is named in its box, then its data file is sought as for a
# control file without NPATT or a job line (the data-file dialog when none is found) and the
# run reports the missing file; headless, a job that names no data file ends at the data-file
# dialog. A dated scan named on the command line (scan.2023.xrdml) is read as
# an .xrdml file, in the folder typed in and, for a job in a folder below it named from there
# with its data file, in the job's folder.
# A control file that names a dated scan runs, and so does the control file that run writes.
# A data file typed with the job that the control file sets aside is never written over.
#   wkv2k_job.sh PATH_TO_WKV2K XRDML_FILE EXAMPLE_FOLDER
exe="$1"
xrdml="$2"
example="$3"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
export HOME="$work"
run_case "edit before any job" $'windows\nmenu 40007\nmenu 40004'
expect_status 0
expect_windows_on_screen
expect_no_log "box "
expect_no_log "command kedlo"

# A control file that is not there, by the data file beside it: the boxes and the dialogs the
# run shows, in order ("-": no data file, so the dialog asks for one and is cancelled).
data_dialog="file Select data file | Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml| | 4"
missing_box="box Stop/Warning Box |  => Error opening file: nosuch.pcr Unit: 1 (No such file or directory)"
while IFS='|' read -r data answers <&3; do
  rm -f nosuch*
  [ "$data" = - ] || : >"$data"
  run_case "missing control file, data file $data" "$(printf '%b' "$answers")" "$work/nosuch"
  expect_status 1
  shown=$(grep '^box \|^file ' log.txt)
  expected="box Error Message | ! Error opening the nosuch.pcr file !"
  [ "$data" = - ] && expected="$expected"$'\n'"$data_dialog"
  expected="$expected"$'\n'"$missing_box"
  [ "$shown" = "$expected" ] || fail "shown: $(tr '\n' ';' <<<"$shown"); not: $(tr '\n' ';' <<<"$expected")"
done 3<<'EOF'
-|answer 1\nanswer 0\nanswer 1
nosuch.dat|answer 1\nanswer 1
nosuch1.int|answer 1\nanswer 1
EOF
rm -f nosuch*
# Headless with no one to answer, a control file that names no data file ends the run at the
# data-file dialog, instead of waiting for ever.
: >blank.pcr
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
  timeout 60 "$exe" blank >out.txt 2>&1 </dev/null
status=$?
case_name="headless data-file dialog"
expect_status 1
grep -Fq 'the file dialog "Select data file"' out.txt || fail "the error output does not name the dialog"
# A job of one pattern whose data file is a PANalytical XRDML scan (Ins 13).
write_xrdml_job() {
  cat >"$1" <<'EOF'
COMM A cubic phase on a short X-ray scan read as a PANalytical XRDML file (Ins 13)
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   0   7   1   0   0   2   1   0   0   0   0   0   0   0   0   0   0   0   1
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   1   1   0   1   0   1   1   1   0   0  13   0   0   0   0   0   1
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR
 1.540560 1.544390  0.50000   11.000  8.0000  0.9100  0.5000   40.00    0.0000  0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  8  0.20  0.90  0.80  0.70  0.60     20.0000   0.020000    20.2800   0.000   4.000
! Additional scattering factors
FE     -1.10000    3.20000   0
   11.76950    4.76110    7.35730    0.30720    3.52220   15.35350    2.30450   76.88050    1.03690
O       0.00000    0.00000   2
!
   4    !Number of refined parameters
  0.0100  11.0   0.0000   0.0   0.0000   0.0 1.540560   0.00   0
 150.0   -2.5    0.75   0.0  0.0   0.0
  21.0    31.0   41.0   0.0  0.0   0.0
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
Iron
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0   0   0   0   0   0        0.000   0   7   0
I m -3 m
Fe   FE   0.0 0.0 0.0 0.3 1.0 0 0 0 0
  0.0 0.0 0.0 0.0 0.0
  1.000     0.50000   0.00000   0.00000   0.00000   0.00000       0
   0.00000     0.000     0.000     0.000     0.000     0.000
   0.010000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0
      0.000      0.000      0.000      0.000      0.000      0.000      0.000
   6.230000   6.230000   6.230000  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern # 1
      20.000      20.280       1
EOF
}
mkdir -p "sub.d"
for job in dated sub.d/dated; do
  write_xrdml_job "$job.pcr"
  cp "$xrdml" "$(dirname "$job")/scan.2023.xrdml"
  run_case "dated scan for $job" "menu 40004" "$job" "$(dirname "$job")/scan.2023.xrdml"
  expect_status 0
  [ "$(log_count "box ")" -eq 0 ] || fail "a box: $(grep '^box ' log.txt | tr '\n' ';')"
  grep -q "^file " log.txt && fail "the data-file dialog was shown"
  grep -Fxq "      Extension:  .xrdml" "$job.out" || fail "$job.out does not read the scan as .xrdml"
  grep -Fq "No. of points:     15" "$job.out" || fail "$job.out did not read the 15 points"
  [ -f "$job.sum" ] || fail "no $job.sum"
done
# The example's counts as a dated XRDML scan that its control file names (Ins 13), in a dotted
# folder below the one typed in: the run reads it as an .xrdml file, and the control file it
# writes names it whole and runs again as it was written.
mkdir -p pbso4.d
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<xrdMeasurements status="Completed">\n'
  printf '<xrdMeasurement measurementType="Scan" status="Completed">\n<scan appendNumber="0">\n<dataPoints>\n'
  printf '<positions axis="2Theta" unit="deg">\n<startPosition>10.00000000</startPosition>\n'
  printf '<endPosition>155.95000000</endPosition>\n</positions>\n'
  printf '<commonCountingTime unit="seconds">1.00</commonCountingTime>\n<counts unit="counts">'
  awk 'NR > 1 { for (i = 1; i <= NF; i++) printf "%s%s", (n++ ? " " : ""), $i }' "$example/pbso4n.dat"
  printf '</counts>\n</dataPoints>\n</scan>\n</xrdMeasurement>\n</xrdMeasurements>\n'
} >pbso4.d/scan.2023.xrdml
sed -e 's/^pbso4n\.dat$/scan.2023.xrdml/' -e 's/   3   0   0   0   0  !-> Patt#: 1/   3  13   0   0   0  !-> Patt#: 1/' \
  "$example/pbso4.pcr" >pbso4.d/pbso4.pcr
grep -Fxq "scan.2023.xrdml" pbso4.d/pbso4.pcr || fail "the control file does not name the scan"
for round in first again; do
  run_case "dated scan of the control file, $round" "menu 40004" "pbso4.d/pbso4"
  expect_status 0
  [ "$(log_count "box ")" -eq 0 ] || fail "a box: $(grep '^box ' log.txt | tr '\n' ';')"
  grep -Fxq "      Extension:  .xrdml" pbso4.d/pbso4.out || fail "pbso4.out does not read the scan as .xrdml"
  grep -Fxq "scan.2023.xrdml" pbso4.d/pbso4.pcr || fail "the control file written does not name scan.2023.xrdml"
done
# The control file names its own data file, pbso4n.dat, and sets aside the one typed with the
# job, pbso4.prf, which is an input all the same: the run stops before its profile would
# replace that file, and makes nothing.
mkdir -p over.d
cp "$example/pbso4.pcr" "$example/pbso4n.dat" over.d/
cp over.d/pbso4n.dat over.d/pbso4.prf
held=$(cd over.d && sha256sum -- * | tr '\n' ';')
run_case "the profile over the typed data file" "answer 1" "over.d/pbso4" "over.d/pbso4.prf"
expect_status 1
grep -Fq "Cannot open file 'pbso4.prf': it would replace the input file 'pbso4.prf' of this run" log.txt ||
  fail "no refusal: $(grep '^box ' log.txt | tr '\n' ';')"
[ "$(cd over.d && sha256sum -- * | tr '\n' ';')" = "$held" ] || fail "the refused run changed over.d: $(ls -A over.d)"
finish_work
echo "wkv2k did nothing on Edit PCR before any job, sought the data of a missing control file, read dated scans as" \
  ".xrdml and wrote no profile over the data file typed with the job"
