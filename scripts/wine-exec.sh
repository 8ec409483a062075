#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the project's test prefix (see wine-prefix.sh).
# CMake uses it as the emulator of the Windows builds, so CTest runs the .exe tests through it.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
