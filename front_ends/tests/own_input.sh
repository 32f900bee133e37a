#!/usr/bin/env bash
# The front ends' own executables on saves whose file would land on a file the job reads or the
# window loaded: gpilvore's job saved under the name of the reflection file it reads (the job
# naming that file plainly, through ./ or a dotted folder; a link to it) and tervosin's CIF import whose job name
# is a link to the CIF. Each save is refused in the error box naming both files, the program
# goes on (Exit ends it with status 0) and the input keeps its bytes; a hard link of the
# reflection file is written as a file of its own. A job file that is a link to another file
# is refused with the reason (tervosin, gvandrosk). gpilvore's own boxes: a job file that
# cannot be written (the program goes on) and a job file named at its start that is not there
# (the program ends after the box).
#   own_input.sh TERVOSIN GPILVORE GVANDROSK JOBS_FOLDER
tervosin="$1"
gpilvore="$2"
gvandrosk="$3"
jobs="$4"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
mkdir -p d.1/sub
printf '   1   0   0  100.0   1.0\n' >d.1/data.hkl
cp d.1/data.hkl data.kept
printf 'another file\n' >d.1/other.txt
expect_kept() {
  cmp -s data.kept d.1/data.hkl || fail "the reflection file was changed"
  [ "$(cat d.1/other.txt)" = "another file" ] || fail "the file behind the link was changed"
  [ -z "$(find . -name '.*.tmp')" ] || fail "a temporary file was left: $(find . -name '.*.tmp')"
}
replace() { echo "box Error Message | Cannot open file '$1': it would replace the input file '$2' of this run, which is left as it was"; }
link_reason() { echo "box Error Message | The file $1 cannot be written: it is a symbolic link to other.txt: only a regular file is replaced, so the link and the file it points to are left as they are (write the output under a name of its own, or remove the link)"; }

# saved NAME INPFIL ANSWER: gpilvore's job reading INPFIL saved as ANSWER, refused (the file
# dialog gives a name back in its plain spelling: the job's own names another spelling).
exe="$gpilvore"
red() { printf 'TITLE own\nINPFIL %s\nOUTFIL abc\nCELL 5.4 7.1 12.2 90 104 120\nSPGR P 21/c\nWAVE 0.84\nHKL_T 4\n' "$1" >d.1/abc.red; }
saved() {
  red "$2"
  run_case "gpilvore: $1" $'menu 40005\nanswer 1 "'"$3"$'"\nanswer 1\nmenu 40007' "$work/d.1/abc.red"
  expect_status 0
  expect_log "$(replace "$3" "$2")"
  expect_kept
}
saved "the job saved as its reflection file" data.hkl "$work/d.1/data.hkl"
saved "the reflection file named through ./" ./data.hkl "$work/d.1/data.hkl"
saved "the reflection file named through a dotted folder" sub/../data.hkl "$work/d.1/data.hkl"
ln -s data.hkl d.1/lk.red
saved "the job saved as a link to its reflection file" data.hkl "$work/d.1/lk.red"
[ -L d.1/lk.red ] || fail "the link was replaced"
ln d.1/data.hkl d.1/hard.red
run_case "gpilvore: the job saved as a hard link of its reflection file" \
  $'menu 40005\nanswer 1 "'"$work/d.1/hard.red"$'"\nmenu 40007' "$work/d.1/abc.red"
expect_status 0
expect_no_log "box Error Message"
expect_kept
grep -q '^INPFIL data.hkl' d.1/hard.red || fail "no job was written over the hard link"
mkdir d.1/locked.red
run_case "gpilvore: the job saved under the name of a folder" \
  $'menu 40005\nanswer 1 "'"$work/d.1/locked.red"$'"\nanswer 1\nmenu 40007' "$work/d.1/abc.red"
expect_status 0
expect_log "box Error Message | Save procedure was impossible for the Input Pilvore File! The file locked.red \
cannot be written: Is a directory"
[ -d d.1/locked.red ] || fail "the folder was replaced"
run_case "gpilvore: started on a job file that is not there" $'answer 1' "$work/d.1/none.red"
expect_status 1
expect_log "box Error Message | Cannot Found the Input Pilvore File!"

exe="$tervosin"
cp "$jobs/tervosin/import_cif_in_a_deep_folder/user/catio3.cif" d.1/catio3.cif
cp d.1/catio3.cif cif.kept
ln -s catio3.cif d.1/catio3_cfl.cfl
run_case "tervosin: the imported job a link to the CIF" $'menu 40013\nanswer 1 "'"$work/d.1/catio3.cif"$'"\nanswer 1\nmenu 40004'
expect_status 0
expect_log "$(replace catio3_cfl.cfl "$work/d.1/catio3.cif")"
cmp -s cif.kept d.1/catio3.cif || fail "the CIF file was changed"
[ -L d.1/catio3_cfl.cfl ] || fail "the link was replaced"
rm d.1/catio3_cfl.cfl
ln -s other.txt d.1/catio3_cfl.cfl
run_case "tervosin: the imported job a link to another file" $'menu 40013\nanswer 1 "'"$work/d.1/catio3.cif"$'"\nanswer 1\nmenu 40004'
expect_status 0
expect_log "$(link_reason catio3_cfl.cfl)"
expect_kept

exe="$gvandrosk"
cp "$jobs/gvandrosk/save_in_its_folder/user/mn.smb" d.1/mn.smb
ln -s other.txt d.1/lk.smb
run_case "gvandrosk: the job saved as a link to another file" $'type 1002 "lk"\nmenu 40008\nanswer 1\nmenu 40004' "$work/d.1/mn.smb"
expect_status 0
expect_log "$(link_reason lk.smb)"
expect_kept
finish_work
echo "the front ends refused each save that would replace a file of the job"
