#!/usr/bin/env bash
# The test programs whose tests compare a text that holds a path in the temporary folder with
# a width (a library module's message, kept to 150 characters; a binary map's name fields of
# 150) run with a temporary folder (TMPDIR) of each length from 40 to 60 characters, a folder
# whose name holds a dot: where the cut falls, and whether a blank ends what is kept, change
# with the length, and no test's result may.
#   temp_folder_lengths.sh SOURCE PROGRAM [--gtest_filter=...]...
# (a filter after a program leaves out its long tests that hold no path).
set -u
source=$1
shift
programs=()
filters=()
for a in "$@"; do
  if [[ $a == --gtest_filter=* ]]; then
    filters[${#programs[@]} - 1]=$a
  else
    programs+=("$a")
    filters+=("--gtest_filter=*")
  fi
done
export KV_SOURCE_ROOT=$source
# The folders of each length are made below the test's own; a temporary folder too long to
# leave room for the shortest is passed over for /tmp.
top=$(mktemp -d "${TMPDIR:-/tmp}/kv_len.XXXXXX") || exit 1
if [ ${#top} -gt 36 ]; then
  rmdir "$top"
  top=$(mktemp -d /tmp/kv_len.XXXXXX) || exit 1
fi
trap 'rm -rf "$top"' EXIT
failed=0
for length in $(seq 40 60); do
  folder="$top/t."
  while [ ${#folder} -lt "$length" ]; do folder="${folder}x"; done
  mkdir -p "$folder" || exit 1
  for k in "${!programs[@]}"; do
    program=${programs[$k]}
    if ! out=$(cd "$top" && TMPDIR="$folder" "$program" "${filters[$k]}" 2>&1); then
      echo "with a TMPDIR of $length characters ($folder), $(basename "$program") failed:" >&2
      printf '%s\n' "$out" | grep -E '^\[  FAILED  \] [^ ]+ \(' >&2 || printf '%s\n' "$out" | tail -20 >&2
      failed=1
    fi
  done
  rm -rf "$folder"
done
exit $failed
