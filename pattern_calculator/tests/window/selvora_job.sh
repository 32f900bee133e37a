#!/usr/bin/env bash
# The calculator run as a user runs it, through its executable on a real display: View
# Results before any job looks for the listing of a blank code and says that ".powder" does
# not exist; Help > About, Help > Manual and File > Print (before and after a calculation, with
# a stand-in lp on PATH that would keep what it got) do nothing: no box, nothing printed; a
# calculation whose plot program is not installed says so, naming it; the window stands wholly
# on the screen.
#   selvora_job.sh PATH_TO_SELVORA
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_deep_work  # a job folder of 300 characters and more
unset KORVALIN
# A PATH without the plot program, with a stand-in spooler first.
mkdir -p "$work/spool"
printf '#!/bin/sh\ncp "$1" "%s/spool/printed"\n' "$work" >"$work/spool/lp"
chmod +x "$work/spool/lp"
export PATH="$work/spool:/usr/bin:/bin"
steps='windows
menu 40013
answer 1
menu 40012
menu 40011
menu 40014
answer 1 "'"$work"'/SrTiO3_Template.cfl"
menu 40007
cell 1019 2,1 "0.05"
menu 40009
answer 1
menu 40007
menu 40012
menu 40011
windows
shot selvora_after_help_and_print
menu 40008'
run_case "help, print and the plot program" "$steps"
expect_status 0
expect_windows_on_screen
# The only boxes: the missing listing and the plot program that is not there.
expect_log "box Information Message | The file .powder does not exist!"
expect_log "box Error Message | The plot program tavimore-2006 could not be started on SrTiO3_Template_selvora.dat: it is not installed or not on the PATH."
[ "$(grep -c '^box ' log.txt)" -eq 2 ] || fail "other boxes came: $(grep '^box ' log.txt | tr '\n' ';')"
grep -q '^print \|^help ' log.txt && fail "a file was printed or a manual shown: $(grep '^print \|^help ' log.txt | tr '\n' ';')"
[ -e "$work/spool/printed" ] && fail "the spooler got a file"
[ -s SrTiO3_Template.powder ] || fail "no listing was written"
[ -s SrTiO3_Template_selvora.dat ] || fail "no pattern file was written"
finish_work
echo "selvora's View Results named the missing listing, Help and Print did nothing, the plot program was named"
