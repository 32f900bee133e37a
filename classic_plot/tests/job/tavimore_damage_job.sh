#!/usr/bin/env bash
# The classic plot program's damage table: a profile file of the refinement program (the +3
# layout) with NaN, Inf or 1e40 in one of its numbers, cut short inside a point line, or empty,
# loaded by a command file and named on the command line of a headless run. Each is refused
# with status 1 and the box no one can answer on the error output, naming the file and its line,
# and no line after it; a script without the answer to the box stops the run with status 3 and
# says so.
#   tavimore_damage_job.sh PATH_TO_TAVIMORE GOOD_PRF_FILE
exe="$1"
good="$2"
source "$(dirname "$0")/../../../kit/tests/damage_table.sh"
damage_start
export TAVIMORE="$PWD"
profile_damages "$good"
not_drawn="a value that cannot be drawn (NaN, Inf or beyond 3.4E+38)"
for damage in "NaN observed|nan.prf|line 10: $not_drawn" "Inf observed|inf.prf|line 11: $not_drawn" \
  "1e40 calculated|huge.prf|line 12: $not_drawn" "-1.0E+40 reflection|position.prf|line 21: $not_drawn" \
  "cut short|cut.prf|the file ends after 6 of its 12 points, at line 13" "empty|empty.prf|the file is empty"; do
  IFS='|' read -r name file why <<<"$damage"
  printf 'FILE "%s",101\nBITMAP\n' "$file" >"${file%.prf}.cmd"
  box="Tavimore warning! Error reading the $file PRF file"
  refused "$name, by a command file" "$box" "$why" -- "${file%.prf}.cmd"
  refused "$name, on the command line" "$box" "$why" -- "$file"
  # The box is the last line: nothing after it repeats why the run failed.
  if [ "$(grep -c -- "$why" out.txt)" -ne 1 ] || ! tail -n 1 out.txt | grep -Fq -- "$box"; then
    echo "$name: the box is not said once, as the last line" >&2
    sed 's/^/  out: /' out.txt >&2
    failures=$((failures + 1))
  fi
done
# A two-column pattern whose abscissa is not a number, an infinity or beyond single precision.
xy_good="$(dirname "$0")/../data/patterns/fmt1.xy"
with_value nan.xy "$xy_good" 4 "10.050" "   NaN"
with_value inf.xy "$xy_good" 3 "10.000" "   Inf"
with_value huge.xy "$xy_good" 5 "10.100" "  1e40"
for damage in "NaN abscissa|nan.xy|point 2" "Inf abscissa|inf.xy|point 1" "1e40 abscissa|huge.xy|point 3"; do
  IFS='|' read -r name file point <<<"$damage"
  printf 'FILE "%s",1\nBITMAP\n' "$file" >"${file%.xy}_xy.cmd"
  refused "$name, by a command file" "Error reading the $file file: $point has an abscissa that cannot be drawn" \
    -- "${file%.xy}_xy.cmd"
done
# A script that has no answer for a box stops the run with status 3, and says so.
printf 'FILE "nan.prf",101\n' >unanswered.cmd
: >no_steps.txt
KIT_SCRIPT=no_steps.txt timeout 60 "$exe" unanswered.cmd >out.txt 2>&1
status=$?
stopped='test script exhausted while the box "Tavimore warning!" waits for an answer'
if [ "$status" -ne 3 ] || ! grep -Fxq -- "$stopped" out.txt; then
  echo "a box the script does not answer: status $status, not 3 with the line \"$stopped\"" >&2
  sed 's/^/  out: /' out.txt >&2
  failures=$((failures + 1))
fi
[ -z "$(ls ./*.BMP 2>/dev/null)" ] || { echo "a damaged profile was drawn: $(ls ./*.BMP)" >&2; failures=$((failures + 1)); }
damage_finish
echo "tavimore refused every damaged profile with its file and line"
