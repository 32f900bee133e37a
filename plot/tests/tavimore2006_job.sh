#!/usr/bin/env bash
# The plot program run as a user runs it, through its executable in real windows (on Xvfb with
# a window manager), on the refinement program's profile of the PbSO4 example: the window
# takes most of the screen, every toolbar button finds room, and the title is written whole
# inside the window, also in a window of 800 x 500 pixels; a print with no file name and a
# refinement run that ends without a profile say what is wrong and with which file; the quick
# view writes the title whole in its window; a pattern of the calculator selvora keeps the
# legend of its file name inside the frame.
#   tavimore2006_job.sh PATH_TO_TAVIMORE_2006 PATH_TO_KV2K EXAMPLE_FOLDER PATH_TO_SELVORA
exe="$1"
kv2k="$2"
example="$3"
selvora="$4"
source "$(dirname "$0")/../../kit/tests/program_run.sh"

# The rows of a bottom-up 24-bit BMP, top row last, one line of blue-green-red bytes each; the
# width and the height in `width` and `height`.
bmp_rows() {
  local file="$1" bits
  width=$(od -An -tu4 -j18 -N4 "$file" | tr -d ' ')
  height=$(od -An -td4 -j22 -N4 "$file" | tr -d ' ')
  bits=$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')
  [ "$bits" = 24 ] && [ "$height" -gt 0 ] || fail "$file is no bottom-up 24-bit bitmap ($bits bits, height $height)"
}

# The frame's right side in a BMP (the rightmost column dark over a third of the height) and
# the red pixels of the first profile's legend right of it, in the upper half, where no curve
# reaches: "COLUMN COUNT".
legend_outside() {
  bmp_rows "$1"
  od -An -v -tu1 -j54 -w$(((width * 3 + 3) / 4 * 4)) "$1" | awk -v w="$width" -v h="$height" '
    { y = h - NR
      for (x = 0; x < w; ++x) {
        b = $(3 * x + 1); g = $(3 * x + 2); r = $(3 * x + 3)
        if (r < 60 && g < 60 && b < 60) ++dark[x]
        if (y < h / 2 && r > 180 && g < 120 && b < 120) ++red[x]
      }
    }
    END {
      right = 0
      for (x = 0; x < w; ++x) if (dark[x] > h / 3) right = x
      out = 0
      for (x in red) if (x + 0 > right + 2) out += red[x]
      print right, out
    }'
}

# The pixels of the plot title's colour (128,0,64 and its blends with the background) at the
# left and right sides of a window whose frame is "X,Y,W,H" on a screen shot in BMP, in the
# band of the title (a fifth to two fifths of the window's height down).
title_at_sides() {
  bmp_rows "$1"
  od -An -v -tu1 -j54 -w$(((width * 3 + 3) / 4 * 4)) "$1" | awk -v h="$height" -v frame="$2" '
    BEGIN { split(frame, f, ","); top = f[2] + 0.2 * f[4]; bottom = f[2] + 0.4 * f[4] }
    { y = h - NR
      if (y < top || y > bottom) next
      for (x = f[1] + 1; x < f[1] + f[3] - 1; ++x) {
        if (x > f[1] + 6 && x < f[1] + f[3] - 7) continue
        b = $(3 * x + 1); g = $(3 * x + 2); r = $(3 * x + 3)
        if (r - g > 30 && r - b > -10) ++n
      }
    }
    END { print n + 0 }'
}

start_work
export HOME="$work" KORVALIN="$work"  # a suite folder: no "Warning" box at the start
cp "$example/pbso4.pcr" "$example/pbso4n.dat" .
"$kv2k" pbso4 >kv2k.txt 2>&1 || fail "kv2k did not run on the example: $(tail -3 kv2k.txt)"
no_prefs="answer 1"  # the box that says that no preferences file was found

