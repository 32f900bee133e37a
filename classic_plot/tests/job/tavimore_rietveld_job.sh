#!/usr/bin/env bash
# The classic plot program on the refinement program's own profile file, run as a user runs
# it on a real display: the picture it shows (saved from the File menu) and the one a
# command file exports lay out a Rietveld plot, with the difference curve below the rows of
# reflection tics and inside the frame, the highest observed point under the frame's top and
# the title whole, with the cell and the group after the job's title, and the x range the
# observed points', whatever the reflections' range; a profile file that ends
# early is refused in a box naming the file; the unit-cell dialog shows its labels whole.
#   tavimore_rietveld_job.sh PATH_TO_TAVIMORE PATH_TO_KV2K EXAMPLE_FOLDER
exe="$1"
kv2k="$2"
example="$3"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" TAVIMORE="$work"
cp "$example/pbso4.pcr" "$example/pbso4n.dat" .
"$kv2k" pbso4 >kv2k.txt 2>&1 || fail "kv2k did not run on the example: $(tail -3 kv2k.txt)"
[ -f pbso4.prf ] || fail "kv2k wrote no pbso4.prf"

# What a 24-bit BMP shows, as "TOP BOTTOM TICS BELOW ON_EDGE RED TITLE_CUT": the rows of the
# frame's top and bottom lines (black across most of the width), the lowest row of the green
# tics, the blue pixels between the tics and the frame's bottom and those on or under it,
# the highest row of a red observed point, and 1 when dark title pixels touch a side.
plot_layout() {
  local file="$1" width height bits row
  width=$(od -An -tu4 -j18 -N4 "$file" | tr -d ' ')
  height=$(od -An -td4 -j22 -N4 "$file" | tr -d ' ')
  bits=$(od -An -tu2 -j28 -N2 "$file" | tr -d ' ')
  [ "$bits" = 24 ] && [ "$height" -gt 0 ] || fail "$file is no bottom-up 24-bit bitmap ($bits bits, height $height)"
  row=$(((width * 3 + 3) / 4 * 4))
  od -An -v -tu1 -j54 -w"$row" "$file" | awk -v w="$width" -v h="$height" '
    { y = h - NR
      black = 0
      for (x = 0; x < w; ++x) {
        b = $(3 * x + 1); g = $(3 * x + 2); r = $(3 * x + 3)
        if (r < 60 && g < 60 && b < 60) { ++black; if (x < 3 || x >= w - 3) side[y] = 1 }
        else if (b > 180 && r < 90 && g < 90) blue[y] += 1
        else if (g > 90 && r < 60 && b < 60) { if (y > green) green = y }
        else if (r > 200 && g < 170 && b < 170 && r - g > 50) { if (red == "" || y < red) red = y }
      }
      if (black > 0.4 * w) { if (top == "" || y < top) top = y; if (y > bottom) bottom = y }
    }
    END {
      below = 0; edge = 0; cut = 0
      for (y in blue) {
        if (y + 0 > green && y + 0 < bottom - 1) below += blue[y]
        else if (y + 0 >= bottom - 1) edge += blue[y]
      }
      for (y in side) if (y + 0 < top - 5) cut = 1
      print top, bottom, green, below, edge, red, cut
    }'
}

expect_rietveld_layout() {
  local top bottom tics below edge red cut
  read -r top bottom tics below edge red cut <<<"$(plot_layout "$1")"
  [ -n "$red" ] || fail "$1 shows no frame or no observed point"
  [ "$tics" -lt "$bottom" ] || fail "$1: the tics (row $tics) are not above the frame's bottom ($bottom)"
  [ "$below" -ge 1000 ] || fail "$1: only $below blue pixels lie between the tics and the frame's bottom"
  [ $((edge * 20)) -le "$below" ] || fail "$1: $edge blue pixels lie on the frame's bottom"
  [ "$red" -gt $((top + 2)) ] || fail "$1: the highest observed point (row $red) touches the frame's top ($top)"
  [ "$cut" -eq 0 ] || fail "$1: the title runs off a side of the picture"
}

# The plot as the window shows it, saved as a bitmap and as a plot graph file from the File
# menu. Its title is the profile's whole first line: the job's title, the cell and the group.
title=$(head -n 1 pbso4.prf | sed 's/ *$//')
[ "${#title}" -gt 128 ] || fail "the title of pbso4.prf is only ${#title} characters long"
steps=$'windows\nmenu 134\nanswer 1 "shown.BMP"\nanswer 1\nclick 4\nmenu 126\nanswer 1 "shown.pgf"\nanswer 1'
run_case "profile on the screen" "$steps"$'\nmenu 16385\nanswer 1' pbso4.prf
expect_status 0
expect_windows_on_screen
expect_log "box Tavimore message:  | Bitmap shown.BMP file has been created | style 0"
expect_rietveld_layout shown.BMP
grep -Fxq "# MAIN LEGEND TEXT: $title" shown.pgf ||
  fail "the plot's title is not the whole first line of pbso4.prf: $(grep 'MAIN LEGEND TEXT' shown.pgf)"
# The x range is the observed points' (10.13 to 156.08), not the reflections' (to 162.06).
read -r first last <<<"$(awk '/TITLE  :/ { yobs = ($NF == "Yobs") } yobs && /^ *[0-9]/ { if (n++ == 0) f = $1; l = $1 }
                              END { print f, l }' shown.pgf)"
read -r xmin xmax <<<"$(grep '^# XMIN XMAX:' shown.pgf | awk '{ print $4, $5 }')"
awk -v a="$xmin" -v b="$xmax" -v f="$first" -v l="$last" 'BEGIN { exit !(f != "" && (a - f) ^ 2 < 1e-6 && (b - l) ^ 2 < 1e-6) }' ||
  fail "the x range is $xmin to $xmax, the observed points run from $first to $last"

# The same file exported by a command file, without the window.
printf 'FILE pbso4.prf,101\nBITMAP\nEPS\n' >job.cmd
run_case "profile by a command file" "" job.cmd
expect_status 0
expect_rietveld_layout pbso4.BMP
grep -Fq 'SPGR:\040P\040n\040m\040a)' pbso4.EPS || fail "the PostScript title lost its end: $(grep -F 'CELL:' pbso4.EPS)"

# A file that ends among its points, or among its reflections, is refused and named.
head -n 1500 pbso4.prf >cut_points.prf
head -n 3000 pbso4.prf >cut_reflections.prf
for cut in "cut_points.prf|1496 of its 2920 points, at line 1500" "cut_reflections.prf|76 of its 210 reflections, at line 3000"; do
  file=${cut%%|*}
  run_case "$file" $'answer 1\nanswer 1\nwindows\nmenu 16385\nanswer 1' "$file"
  expect_status 0
  expect_log "box Tavimore warning! | Error reading the $file PRF file (IPL2=+/- 3): the file ends after ${cut#*|} | style 0"
done

# The unit-cell dialog of the Tools menu: every label whole, on the screen.
run_case "unit cell dialog" $'menu 1007\nwindows\nshot tavimore_unit_cell\nclick 14\nmenu 16385\nanswer 1'
expect_status 0
expect_log "dialog open Enter unit cell parameters:"
expect_windows_on_screen
finish_work
echo "tavimore laid out the refinement profile and refused the cut ones"
