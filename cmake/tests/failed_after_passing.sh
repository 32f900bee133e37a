#!/usr/bin/env bash
# scripts/failed-after-passing on a ctest output (data/ctest_output.txt) of every kind of end:
# a test program whose tests passed and whose leak checker then crashed, one with a leak found
# at exit, one that did not end after its tests, one that only ended with a failure status; and
# those it must not name: a test that failed, a script without test counts, a test that passed.
#   failed_after_passing.sh SOURCE
set -u
got=$("$1/scripts/failed-after-passing" "$(dirname "$0")/data/ctest_output.txt")
want='kit_gui_windows_xcb_smoke: its tests passed; then the leak checker itself failed ("LeakSanitizer has encountered a fatal error."), not a test
lomerine_xcb_smoke: its tests passed; then the sanitizer found a fault at the exit of the program: "ERROR: LeakSanitizer: detected memory leaks"
wkv2k_screens_xcb: its tests passed; then the program did not end in its time (it hung at its exit, as the leak checker can)
symcalc_test_xcb_smoke: its tests passed; then the program ended with a failure status (a checker at its exit)'
if [ "$got" != "$want" ]; then
  echo "failed-after-passing said:" >&2
  echo "$got" >&2
  echo "instead of:" >&2
  echo "$want" >&2
  exit 1
fi
