#!/usr/bin/env bash
# A job's title pasted as a person pastes it, over two lines: "Pasted title" and a space group
# line of another group ("SPGR  P -1") on the X clipboard, pasted by Ctrl+V into the Title of
# gvandrosk and of tervosin through their executables on an X display. The field keeps the
# paste's first line, so the job each writes has one title line and the form's space group
# only, and the console program of the build tree run from the form (vandrosk, quendale) works
# in that group: P 21/c for vandrosk, and rutile's P 42/m n m for quendale, where Ti1 sits on
# a site of multiplicity 2 (1 in P -1).
#   one_line_title.sh GVANDROSK TERVOSIN VANDROSK_DIR QUENDALE_DIR
gvandrosk="$1"
tervosin="$2"
export PATH="$3:$4:$PATH"
source "$(dirname "$0")/../../kit/tests/program_run.sh"
start_work
command -v xclip >/dev/null || fail "xclip is not installed (scripts/install-deps installs it)"
printf 'Pasted title\nSPGR  P -1\n' >clip.txt
# xclip owns the clipboard and hands its text to whoever pastes, until the test ends.
xclip -quiet -selection clipboard -i clip.txt >/dev/null 2>&1 &
clip=$!
trap 'kill "$clip" 2>/dev/null' EXIT
for _ in $(seq 600); do
  [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$(cat clip.txt)" ] && break
  kill -0 "$clip" 2>/dev/null || fail "xclip ended before it held the clipboard"
  sleep 0.1
done
[ "$(xclip -selection clipboard -o 2>/dev/null)" = "$(cat clip.txt)" ] || fail "the clipboard never held the two lines"
kept="Pasted title"  # the first line of the paste

# lines_of FILE PATTERN: the lines of FILE that match PATTERN (an extended regular expression).
lines_of() { grep -E -- "$2" "$1" | tr -d '\r'; }

exe="$gvandrosk"
printf 'TITLE mn oxide\nSPGR  P 21/c\nKVEC   0.5000  0.0000  0.0000 Y \nBASIR\nATOM Mn1  Mn1   0.10000  0.20000  0.30000\n' >mn.smb
run_case "gvandrosk: a title pasted over two lines" $'paste 1004\nmenu 40002\nclose 1\nmenu 40004' "$work/mn.smb"
expect_status 0
[ "$(lines_of mn.smb '^TITLE')" = "TITLE $kept" ] || fail "the job's title lines: $(lines_of mn.smb '^TITLE' | tr '\n' ';')"
[ "$(lines_of mn.smb '^SPGR')" = "SPGR  P 21/c" ] || fail "the job's space groups: $(lines_of mn.smb '^SPGR' | tr '\n' ';')"
[ -f mn.bsr ] || fail "vandrosk wrote no mn.bsr"
groups=$(lines_of mn.bsr 'Symbol of the space group:' | sed 's/.*: *//')
[ "$groups" = "P 21/c" ] || fail "vandrosk worked in: $(echo "$groups" | tr '\n' ';')"

exe="$tervosin"
{
  printf 'TITLE Rutile TiO2\nCELL 4.5937 4.5937 2.9587 90.0000 90.0000 90.0000\nSPGR P 42/m n m\n'
  printf 'ATOM Ti1  Ti     0.0000  0.0000  0.0000  0.60  0.1250  0.0    4.0\n'
  printf 'ATOM O1   O      0.3048  0.3048  0.0000  0.60  0.2500  0.0   -2.0\n'
  printf 'DMAX 3.0 2.2\nDISTANCE\nBVPAR TI+4 O-2 1.815 0.37\n'
} >rutile.cfl
run_case "tervosin: a title pasted over two lines" $'paste 1004\nmenu 40002\nclose 1\nmenu 40004' "$work/rutile.cfl"
expect_status 0
[ "$(lines_of rutile.cfl '^[Tt][Ii][Tt][Ll]')" = "Title $kept" ] ||
  fail "the job's title lines: $(lines_of rutile.cfl '^[Tt][Ii][Tt][Ll]' | tr '\n' ';')"
[ "$(lines_of rutile.cfl '^[Ss][Pp][Gg][Rr]')" = "Spgr  P 42/m n m" ] ||
  fail "the job's space groups: $(lines_of rutile.cfl '^[Ss][Pp][Gg][Rr]' | tr '\n' ';')"
[ -f rutile.bvs ] || fail "quendale wrote no rutile.bvs"
# The atoms' table: label, species, x, y, z, Biso, occupancy and multiplicity.
mult=$(awk '$1 == "Ti1" && $2 == "Ti" && NF == 8 { print $8; exit }' rutile.bvs)
[ "$mult" = 2 ] || fail "quendale gave Ti1 the multiplicity '$mult', not 2 of P 42/m n m"
finish_work
echo "gvandrosk and tervosin kept the first line of a title pasted over two lines, and ran in the form's space group"
