#!/usr/bin/env bash
# The plot program's damage table: a profile file of the refinement program (the +3 layout of
# tests/data/prf/cw2_c.prf) with NaN, Inf or 1e40 in one of its numbers, cut short inside a
# point line, or empty, opened from the command line in a headless run. Each is refused with
# status 1, the error output naming the file and its line. The preferences file is in place
# and KORVALIN names a suite folder, so the refusal is the only box.
#   tavimore2006_damage_job.sh PATH_TO_TAVIMORE_2006 TEST_DATA_FOLDER
exe="$1"
data="$2"
source "$(dirname "$0")/../../kit/tests/damage_table.sh"
damage_start
mkdir -p home/.kvh suite
export KORVALIN="$work/suite"
cp "$data/prefs_default.set" home/.kvh/tvplot050.set
good="$data/prf/cw2_c.prf"
profile_damages "$good"
refused "NaN observed" "nan.prf, line 10" "a value that cannot be drawn" -- nan.prf
refused "Inf observed" "inf.prf, line 11" "a value that cannot be drawn" -- inf.prf
refused "1e40 calculated" "huge.prf, line 12" "a value that cannot be drawn" -- huge.prf
refused "-1.0E+40 reflection" "position.prf, line 21" "a value that cannot be drawn" -- position.prf
refused "cut short" "cut.prf, line 13" "Error reading profile for Prf=+3" -- cut.prf
refused "empty" "empty.prf, line 1" "ERROR: Reading line 1" -- empty.prf
damage_finish
echo "tavimore-2006 refused every damaged profile with its file and line"
