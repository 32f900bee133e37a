# Shell helpers for the damage tables of the windowed programs: a program's executable run
# headless (the offscreen platform and no script, so that no one can answer a box) on damaged
# copies of one of its good input files. Each damage must end the run with status 1, its error
# output naming the file and the line, never with a hang or a picture of the damage. Sourced by
# a test script, which sets `exe` first; the cases run in a scratch folder of their own.
#   source kit/tests/damage_table.sh
set -u

damage_start() {
  work=$(mktemp -d)
  cd "$work" || exit 1
  mkdir home
  # The platform's libraries keep caches until the process ends: not leaks of the program.
  printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n' >lsan.supp
  export HOME="$work/home" QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
  unset KIT_SCRIPT KIT_LOG
  failures=0
}

# with_value COPY GOOD LINE OLD NEW: a copy of GOOD whose line LINE has its first OLD as NEW.
with_value() {
  awk -v n="$3" -v old="$4" -v new="$5" 'NR == n { i = index($0, old); if (i) $0 = substr($0, 1, i - 1) new substr($0, i + length(old)) } { print }' "$2" >"$1"
  cmp -s "$1" "$2" && { echo "damage table: $4 is not on line $3 of $2" >&2; exit 1; }
}
# cut_at COPY GOOD BYTES: the first BYTES bytes of GOOD.
cut_at() { head -c "$3" "$2" >"$1"; }

# profile_damages GOOD: the damaged copies both plot programs refuse, of the refinement
# program's profile file of two phases in the +3 layout (refinement/tests/data/prf/cw2_c.prf):
# NaN, Inf and 1e40 in points 3 to 5 (lines 10 to 12), -1.0E+40 in the position of
# reflection 2 (line 21), the file cut inside line 13, and an empty file.
profile_damages() {
  with_value nan.prf "$1" 10 "  269.00" "     NaN"
  with_value inf.prf "$1" 11 "  157.25" "Infinity"
  with_value huge.prf "$1" 12 "  125.75" "    1e40"
  with_value position.prf "$1" 21 "     11.2270" "    -1.0E+40"
  cut_at cut.prf "$1" "$(($(head -n 12 "$1" | wc -c) + 30))"
  : >empty.prf
}

# refused CASE TEXT... -- ARGS...: the program on ARGS ends with status 1 within a minute, its
# error output holding every TEXT (the file and the line, what is wrong).
refused() {
  local name="$1" texts=() status text bad=""
  shift
  while [ "$1" != "--" ]; do texts+=("$1"); shift; done
  shift
  timeout 60 "$exe" "$@" >out.txt 2>&1
  status=$?
  if [ "$status" -ne 1 ]; then
    bad="the program ended with status $status, not 1"
  else
    for text in "${texts[@]}"; do
      grep -Fq -- "$text" out.txt || { bad="the error output does not say \"$text\""; break; }
    done
  fi
  [ -z "$bad" ] && return 0
  echo "$name: $bad" >&2
  sed 's/^/  out: /' out.txt >&2
  failures=$((failures + 1))
}

damage_finish() {
  cd / && rm -rf "$work"
  [ "$failures" -eq 0 ] || exit 1
}