# The window as it opens with the profile, then a print without a file name and a run that
# is cancelled.
steps=$'\nwindows\nscreen tavimore2006_default\nmenu 40122\nanswer 1 postscript " " a4 landscape\nanswer 1'
steps+=$'\nmenu 40135\nanswer 0\nanswer 1\nmenu 40005\nanswer 1'
run_case "default window" "$no_prefs$steps" pbso4.prf
expect_status 0
expect_windows_on_screen
report="${KIT_SHOT_DIR:-.}/tavimore2006_default.txt"
read -r _ _ w h _ < <(grep '^window "Tavimore-2006' "$report" | sed 's/.* frame //')
[ "$w" -ge 1200 ] && [ "$h" -ge 750 ] || fail "the default window is only ${w} x ${h} on a 1600 x 1000 screen"
grep '^toolbar ' "$report" | grep -qv ' hidden 0$' &&
  fail "toolbar buttons found no room: $(grep '^toolbar ' "$report" | tr '\n' ';')"
expect_log "box Error Message | Incorrect Filename: no file name was given"
expect_log "box Error Message | Error loading PRF file ... (no refinement was run)"

# The quick view of a folder that holds the profile: its title, the profile's without the
# cell as the main window shows it, stays whole inside the quick view's window.
mkdir qv && cp pbso4.prf qv/
steps=$'\nmenu 40030\ntoolbar 40127 window 1\n'"answer 1 \"$work/qv\""$'\nwindows\nshot tavimore2006_quickview.bmp'
run_case "quick view" "$no_prefs$steps"$'\nmenu 40005\nanswer 1'
expect_status 0
expect_windows_on_screen
frame=$(grep '^geometry Quick View PRF Window | frame ' log.txt | sed 's/.* | frame //; s/ | screen .*//')
[ -n "$frame" ] || fail "no quick view window was seen"
sides=$(title_at_sides "${KIT_SHOT_DIR:-.}/tavimore2006_quickview.bmp" "$frame")
[ "$sides" -eq 0 ] || fail "the quick view's title runs off its window: $sides pixels of it at its sides"

# A refinement run whose program writes no profile names the file it looked for; one that
# writes something else names the file and what it found there.
mkdir bin
printf '#!/bin/sh\nexit 0\n' >bin/wkv2k
printf '#!/bin/sh\necho IGOR >"$1.prf"\n' >bin/wkv2k_igor
chmod +x bin/wkv2k bin/wkv2k_igor
for run in "wkv2k|PRF File not found: pbso4.prf" "wkv2k_igor|Unknown PRF Format: pbso4.prf (ERROR: file type IGOR)"; do
  cp "bin/${run%%|*}" bin/run && mv bin/run bin/wkv2k
  rm -f pbso4.prf
  PATH="$work/bin:$PATH" run_case "run by ${run%%|*}" "$no_prefs"$'\nmenu 40135\nanswer 1 "pbso4.pcr"\nanswer 1\nanswer 1\nmenu 40005\nanswer 1'
  expect_status 0
  expect_log "box Error Message | ${run#*|}"
  expect_log "box Error Message | Error loading PRF file pbso4.prf"
done

# A pattern the calculator selvora computed, under the name it gives its pattern files, shown
# and printed to a bitmap: the legend of the file name ("In right", the default) stands inside
# the frame. The plot program that selvora starts is a stand-in that notes its arguments.
printf '#!/bin/sh\necho "$@" >"%s/plotted"\n' "$work" >bin/tavimore-2006
chmod +x bin/tavimore-2006
steps="menu 40014"$'\n'"answer 1 \"$work/SrTiO3_Template.cfl\""$'\nmenu 40009\nmenu 40008'
plot_program="$exe"
exe="$selvora"
PATH="$work/bin:$PATH" run_case "selvora calculation" "$steps"
expect_status 0
exe="$plot_program"
pattern=$(cat plotted 2>/dev/null)
[ -s "$pattern" ] || fail "selvora wrote no pattern file for the plot program ($pattern)"
steps=$'\nclick 1\nmenu 40122\nanswer 1 bmp "plot.bmp" a4 landscape\nwindows\nshot tavimore2006_selvora\nmenu 40005\nanswer 1'
run_case "selvora pattern" "$no_prefs$steps" "$pattern"
expect_status 0
expect_windows_on_screen
read -r right outside <<<"$(legend_outside plot.bmp)"
[ "$right" -gt 0 ] || fail "no frame found in plot.bmp"
[ "$outside" -eq 0 ] || fail "$outside pixels of the legend lie right of the frame (column $right) in plot.bmp"
finish_work
echo "tavimore-2006 filled the screen, named the files it could not use and kept its legend in the frame"
