#!/usr/bin/env bash
# The calculator run as a user runs it, through its executable on a real display: View
# Results before any job says that there is none yet, Help >
# About and Help > Manual answer (without KORVALIN the manual cannot be found and the box
# says why), File > Print says when there is nothing to print and hands the listing to the
# spooler (a stand-in lp that keeps what it gets), and a calculation whose plot program is not
# installed says so, naming it; the window stands wholly on the screen.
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
answer 1
menu 40011
answer 1
menu 40014
answer 1 "'"$work"'/SrTiO3_Template.cfl"
menu 40007
answer 1
cell 1019 2,1 "0.05"
menu 40009
answer 1
menu 40007
menu 40008'
run_case "help, print and the plot program" "$steps"
expect_status 0
expect_windows_on_screen
expect_log "box Information Message | Selvora: Powder Pattern Calculator of the Korvalin Suite. It computes the powder diffraction pattern of a structure and shows it with tavimore-2006."
expect_log "box Information Message | No manual can be shown: the environment variable KORVALIN, which names the folder of the Korvalin Suite, is not set."
expect_log "box Information Message | There is no job yet: run Pattern Calculation first."
expect_no_log "The file .powder"
expect_log "box Information Message | Nothing to print: the file SrTiO3_Template.powder does not exist (run Pattern Calculation first)."
expect_log "box Error Message | The plot program tavimore-2006 could not be started on SrTiO3_Template_selvora.dat: it is not installed or not on the PATH."
expect_log "print SrTiO3_Template.powder"
cmp -s "$work/spool/printed" SrTiO3_Template.powder || fail "the spooler did not get the listing"
[ -s SrTiO3_Template_selvora.dat ] || fail "no pattern file was written"
finish_work
echo "selvora's help, print and plot commands answered"
