#!/usr/bin/env bash
# gvandrosk run as a user runs it, through its executable on a 1600 x 1000 display with a
# window manager: the main window and the listing's text window opened from the tool bar
# lie wholly on the screen, title bars included (the text window stood past the bottom
# edge), with no label, button or group title cut; the program's picture (its teal band and
# the yellow arrows of its moments) heads the main window; Exit ends the program.
#   gvandrosk_on_screen.sh PATH_TO_GVANDROSK
exe="$1"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work

# The pixels of the program's picture in the top 200 rows of a window whose frame is
# "X,Y,W,H" on a bottom-up 24-bit BMP screen shot: "TEAL YELLOW".
picture_pixels() {
  local file="$1" width height bits
  width=$(od -An -tu4 -j18 -N4 "$file" | tr -d ' ')
  height=$(od -An -td4 -j22 -N4 "$file" | tr -d ' ')
  bits=$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')
  [ "$bits" = 24 ] && [ "$height" -gt 0 ] || fail "$file is no bottom-up 24-bit bitmap ($bits bits, height $height)"
  od -An -v -tu1 -j54 -w$(((width * 3 + 3) / 4 * 4)) "$file" | awk -v h="$height" -v frame="$2" '
    BEGIN { split(frame, f, ",") }
    { y = h - NR
      if (y < f[2] || y > f[2] + 200) next
      for (x = f[1]; x < f[1] + f[3]; ++x) {
        b = $(3 * x + 1); g = $(3 * x + 2); r = $(3 * x + 3)
        if (r < 60 && g - r > 25 && b - r > 35) ++teal
        if (r > 220 && g > 160 && g < 230 && b < 110) ++yellow
      }
    }
    END { print teal + 0, yellow + 0 }'
}

printf 'TITLE mn\nSPGR  P 21/c\nKVEC   0.5000  0.0000  0.0000 Y \nBASIR\nATOM Mn1  Mn1   0.10000  0.20000  0.30000\n' >mn.smb
printf 'listing\n' >mn.bsr
steps=$'windows\nshot gvandrosk_main.bmp\ntoolbar 40012\nwindows\nshot gvandrosk_listing\nclose 1\nmenu 40004'
run_case "listing window" "$steps" "$work/mn.smb"
expect_status 0
expect_windows_on_screen
# The first look sees the main window, the second the main and the text window.
[ "$(log_count "geometry ")" -eq 3 ] ||
  fail "not the main and the text window: $(grep '^geometry ' log.txt | tr '\n' ';')"
expect_log "shows Vandrosk Text Editor | listing"
frame=$(grep '^geometry Vandrosk Gui Interface | frame ' log.txt | head -1 | sed 's/.* | frame //; s/ | screen .*//')
[ -n "$frame" ] || fail "no main window was seen: $(grep '^geometry ' log.txt | tr '\n' ';')"
read -r teal yellow <<<"$(picture_pixels "${KIT_SHOT_DIR:-.}/gvandrosk_main.bmp" "$frame")"
[ "$teal" -gt 8000 ] && [ "$yellow" -gt 60 ] ||
  fail "the main window's top shows no picture: $teal teal and $yellow yellow pixels"
finish_work
echo "gvandrosk: its window and the listing's text window wholly on the screen"
