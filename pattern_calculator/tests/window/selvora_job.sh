#!/usr/bin/env bash
# The calculator run as a user runs it, through its executable on a real display: View
# Results before any job looks for the listing of a blank code and says that ".powder" does
# not exist; Help > About, Help > Manual and File > Print (before and after a calculation, with
# a stand-in lp on PATH that would keep what it got) do nothing: no box, nothing printed; a
# calculation whose plot program is not installed says so, naming it, and one whose plot program
# is there leaves no zombie of it once it ends; the window stands wholly on the screen.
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
grep -q '^print \|^help ' log.txt &&
  fail "a file was printed or a manual shown: $(grep '^print \|^help ' log.txt | tr '\n' ';')"
[ -e "$work/spool/printed" ] && fail "the spooler got a file"
[ -s SrTiO3_Template.powder ] || fail "no listing was written"
[ -s SrTiO3_Template_selvora.dat ] || fail "no pattern file was written"

# The plot program it starts and does not wait for is reaped as it ends, while selvora goes on:
# no zombie of it stays until selvora ends. A stand-in on PATH notes its process number.
mkdir -p "$work/plot"
printf '#!/bin/sh\necho $$ >"%s/plot.part" && /bin/mv "%s/plot.part" "%s/plot.pid"\n' "$work" "$work" "$work" \
  >"$work/plot/tavimore-2006"
chmod +x "$work/plot/tavimore-2006"
export PATH="$work/plot:/usr/bin:/bin"
rm -f SrTiO3_Template.cfl "$work/plot.pid"
steps=$'windows\nmenu 40014\nanswer 1 "'"$work"$'/SrTiO3_Template.cfl"\ncell 1019 2,1 "0.05"\nmenu 40009'
for _ in $(seq 400); do steps+=$'\nwindows'; done
start_case "the plot program ends" "$steps"$'\nmenu 40008'
state() { read -r _ _ s _ <"/proc/$1/stat" 2>/dev/null && echo "$s"; }
plot=
for _ in $(seq 24000); do
  [ -z "$plot" ] && [ -s "$work/plot.pid" ] && plot=$(cat "$work/plot.pid")
  [ -n "$plot" ] && [ ! -e "/proc/$plot" ] && break
  case "$(state "$pid")" in "" | Z) break ;; esac  # selvora has ended
  sleep 0.005
done
case "$(state "$pid")" in
  "" | Z) fail "selvora ended before the plot program it started${plot:+ ($plot, $(state "$plot"))} was reaped" ;;
esac
[ -n "$plot" ] || fail "the plot program was not started"
end_case TERM
finish_work
echo "selvora's View Results named the missing listing, Help and Print did nothing, the plot program was named and reaped"
