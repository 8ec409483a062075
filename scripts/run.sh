#!/usr/bin/env bash
# Builds the program and starts it: under Wine on Linux, in a Wine virtual desktop (which has a
# notification area), on a private Xvfb display when there is no display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 --target kalveroMonitorArgox

exe="$root/build/windows-x64/shell/kalveroMonitorArgox.exe"
export WINEPREFIX="${WINEPREFIX:-$root/build/run-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null

if [ -z "${DISPLAY:-}" ]; then
  echo "No display: starting a private Xvfb." >&2
  exec bash scripts/xvfb-wine.sh --desktop "$exe"
fi
exec wine explorer /desktop=kalvero,1024x768 "$exe"
