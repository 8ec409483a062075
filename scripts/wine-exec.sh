#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the project's test prefix (see wine-prefix.sh).
# CMake uses it as the emulator of the Windows builds, so CTest runs the .exe tests through it.
#
# The program's output goes through a file, not straight to the caller: Wine's desktop process,
# started by the first program that makes a window, inherits that program's output and lives on
# after it, and CTest would wait for its pipe to close.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
wine "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
exit "$status"
