#!/usr/bin/env bash
# gvandrosk run as a user runs it, through its executable on a 1600 x 1000 display with a
# window manager: the main window and the listing's text window opened from the tool bar
# lie wholly on the screen, title bars included (the text window stood past the bottom
# edge), with no label, button or group title cut; Exit ends the program.
#   gvandrosk_on_screen.sh PATH_TO_GVANDROSK
exe="$1"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
printf 'TITLE mn\nSPGR  P 21/c\nKVEC   0.5000  0.0000  0.0000 Y \nBASIR\nATOM Mn1  Mn1   0.10000  0.20000  0.30000\n' >mn.smb
printf 'listing\n' >mn.bsr
run_case "listing window" $'toolbar 40012\nwindows\nshot gvandrosk_listing\nclose 0\nmenu 40004' "$work/mn.smb"
expect_status 0
expect_windows_on_screen
[ "$(log_count "geometry ")" -eq 2 ] || fail "not the main and the text window: $(grep '^geometry ' log.txt | tr '\n' ';')"
expect_log "shows Vandrosk Text Editor | listing"
finish_work
echo "gvandrosk: its window and the listing's text window wholly on the screen"
