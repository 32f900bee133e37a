#!/usr/bin/env bash
# kiprel's own executable exporting its picture (job.ps, job.emf) onto a file of the job: the
# reflection file named job.ps (in the job as it is, through ./ and through a dotted folder),
# the angle file named job.ps, and job.emf a link to the job itself. Each export is refused in
# the error box naming both files, the program goes on to its Exit (status 0) and the job's
# files keep their bytes. A picture under a name of its own is written, and one over a hard link
# of the reflection file leaves the reflection file as it was. A reflection file named through
# a bind mount of the job's folder is refused too (in a mount namespace of the test's own,
# where the machine gives one).
#   kiprel_own_input.sh PATH_TO_KIPREL INPUT_DATA_FOLDER
exe="$1"
data="$2"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
own_mount_namespace --optional "$@"
start_work
mkdir -p home d.1/sub
export HOME="$work/home"
hkl="$data/hkl_ten_lines/ten.hkl"
ang="$data/geometry4_angles/a.ang"
cell=$'CELL 5.0 5.0 5.0 90 90 90\nSPGR P 1\n'

# exported NAME JOB COMMAND REFUSED INPUT: the job opened, its picture exported, refused.
exported() {
  run_case "$1" $'menu 40007\nanswer 1 "'"$work/d.1/$2"$'"\nmenu '"$3"$'\nanswer 1\nmenu 40113'
  expect_status 0
  expect_log "box Error Message | Cannot open file '$4': it would replace the input file '$5' of this run, which is left as it was"
}
kept() { cmp -s "$1" "d.1/$2" || fail "the job's file $2 was changed"; }

for job in "job job.ps" "dot ./dot.ps" "up sub/../up.ps"; do
  set -- $job
  cp "$hkl" "d.1/$1.ps"
  printf '%sHKLFIL %s\n' "$cell" "$2" >"d.1/$1.cfl"
  exported "the reflection file named $2" "$1.cfl" 40008 "$1.ps" "$2"
  kept "$hkl" "$1.ps"
done

cp "$ang" d.1/ang.ps
printf '%sWAVE 1.0\nDIFGEOM 4\nANGFIL ang.ps\n' "$cell" >d.1/ang.cfl
cp d.1/ang.cfl ang.copy
exported "the angle file named ang.ps" ang.cfl 40008 ang.ps ang.ps
kept "$ang" ang.ps

ln -s job.cfl d.1/job.emf
printf '%sHKLFIL job.ps\n' "$cell" >job.copy
exported "job.emf a link to the job" job.cfl 40009 job.emf job.cfl
kept job.copy job.cfl
[ -L d.1/job.emf ] || fail "the link was replaced"

cp "$hkl" d.1/hard.hkl
ln d.1/hard.hkl d.1/hard.ps
printf '%sHKLFIL hard.hkl\n' "$cell" >d.1/hard.cfl
run_case "a picture over a hard link of the reflection file" \
  $'menu 40007\nanswer 1 "'"$work/d.1/hard.cfl"$'"\nmenu 40008\nmenu 40113'
expect_status 0
expect_no_log "Cannot open file"
kept "$hkl" hard.hkl
head -c 4 d.1/hard.ps | grep -q '%!PS' || fail "no picture was written over the hard link"
# The reflection file named through a bind mount of the job's folder: the picture of the job
# (its own folder's bound.ps) is refused, the reflection file kept.
if [ -n "${KV_OWN_MOUNTS:-}" ]; then
  mkdir data
  bind_folder data view
  cp "$hkl" data/bound.ps
  printf '%sHKLFIL ../view/bound.ps\n' "$cell" >data/bound.cfl
  run_case "the reflection file through a bound folder" $'menu 40007\nanswer 1 "'"$work/data/bound.cfl"$'"\nmenu 40008\nanswer 1\nmenu 40113'
  expect_status 0
  expect_log "box Error Message | Cannot open file 'bound.ps': it would replace the input file '../view/bound.ps' of this run, which is left as it was"
  cmp -s "$hkl" data/bound.ps || fail "the reflection file was changed through the bound folder"
fi
finish_work
echo "kiprel refused each picture that would replace a file of its job"
