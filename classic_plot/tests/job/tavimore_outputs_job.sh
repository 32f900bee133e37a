#!/usr/bin/env bash
# The program's writes set against the pattern it has loaded, through its executable
# (headless, the steps from a kit script): a pattern of three peaks is loaded from a folder
# with a dot in its name and searched, then the peak list, the plot files (.PGF, .TVM), the
# bitmap and the printed page (File > Print, whose page the kit writes) are each aimed at the
# pattern under one spelling of its name (the same name, ./ and /./, a walk out of its folder
# and back, the whole path, a symbolic link to it). Every one is refused in the message box
# naming both files, and the pattern keeps its bytes. The search's own peak.aps over a loaded
# pattern of that name is refused too. A hard link to the pattern is another name: the list
# written there is a new file, and the pattern is left as it was. A page printed under a new
# name is written; one refused at a symbolic link to another file says why. A file the run
# wrote and loaded takes only the kind of write that made it.
#   tavimore_outputs_job.sh PATH_TO_TAVIMORE
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work" QT_QPA_PLATFORM=offscreen
mkdir data.d
awk 'BEGIN { for (i = 0; i < 1001; i++) { x = 20 + 0.02 * i; y = 100
               for (k = 0; k < 3; k++) { d = (x - (25 + 6 * k)) / 0.08; y += 2000 * exp(-d * d / 2) }
               printf "%10.3f %10.1f\n", x, y } }' >data.d/peaks.xy
cp data.d/peaks.xy original.xy
ln -s data.d/peaks.xy link.xy
search=$'menu 401\nclick 15\nanswer 1\n'
quit=$'menu 16385\nanswer 6\nanswer 7'

for spelling in "data.d/peaks.xy" "./data.d/./peaks.xy" "data.d/../data.d/peaks.xy" "$work/data.d/peaks.xy" "link.xy"; do
  chosen="answer 1 \"$spelling\""$'\nanswer 1\n'
  run_case "outputs named $spelling" \
    "${search}menu 402"$'\n'"${chosen}menu 126"$'\n'"${chosen}menu 125"$'\n'"${chosen}menu 134"$'\n'"${chosen}menu 130"$'\n'"$chosen$quit" \
    data.d/peaks.xy 1
  expect_status 0
  refusal="box Tavimore message: | Cannot open file '$spelling': it would replace the input file 'data.d/peaks.xy' of this run, which is left as it was | style 48"
  [ "$(log_count "$refusal")" -eq 5 ] || fail "$(log_count "$refusal") of the 5 writes were refused"
  cmp -s data.d/peaks.xy original.xy || fail "the loaded pattern was changed"
  [ -L link.xy ] || fail "the symbolic link was replaced"
done

# The search's list under its fixed name, over a loaded pattern of that name.
cp original.xy peak.aps
run_case "peak.aps loaded" "$search$quit" peak.aps 1
expect_status 0
expect_log "box Tavimore message: | Cannot open file 'peak.aps': it would replace the input file 'peak.aps' of this run, which is left as it was | style 48"
cmp -s peak.aps original.xy || fail "the loaded peak.aps was replaced by the search's list"

# A hard link: the list is written there, a new file, and the pattern is as it was.
ln data.d/peaks.xy hard.xy
run_case "list over a hard link" "${search}menu 402"$'\nanswer 1 "hard.xy"\n'"$quit" data.d/peaks.xy 1
expect_status 0
expect_no_log "Cannot open file"
[ "$(head -n 1 hard.xy)" = "! data file: peaks.xy" ] || fail "the list was not written over the hard link"
cmp -s data.d/peaks.xy original.xy || fail "the pattern behind the hard link was changed"
# A page printed under a new name, in the pattern's folder: written, the pattern as it was. One
# printed onto a symbolic link to another file is not written, and says why in the box.
echo "older page" >older.ps
ln -s older.ps page_link.ps
run_case "print to a new name" $'menu 130\nanswer 1 "data.d/page.ps"\nmenu 130\nanswer 1 "page_link.ps"\nanswer 1\n'"$quit" \
  data.d/peaks.xy 1
expect_status 0
[ "$(head -c 4 data.d/page.ps 2>/dev/null)" = "%!PS" ] || fail "the page was not printed to data.d/page.ps"
cmp -s data.d/peaks.xy original.xy || fail "the pattern was changed by the print"
[ "$(log_count "box Tavimore message: | Cannot open file 'page_link.ps': it is a symbolic link to older.ps")" -eq 1 ] ||
  fail "the page refused at a symbolic link was not said in a box"
[ "$(cat older.ps)" = "older page" ] && [ -L page_link.ps ] || fail "the link or its file was changed"
expect_no_log "it would replace the input file"

# A pattern the run wrote itself (Save Sup) and then opened is no output of a page or a plot
# file: Print and Save Tvm onto it are refused and it keeps its bytes. The resolution curve,
# written, loaded and calculated again with another U, is written anew, and a page onto it is
# refused.
caglioti() { printf 'menu 623\ntype 4 "%s"\ntype 6 "-0.0201"\ntype 8 "0.0129"\ntype 10 "0.0025"\ntype 12 "10.5"\ntype 14 "150.7"\nclick 15\nanswer 1\n' "$1"; }
saved=$'menu 117\nanswer 1 "s.xy"\nanswer 1\nmenu 101\ncheck 3 1\nclick 19\nanswer 1 "s.xy"\n'
onto_saved=$'menu 130\nanswer 1 "s.xy"\nanswer 1\nmenu 125\nanswer 1 "s.xy"\nanswer 1\n'
run_case "the run's own files loaded" \
  "$saved$onto_saved$(caglioti 0.0146)"$'\n'"$(caglioti 0.0300)"$'\nmenu 130\nanswer 1 "caglioti.xy"\nanswer 1\n'"$quit" \
  data.d/peaks.xy 1
expect_status 0
expect_log "box Tavimore message: | The s.xy has been created | style 0"
refusal="box Tavimore message: | Cannot open file 's.xy': it would replace the input file 's.xy' of this run, which is left as it was | style 48"
[ "$(log_count "$refusal")" -eq 2 ] || fail "$(log_count "$refusal") of the print and the plot file onto s.xy were refused"
[ "$(sed -n 3p s.xy)" = "!  Saved as Sup. File in Tavimore" ] || fail "the saved pattern s.xy was replaced"
[ "$(log_count 'box Tavimore message: | Resolution fonction FWHM = f(theta) is stored in the "caglioti.xy" file')" -eq 2 ] ||
  fail "the resolution curve was not written twice"
grep -q "U =  0.0300" caglioti.xy || fail "the recalculated resolution curve was not written over the loaded one"
expect_log "box Tavimore message: | Cannot open file 'caglioti.xy': it would replace the input file 'caglioti.xy' of this run, which is left as it was | style 48"
grep -q "^%!PS" caglioti.xy && fail "the page replaced the resolution curve"
finish_work
echo "tavimore refused every write over its loaded pattern, printed to a new name and wrote beside a hard link"
