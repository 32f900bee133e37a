#!/usr/bin/env bash
# nelvin, zentova and gpilvore on their job when the job file finds no descriptor, through the
# executables on Xvfb with a window manager (their steps from a kit script): the program's own
# message is followed by the system's reason, "(Too many open files)". The open of the job file
# alone is refused so (strace injects EMFILE into it, and only into it); every other descriptor
# the program takes, its window system's among them, it gets as usual. A limit of open files
# given to the whole program found the job's open at no fixed count: the window system's
# threads and its font and plug-in files take their descriptors before or after it as the
# machine's load has them, and on a busy machine no limit refused the job file alone.
#   input_open_limit_xcb.sh NELVIN ZENTOVA GPILVORE JOBS_FOLDER
nelvin="$1" zentova="$2" gpilvore="$3" jobs="$4"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
# The sanitizer build's leak checker traces the program's threads at its end, which a program
# that strace traces already refuses: the case is run in the builds without it.
if grep -qa __asan_init "$nelvin"; then
  echo "skipped: a program traced by strace is passed over in the sanitizer build"
  exit 77
fi
start_work
command -v strace >/dev/null || fail "strace is not installed (scripts/install-deps installs it)"
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 runtime
unset KORVALIN
cp "$jobs"/rutile/rutile.* "$jobs"/pbso4/pbso4.pcr "$jobs"/p21c/p21c.red . || fail "the jobs cannot be copied"

# PROGRAM^ARGUMENT^STEPS^MESSAGE: STEPS with ";" between them; MESSAGE the box's text before the
# reason.
cases=(
  "$nelvin^rutile.inp^answer 1;menu 40024^box Error Message | Error opening the input file"
  "$zentova^pbso4.pcr^answer 1;click 1029^box Error Message | Error opening the file: pbso4.pcr"
  "$gpilvore^p21c.red^answer 1;menu 40007^box Error Message | Open procedure was impossible for the Input Pilvore File!"
)
for c in "${cases[@]}"; do
  IFS='^' read -r program argument steps message <<<"$c"
  exe=strace
  # The job file under the name the program is given and under its whole path (strace matches
  # the name an open names); the trace of the refused opens in trace.txt.
  run_case "$(basename "$program"), the open of $argument refused" "$(printf '%s\n' "$steps" | tr ';' '\n')" \
    -f -qq -o "$work/trace.txt" -P "$argument" -P "$work/$argument" -e trace=open,openat \
    -e inject=open,openat:error=EMFILE "$program" "$argument"
  [ "$status" -ne 124 ] || fail "the run waited until its time was up"
  grep -q 'EMFILE.*(INJECTED)' "$work/trace.txt" || fail "the program never opened $argument: $(cat "$work/trace.txt")"
  expect_log "$message (Too many open files)"
done
finish_work
echo "nelvin, zentova and gpilvore said why their job file could not be opened when it found no descriptor"
