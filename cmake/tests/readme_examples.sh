#!/usr/bin/env bash
# Every example of the READMEs runs as written, from a copy of its folder in examples/, with the
# programs of an install on PATH (no KORVALIN or TAVIMORE): the input shown in a README is the
# example's file, each command ends with status 0 and leaves the file the README names.
#   readme_examples.sh BUILD SOURCE
set -u
source="$2"
. "$(dirname "$0")/installed_suite.sh" "$1"
export QT_QPA_PLATFORM=offscreen
fail() {
  echo "README examples: $1" >&2
  failures=$((failures + 1))
}

# The n-th fenced block of a README against an example file.
block() {
  awk -v n="$2" '/^```/ { k++; next } k == 2 * n - 1 { print }' "$source/$1"
}
same() {
  diff <(block "$1" "$2") "$source/examples/$3" >/dev/null || fail "block $2 of $1 is not examples/$3"
}
same console_tools/README.md 1 hoskarin/mono.cfl
same console_tools/README.md 2 rutile/rutile.cfl
same console_tools/README.md 3 water/water.cfl
same density_maps/README.md 1 rutile/rutile.inp
same irreps/README.md 1 mnf2/mnf2.cfl
same data_reduction/README.md 1 p21c/p21c.red

# A command run in a fresh copy of the example folder: folder, the file it must leave, command.
run() {
  local folder="$1" leaves="$2"
  shift 2
  rm -rf "$work/run" && cp -r "$source/examples/$folder" "$work/run" && cd "$work/run" || exit 1
  timeout 600 "$@" </dev/null >out.txt 2>&1
  local status=$?
  [ "$status" -eq 0 ] || { fail "'$*' in examples/$folder ended with status $status"; tail -5 out.txt >&2; }
  [ -s "$leaves" ] || fail "'$*' in examples/$folder left no $leaves"
  cd "$work" || exit 1
}
run pbso4 pbso4.sum kv2k pbso4
run pbso4 pbso4x.sum kv2k pbso4x pbso4x.dat
run pbso4 mylog.log kv2k pbso4 pbso4n.dat mylog
run hoskarin job.kup hoskarin job
run hoskarin mono.kup hoskarin mono
run rutile rutile.bvs quendale rutile
run water water.tpcr hadrixon water
run rutile rutile.bin orvast rutile
run mnf2 mnf2.bsr vandrosk mnf2
run p21c p21c.int pilvore p21c
[ "$failures" -eq 0 ] && echo "every README example ran as written"
exit $((failures > 0))
