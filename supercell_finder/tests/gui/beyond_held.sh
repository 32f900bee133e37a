# Sourced by the finder's scripts. beyond_held is a script for bash -c: bash -c "$beyond_held"
# NAME MORE PROGRAM ARGS... runs the program under the lowest limit on open files that leaves
# MORE descriptors free, counting those the shell holds as it starts. A limit counted so leaves
# the program the same room wherever the test is started: ctest hands a test its log on a
# descriptor of its own, which the program inherits.
# shellcheck disable=SC2016
beyond_held='free=0 limit=0
while [ "$free" -lt "$1" ]; do [ -L "/proc/$$/fd/$limit" ] || free=$((free + 1)); limit=$((limit + 1)); done
ulimit -n "$limit" && shift && exec "$@"'
