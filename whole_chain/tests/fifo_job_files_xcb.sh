#!/usr/bin/env bash
# Each windowed program given a job file that is a FIFO no program writes, through its
# executable on Xvfb with a window manager (its steps from a kit script): the program does not
# wait in the open for a writer that never comes, its window stays alive and its own message
# says why the file is refused, "is not a regular file", as for a device. A run that waits in
# the open ends at run_case's deadline (status 124) and fails the case.
# selvora and kiprel, which take no job on their command line, are given the FIFO in their File
# > Open dialog.
#   fifo_job_files_xcb.sh KEDLO WKV2K TAVIMORE_2006 TAVIMORE KV_STUDIO ZENTOVA SABROT TERVOSIN
#                         GPILVORE GVANDROSK LOMERINE NELVIN SELVORA KIPREL
kedlo="$1" wkv2k="$2" tavimore_2006="$3" tavimore="$4" kv_studio="$5" zentova="$6" sabrot="$7"
tervosin="$8" gpilvore="$9" gvandrosk="${10}" lomerine="${11}" nelvin="${12}" selvora="${13}" kiprel="${14}"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 runtime
unset KORVALIN

# PROGRAM^FIFO^ARGUMENT^STEPS^STATUS^LINE: PROGRAM started on ARGUMENT ("-": none) with FIFO a
# FIFO; STEPS
# with ";" between them; its exit status; LINE the line its log holds (the box, or the text
# window's line).
box="box Error Message |"
cases=(
  "$kedlo^job.pcr^job.pcr^answer 1;menu 40005^0^$box  => Error opening file: job.pcr Unit: 1 (job.pcr is not a regular file)"
  # The control file's box, the data-file dialog cancelled, then the run's own refusal.
  "$wkv2k^job.pcr^job.pcr^answer 1;answer 0;answer 1^1^box Stop/Warning Box |  => Error opening file: job.pcr Unit: 1 \
(job.pcr is not a regular file)"
  "$tavimore_2006^job.prf^job.prf^answer 1;answer 1;answer 1;menu 40005;answer 1^0^$box ERROR Opening file: \
job.prf"$'\r'"Error open file (is not a regular file)"
  "$tavimore^job.prf^job.prf^answer 1;menu 16385;answer 1^0^box Tavimore message:  | ! ERROR OPENING THE job.prf \
FILE ! (is not a regular file) | style 0"
  "$kv_studio^job.kvs^job.kvs^answer 1;menu 40007^0^$box Cannot open file 'job.kvs': is not a regular file"
  "$zentova^job.cfl^job.cfl^answer 1^1^$box Error opening the file: job.cfl (is not a regular file)"
  "$sabrot^job.cdr^job.cdr^answer 1;menu 40011^0^$box Problems reading the input file job.cdr (is not a regular file)"
  "$tervosin^job.cfl^job.cfl^answer 1;menu 40004^0^$box job.cfl is not a regular file"
  "$gpilvore^job.red^job.red^answer 1^1^$box Open procedure was impossible for the Input Pilvore File! \
(is not a regular file)"
  "$gvandrosk^mn.smb^mn.smb^answer 1;menu 40004^0^$box The file mn.smb cannot be read (is not a regular file)"
  "$lomerine^job.sat^job^windows;close^1^shows Lomerine |  => Warning! ... File not found! (is not a regular file)"
  "$nelvin^job.inp^job.inp^answer 1;menu 40024^0^$box Error opening the input file (is not a regular file)"
  "$selvora^job.cfl^-^menu 40002;answer 1 \"$work/job.cfl\";answer 1;menu 40008^0^$box job.cfl is not a regular file"
  "$kiprel^job.cfl^-^menu 40007;answer 1 \"$work/job.cfl\";answer 1;menu 40113^0^$box No lines could be read for \
job.cfl (is not a regular file)"
)
for c in "${cases[@]}"; do
  IFS='^' read -r exe fifo argument steps expected line <<<"$c"
  mkfifo "$fifo" || fail "no FIFO $fifo"
  arguments=("$argument")
  [ "$argument" = - ] && arguments=()
  run_case "$(basename "$exe") on the FIFO $fifo" "$(printf '%s\n' "$steps" | tr ';' '\n')" "${arguments[@]}"
  [ "$status" -ne 124 ] || fail "the program waited in the open of the FIFO until its time was up"
  expect_status "$expected"
  expect_log "$line"
  [ -p "$fifo" ] || fail "the FIFO $fifo was replaced"
  rm -f "$fifo"
done
finish_work
echo "every windowed program refused a FIFO job file with its reason, without waiting for a writer"
