#!/usr/bin/env bash
# nelvin's own executable writing onto a file its job reads: a PostScript picture over the
# reflection file named like it (small.ps; named in the control file as it is, through ./ and
# through a dotted folder), an .asc section over a link to the reflection file, the control
# file saved over the reflection file, a .map grid converted into a binary map name that is a
# link to the grid.
# Each write is refused in the error box naming both files, the program goes on to its Exit
# (status 0) and every input keeps its bytes. A picture under a name of its own, and the control
# file saved over a hard link of the reflection file, are written as files of their own. A run
# that orvast refuses (its listing over the reflection file) or ends for a lack of memory shows
# orvast's reason in the box.
#   nelvin_own_input.sh PATH_TO_NELVIN SMALL_INP SMALL_FOU
exe="$1"
inp="$2"
fou="$3"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
mkdir -p home d.1/sub
export HOME="$work/home"
# The reflection file named like the job's PostScript picture, in the control file as it is,
# through ./ and through a dotted folder.
cp "$fou" d.1/small.ps
for job in "small small.ps" "dot ./small.ps" "up sub/../small.ps"; do
  set -- $job
  sed "s|^ File fou small.fou| File fou $2|" "$inp" >"d.1/$1.inp"
  grep -q "File fou $2" "d.1/$1.inp" || fail "the control file $1.inp names no $2"
done
ln -s small.ps d.1/sec.asc
ln d.1/small.ps d.1/hard.inp

expect_kept() {
  cmp -s "$fou" d.1/small.ps || fail "the reflection file was changed"
  [ -L d.1/sec.asc ] || fail "the link to the reflection file was replaced"
}
quit=$'menu 40033\nmenu 40024'
refused() { expect_log "box Error Message | Cannot open file '$1': it would replace the input file '$2' of this run, which is left as it was"; }

# written JOB REFLECTION_FILE: the two refusals on the job whose control file names the
# reflection file so.
written() {
  run_case "the reflection file named $2" $'menu 40042\nanswer 1 "'"$work/d.1/small.ps"$'"\nanswer 1\nmenu 40043\nanswer 1 "'"$work/d.1/sec.asc"$'"\nanswer 1\n'"$quit" "$work/d.1/$1.inp"
  expect_status 0
  refused "$work/d.1/small.ps" "$work/d.1/$2"
  refused "$work/d.1/sec.asc" "$work/d.1/$2"
  expect_kept
}
written small small.ps
written dot ./small.ps
written up sub/../small.ps

run_case "the control file saved over the reflection file, then over its hard link" \
  $'menu 40033\nmenu 40027\nanswer 1 "'"$work/d.1/small.ps"$'"\nanswer 1\nmenu 40027\nanswer 1 "'"$work/d.1/hard.inp"$'"\nmenu 40024' \
  "$work/d.1/small.inp"
expect_status 0
refused "$work/d.1/small.ps" "$work/d.1/small.ps"
expect_kept
grep -q "File fou small.ps" d.1/hard.inp || fail "the control file was not saved over the hard link"

run_case "a picture under a name of its own" $'menu 40042\nanswer 1 "'"$work/d.1/map.ps"$'"\n'"$quit" "$work/d.1/small.inp"
expect_status 0
expect_no_log "Cannot open file"
head -c 4 d.1/map.ps | grep -q '%!PS' || fail "no picture was written under a name of its own"

printf 'any\nGrid\n 4 5 6 90 90 90\n 2 1 1 0 0 0 0 0 0\n 1.5 2.5\n' >d.1/grid.map
cp d.1/grid.map grid.copy
ln -s grid.map d.1/grid.bin
run_case "a .map grid whose binary map is a link to it" $'answer 1\nmenu 40024' "$work/d.1/grid.map"
expect_status 0
refused "$work/d.1/grid.bin" "$work/d.1/grid.map"
cmp -s grid.copy d.1/grid.map || fail "the grid was changed"
# orvast's own refusal: the job's reflection file named like orvast's listing (small.fout). The
# box says why orvast refused the run, and the reflection file keeps its bytes.
mkdir -p run.1
sed "s|^ File fou small.fou| File fou small.fout|" "$inp" >run.1/small.inp
cp "$fou" run.1/small.fout
run_case "orvast's run refused" $'answer 1\nmenu 40024' "$work/run.1/small.inp"
expect_status 0
expect_log "box Error Message | Error executing Fourier Calculations: Cannot open file 'small.fout': it would replace the input file 'small.fout' of this run, which is left as it was"
cmp -s "$fou" run.1/small.fout || fail "the reflection file was changed"
[ ! -e run.1/small.bin ] || fail "a map was written by the refused run"
# orvast's run ended by a lack of memory, whose line is all orvast says: the box says it too.
# orvast is a stand-in beside a copy of nelvin that says orvast's line and ends as orvast does.
mkdir -p bin run.2
cp "$exe" bin/nelvin
cp "$inp" "$fou" run.2/
memory=' => Not enough memory for this job: the run stops here (files being written are left as they were)'
printf '#!/bin/sh\necho "%s"\nexit 1\n' "$memory" >bin/orvast
chmod +x bin/orvast
exe="$work/bin/nelvin" run_case "orvast out of memory" $'answer 1\nmenu 40024' "$work/run.2/small.inp"
expect_status 0
expect_log "box Error Message | Error executing Fourier Calculations: ${memory# => }"
finish_work
echo "nelvin refused each write over a file its job reads, and said why orvast refused or ended its run"
