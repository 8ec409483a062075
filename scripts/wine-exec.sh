#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the project's test prefix (see wine-prefix.sh).
# CMake uses it as the emulator of the Windows builds, so CTest runs the .exe tests through it.
#
# The program's output goes through a file, not straight to the caller: Wine's desktop process,
# started by the first program that makes a window, inherits that program's output and lives on
# after it, and CTest would wait for its pipe to close.
#
# What the program started and left running when it ended (wine-leftovers.sh) is named and ended,
# and the run fails: a test program, or the program under test, that leaves a process behind is
# at fault, and CTest would otherwise wait for it until the test's time limit.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/wine-leftovers.sh"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
mark=$(wine_run_mark)
KALVERO_WINE_RUN="$mark" wine "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
if ! wine_end_leftovers "$mark" && ((status == 0)); then status=1; fi
exit "$status"
