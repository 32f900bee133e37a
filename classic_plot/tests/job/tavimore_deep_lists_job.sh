#!/usr/bin/env bash
# The lists the program writes under whole names, run as a user runs it in a job folder of
# 340 characters and more (headless, the steps from a kit script): Tools > hkl list generation
# writes gen_hkl.out and gen_hkl_out.txt there, each its own list, and names both whole; a peak
# search on a pattern of another folder, saved from the Points menu as "peaks" in the job
# folder (whose path holds the scratch folder's dot), is written there as peaks.aps, and the
# next save starts there. Nothing is written beside the job
# folder.
#   tavimore_deep_lists_job.sh PATH_TO_TAVIMORE
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work" QT_QPA_PLATFORM=offscreen
job="$work/jobs"
while [ ${#job} -lt 340 ]; do job="$job/a_job_folder_of_a_deep_tree"; done
mkdir -p "$job" "$work/data"
cd "$job" || fail "the folder $job cannot be made"
quit=$'menu 16385\nanswer 6'

run_case "hkl lists in a deep folder" $'menu 1006\nclick 23\nanswer 1\n'"$quit"
expect_status 0
[ "$(head -n 1 "$job/gen_hkl.out" 2>/dev/null)" = " HKL list generation:" ] || fail "no gen_hkl.out in the job folder"
[ "$(head -n 1 "$job/gen_hkl_out.txt" 2>/dev/null)" = "!HKL list generation:" ] || fail "no gen_hkl_out.txt in the job folder"
grep -Fxq "!         2theta(deg)    h   k   l" "$job/gen_hkl_out.txt" || fail "gen_hkl_out.txt does not hold its own list"
expect_log "box Tavimore message: | hkl list stored in the $job/gen_hkl.out and $job/gen_hkl_out.txt file | style 0"
[ "$(ls "$(dirname "$job")")" = "$(basename "$job")" ] || fail "files beside the job folder: $(ls "$(dirname "$job")")"

# Three peaks on a flat background, in a folder of its own.
awk 'BEGIN { for (i = 0; i < 1001; i++) { x = 20 + 0.02 * i; y = 100
               for (k = 0; k < 3; k++) { d = (x - (25 + 6 * k)) / 0.08; y += 2000 * exp(-d * d / 2) }
               printf "%10.3f %10.1f\n", x, y } }' >"$work/data/peaks.xy"
steps=$'menu 401\nclick 15\nanswer 1\nmenu 402\n'"answer 1 \"$job/peaks\""$'\nmenu 402\nanswer 0\n'"$quit"$'\nanswer 7'
run_case "peak list saved in a deep folder" "$steps" "$work/data/peaks.xy" 1
expect_status 0
expect_log "box Tavimore message: Automatic peaks search results: |   3 peaks have been found | style 0"
[ "$(head -n 1 "$job/peaks.aps" 2>/dev/null)" = "! data file: peaks.xy" ] || fail "no peaks.aps in the job folder"
[ "$(grep -c '^ ' "$job/peaks.aps")" -eq 3 ] || fail "peaks.aps does not hold the three peaks"
expect_log "file Save results of peak search (*.APS) | *.APS|*.APS| | 0 | dir $work/data/"
expect_log "file Save results of peak search (*.APS) | *.APS|*.APS| | 0 | dir $job/"
[ "$(ls "$(dirname "$job")")" = "$(basename "$job")" ] || fail "files beside the job folder: $(ls "$(dirname "$job")")"
finish_work
echo "tavimore wrote its reflection and peak lists whole in a job folder of ${#job} characters"
