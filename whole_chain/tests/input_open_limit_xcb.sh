#!/usr/bin/env bash
# nelvin, zentova and gpilvore on their job under a limit of open files, through the executables
# on Xvfb with a window manager (their steps from a kit script): at the first limit, falling,
# at which the job file finds no descriptor, the program's own message is followed by the
# system's reason, "(Too many open files)". The limits start from the descriptors this script
# holds open (under ctest a log on descriptor 3 as well), which every program inherits.
#   input_open_limit_xcb.sh NELVIN ZENTOVA GPILVORE JOBS_FOLDER
nelvin="$1" zentova="$2" gpilvore="$3" jobs="$4"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
# The sanitizer build's checker of virtual calls tests an object through a pipe of its own,
# which such a limit refuses, and stops the program there instead: the limits are run in the
# builds without it.
if grep -qa __ubsan_handle_dynamic_type_cache_miss "$nelvin"; then
  echo "skipped: the limits on open files are passed over in the sanitizer build"
  exit 77
fi
start_work
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 runtime
unset KORVALIN
cp "$jobs"/rutile/rutile.* "$jobs"/pbso4/pbso4.pcr "$jobs"/p21c/p21c.red . || fail "the jobs cannot be copied"
held=$(($(ls /proc/$$/fd | wc -l) - 1))  # the listing's own descriptor is not held

# PROGRAM^ARGUMENT^STEPS^MESSAGE: STEPS with ";" between them; MESSAGE the box's text before the
# reason.
cases=(
  "$nelvin^rutile.inp^answer 1;menu 40024^box Error Message | Error opening the input file"
  "$zentova^pbso4.pcr^answer 1;click 1029^box Error Message | Error opening the file: pbso4.pcr"
  "$gpilvore^p21c.red^answer 1;menu 40007^box Error Message | Open procedure was impossible for the Input Pilvore File!"
)
for c in "${cases[@]}"; do
  IFS='^' read -r program argument steps message <<<"$c"
  exe=bash seen=""
  for limit in $(seq $((held + 16)) -1 $((held + 1))); do
    run_case "$(basename "$program"), open files limited to $limit" "$(printf '%s\n' "$steps" | tr ';' '\n')" \
      -c 'ulimit -n "$1" && shift && exec "$@"' limited "$limit" "$program" "$argument"
    [ "$status" -ne 124 ] || fail "the run waited until its time was up"
    grep -Fq -- "$message" "$work/log.txt" || continue
    expect_log "$message (Too many open files)"
    seen=$limit
    break
  done
  [ -n "$seen" ] || fail "no limit down to $((held + 1)) open files failed the open of $argument"
done
finish_work
echo "nelvin, zentova and gpilvore said why their job file could not be opened under a limit of open files"
