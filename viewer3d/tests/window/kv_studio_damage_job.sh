#!/usr/bin/env bash
# The 3-D viewer's damage table: a scene file of the refinement program with NaN, Inf or 1e40
# in a cell, a box, an atom or a moment, cut short inside its magnetic block (within a line or
# after one), or empty, named on the command line of a headless run. Each is refused with
# status 1, the error output naming the file and its line. The same file whole but for the
# line end of its last line (the magnetic block's closing line) is read to its end: the run
# shows it and ends at Exit with status 0.
#   kv_studio_damage_job.sh PATH_TO_KV_STUDIO GOOD_SCENE_FILE
exe="$1"
good="$2"
source "$(dirname "$0")/../../../kit/tests/damage_table.sh"
damage_start
with_value nan.kvs "$good" 10 "0.25000" "NaN"
with_value inf.kvs "$good" 7 "8.480000" "Inf"
with_value box.kvs "$good" 8 "-0.15" "-1e40"
with_value moment.kvs "$good" 21 "0.05230" "1e40"
cut_at cut.kvs "$good" "$(($(head -n 20 "$good" | wc -c) + 25))"
head -n 18 "$good" >block.kvs
: >empty.kvs
not_drawn="a value that cannot be drawn (NaN, Inf or beyond 3.4E+38)"
refused "NaN atom" "nan.kvs, line 10: $not_drawn: ATOM O1" -- nan.kvs
refused "Inf cell" "inf.kvs, line 7: $not_drawn: CELL" -- inf.kvs
refused "-1e40 box" "box.kvs, line 8: $not_drawn: BOX" -- box.kvs
refused "1e40 moment" "moment.kvs, line 21: $not_drawn: SKP" -- moment.kvs
refused "cut inside a line of the magnetic block" \
  "cut.kvs, line 13: the scene file ends early, inside the magnetic block that begins here" -- cut.kvs
refused "cut inside the magnetic block" \
  "block.kvs, line 13: the scene file ends early, inside the magnetic block that begins here" -- block.kvs
refused "empty" "The scene file empty.kvs is empty" -- empty.kvs
head -c -1 "$good" >open_end.kvs
[ "$(tail -c 1 open_end.kvs)" = "}" ] ||
  { echo "damage table: $good does not end with \"}\" and a line end" >&2; exit 1; }
printf 'menu 40007\n' >exit.txt
KIT_SCRIPT=exit.txt timeout 60 "$exe" open_end.kvs >out.txt 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  echo "last line without a line end: the program ended with status $status, not 0" >&2
  sed 's/^/  out: /' out.txt >&2
  failures=$((failures + 1))
fi
damage_finish
echo "kv_studio refused every damaged scene file with its file and line, and read the whole one"
