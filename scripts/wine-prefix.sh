#!/usr/bin/env bash
# wine-prefix.sh start|stop — the Wine prefix the Windows tests run in.
#
# start: makes the prefix (once), switches Wine to its null graphics driver (windows and controls
# work without a display; the tray tests choose the X11 driver for themselves), points LPT1 at a
# plain file the tests can read back, and starts a persistent wineserver so each test process
# starts in a fraction of a second. Every output goes to /dev/null: Wine's background services
# inherit the first wine process's output, and CTest would wait for that pipe forever.
# stop: ends the wineserver and everything running in the prefix.
#
# LPT1 inside the prefix:
#   C:\kalvero-port\lpt1       what "LPT1:" writes to; without this file the port fails.
#   C:\kalvero-port\stuck\lpt1  a FIFO nobody reads: moved in place of the port file it makes a
#                              printer that never answers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"

case "${1:-start}" in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 </dev/null
    fi
    wineserver -p >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
    port="$WINEPREFIX/drive_c/kalvero-port"
    mkdir -p "$port/stuck"
    : >"$port/lpt1"
    [ -p "$port/stuck/lpt1" ] || mkfifo "$port/stuck/lpt1"
    ln -sfn ../drive_c/kalvero-port/lpt1 "$WINEPREFIX/dosdevices/lpt1"
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 </dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
