# Sourced by the tests that run the suite as a user does: installs the build tree BUILD into a
# scratch folder $work (removed at the exit), puts its bin/ first on PATH, unsets KORVALIN and
# TAVIMORE and gives the programs a HOME of their own; the caller counts its failures.
#   . installed_suite.sh BUILD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null || { echo "cmake --install failed" >&2; exit 1; }
unset KORVALIN TAVIMORE
export HOME="$work/home" PATH="$work/prefix/bin:/usr/bin:/bin"
mkdir -p "$HOME"
failures=0
