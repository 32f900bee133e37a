#!/usr/bin/env bash
# The item layer's box shows its whole title in the window manager's title bar: the
# executable started as a user starts it (no script: the real box comes up) on a file of an
# erroneous format, on an X display with openbox (scripts/with-window-manager). Its box
# "! Erroneous format !" is titled "Tavimore message: " and the file's name, longer than the
# text: a name in the job's folder, and one in a deep folder that makes a title of 172
# characters (wider than the 1,000 pixels Qt gives a message box at most, narrower than the
# 1,600-pixel screen of kv_add_program_run). The title bar's label (the widest part of the bar
# openbox puts above the box) must hold the title in openbox's title face (DejaVu Sans Bold of
# fonts-dejavu-core at 8 points, the screen's dots per inch), measured by Pillow (python3-pil):
# openbox cut the title in the middle ("Tavimore …so4n.uxd"). The places come from the X
# server (xwininfo); a picture of the screen for each case goes to KIT_SHOT_DIR.
#   tavimore_box_title_job.sh PATH_TO_TAVIMORE   (under with-x-server and with-window-manager)
set -u
exe="$1"
source "$(dirname "$0")/../../../kit/tests/x_input.sh"
source "$(dirname "$0")/../../../kit/tests/x_program_run.sh"
x_run_folder "the box of a long title of $(basename "$exe")" xwininfo xdpyinfo
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f "$font" ] || fail "$font is not installed (scripts/install-deps installs fonts-dejavu-core)"
python=""
for p in python3 /usr/bin/python3; do
  "$p" -c 'import PIL.ImageFont' 2>/dev/null && python="$p" && break
done
[ -n "$python" ] || fail "no Python with Pillow here (scripts/install-deps installs python3-pil)"
# openbox's frame (the box's parent), its title bar (the part of the box's width, 10 to 40
# pixels high) and the bar's widest part, the label.
children() { xwininfo -children -id "$1" | sed -n 's/^ *\(0x[0-9a-f]*\) .*: ()  *\([0-9]*\)x\([0-9]*\)+.*/\1 \2 \3/p'; }
dpi=$(xdpyinfo | awk '/resolution:/ { split($2, d, "x"); print d[2]; exit }')
deep=$(printf 'a_folder_of_the_data_%s/' 1 2 3 4)
read -r screen_width _ <<<"$(x_screen_size)"
# SHOT^FILE^FITS: the picture's name, the data file named as given to the program, and whether
# the screen can hold the title (else the box's frame stands on the screen and as wide as it,
# less the allowance of 8 pixels for edges of a frame that no window showed yet).
cases=(
  "short^pbso4n.uxd^yes"
  "deep^${deep}the_pattern_of_pbso4_measured_in_the_deep_folder_at_300_K_.uxd^yes"
  "deeper^$deep$deep${deep}the_pattern_of_pbso4.uxd^no"
)
for c in "${cases[@]}"; do
  IFS='^' read -r name file fits <<<"$c"
  title="Tavimore message: $file"
  x_what="the box \"$title\" of $(basename "$exe")"
  mkdir -p "$(dirname "$file")"
  echo "no header of a UXD file" >"$file"
  HOME="$work" TAVIMORE="$work" LSAN_OPTIONS="suppressions='$work/lsan.supp':print_suppressions=0" \
    "$exe" "$file" >out.txt 2>&1 &
  pid=$!
  x_pid=$pid
  x_until_shown 1 "$title" || fail "no box came up"
  box=$(x_shown "$title" | head -1)
  read -r frame_x _ frame_width _ <<<"$(x_settled_frame "$box")"
  frame=$(xwininfo -children -id "$box" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  width=$(xwininfo -id "$box" | awk '/^ *Width:/ { print $NF }')
  bar=$(children "$frame" | awk -v w="$width" '$2 == w && $3 >= 10 && $3 <= 40 { print $1; exit }')
  [ -n "$bar" ] || fail "openbox put no title bar above the box"
  label=$(children "$bar" | sort -k2 -n | tail -1 | cut -d' ' -f2)
  need=$("$python" -c 'import sys; from PIL import ImageFont
f = ImageFont.truetype(sys.argv[1], round(8 * int(sys.argv[2]) / 72))
print(int(f.getlength(sys.argv[3]) + 0.999))' "$font" "$dpi" "$title")
  shot "$(basename "$exe")_box_title_$name"
  stop
  if [ "$fits" = no ]; then
    [ "$frame_x" -ge 0 ] && [ $((frame_x + frame_width)) -le "$screen_width" ] &&
      [ "$frame_width" -ge $((screen_width - 8)) ] ||
      fail "the frame of the box stands $frame_width pixels wide at $frame_x, not across the screen ($screen_width)"
    echo "the box of a title wider than the screen (${#title} characters): across the screen"
    continue
  fi
  cut="the title (${#title} characters) bar's label is $label pixels wide, the title needs $need: the window manager cuts it"
  [ "$label" -ge "$need" ] || fail "$cut (the box is $width wide)"
  echo "the box \"$title\": its title ($need pixels) whole in a label of $label"
done
cd / && rm -rf "$work"
