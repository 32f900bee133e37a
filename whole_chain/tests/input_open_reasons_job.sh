#!/usr/bin/env bash
# Each program's own message for a job file that stands and opens but cannot be read, through
# its executable (the windowed ones headless, their steps from a kit script): the message is
# followed by the system's reason of that failed read, "Input/output error", not by what a
# second look at the file would say (it opens again, so a second look found no reason at all,
# or called the file not found). The job file is a link to /proc/self/mem, which every process
# can open and whose first bytes no process can read; a FILE that ends in "/" is a folder, which
# the reader refuses ("is a folder").
#   input_open_reasons_job.sh TAVIMORE NELVIN ZENTOVA GPILVORE PILVORE HADRIXON VANDROSK HOSKARIN
#                             TAVIMORE_2006 GVANDROSK
tavimore="$1" nelvin="$2" zentova="$3" gpilvore="$4" pilvore="$5" hadrixon="$6" vandrosk="$7" hoskarin="$8"
tavimore_2006="$9" gvandrosk="${10}"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 runtime
unset KORVALIN
reason="(Input/output error)"

# PROGRAM^FILE^ARGUMENT^STEPS^STATUS^LINE: PROGRAM started on ARGUMENT with FILE the unreadable
# link; its steps from a kit script for a windowed one (STEPS, ";" between them; "-" for a
# console program); its exit status; LINE the line its log (the box) or its console holds.
box="box Error Message |"  # the error box of the suite's windowed programs
cases=(
  "$tavimore^cw2_c.prf^cw2_c.prf^answer 1;menu 16385;answer 1^0^box Tavimore message:  | ! ERROR OPENING THE \
cw2_c.prf FILE ! $reason | style 0"
  # The box breaks its line after the file's name.
  "$tavimore_2006^pbso4.prf^pbso4.prf^answer 1;answer 1;answer 1;menu 40005;answer 1^0^$box ERROR Opening file: \
pbso4.prf"$'\r'"Error open file $reason"
  "$nelvin^rutile.inp^rutile.inp^answer 1;menu 40024^0^$box Error opening the input file $reason"
  "$zentova^pbso4.pcr^pbso4.pcr^answer 1;click 1029^1^$box Error opening the file: pbso4.pcr $reason"
  "$gpilvore^abc.red^abc.red^answer 1^1^$box Open procedure was impossible for the Input Pilvore File! $reason"
  "$pilvore^p21c.red^p21c^-^1^ => p21c.red cannot be opened: Input/output error"
  "$hadrixon^water.cfl^water^-^1^ => water.cfl cannot be opened: Input/output error"
  "$vandrosk^mnf2.cfl^mnf2^-^1^  => mnf2.cfl cannot be opened: Input/output error"
  "$hoskarin^mono.cfl^mono^-^1^ => mono.cfl cannot be opened: Input/output error"
  # gvandrosk's box, then its Exit.
  "$gvandrosk^mn.smb^mn.smb^answer 1;menu 40004^0^$box The file mn.smb cannot be read $reason"
  "$gvandrosk^mn.smb/^mn.smb^answer 1;menu 40004^0^$box The file mn.smb cannot be read (is a folder)"
)
for c in "${cases[@]}"; do
  IFS='^' read -r exe file argument steps expected line <<<"$c"
  case "$file" in
    */) file="${file%/}" && mkdir "$file" || fail "no folder $file" ;;
    *) ln -sfn /proc/self/mem "$file" || fail "no link $file" ;;
  esac
  if [ "$steps" = - ]; then
    case_name="$(basename "$exe")"
    timeout 120 "$exe" "$argument" </dev/null >"$work/log.txt" 2>&1
    status=$?
  else
    run_case "$(basename "$exe")" "$(printf '%s\n' "$steps" | tr ';' '\n')" "$argument"
  fi
  expect_status "$expected"
  expect_log "$line"
  rm -rf "$file"
done
finish_work
echo "every program followed its message for a job file it could not read with the reason of that read"
