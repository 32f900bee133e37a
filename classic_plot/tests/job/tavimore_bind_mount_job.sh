#!/usr/bin/env bash
# The pattern's folder reached through a bind mount, in a mount namespace of the test's own
# (skipped where the machine gives none): the peak list, a plot file and the printed page aimed
# at the loaded pattern by its name in the bound folder are each refused in the message box,
# and the pattern keeps its bytes; a new name there is written.
#   tavimore_bind_mount_job.sh PATH_TO_TAVIMORE
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
own_mount_namespace "$@"
start_work
export HOME="$work" TAVIMORE="$work" QT_QPA_PLATFORM=offscreen
mkdir data
awk 'BEGIN { for (i = 0; i < 1001; i++) { x = 20 + 0.02 * i; y = 100
               for (k = 0; k < 3; k++) { d = (x - (25 + 6 * k)) / 0.08; y += 2000 * exp(-d * d / 2) }
               printf "%10.3f %10.1f\n", x, y } }' >data/peaks.xy
cp data/peaks.xy original.xy
bind_folder data view
[ -f view/peaks.xy ] || fail "the bound folder does not show the pattern"

chosen=$'answer 1 "view/peaks.xy"\nanswer 1\n'
run_case "outputs in the bound folder" \
  $'menu 401\nclick 15\nanswer 1\nmenu 402\n'"${chosen}menu 125"$'\n'"${chosen}menu 130"$'\n'"${chosen}"$'menu 402\nanswer 1 "view/list.xy"\nmenu 16385\nanswer 6\nanswer 7' \
  data/peaks.xy 1
expect_status 0
refusal="box Tavimore message: | Cannot open file 'view/peaks.xy': it would replace the input file 'data/peaks.xy' of this run, which is left as it was | style 48"
[ "$(log_count "$refusal")" -eq 3 ] || fail "$(log_count "$refusal") of the 3 writes were refused"
cmp -s data/peaks.xy original.xy || fail "the loaded pattern was changed through the bound folder"
[ "$(head -n 1 data/list.xy)" = "! data file: peaks.xy" ] || fail "the list under a new name was not written"
finish_work
echo "tavimore refused every write over its pattern through a bind mount of its folder"
