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
#   C:\kalvero-port\current\printer.out  what "LPT1:" writes to; without it the port fails.
#   C:\kalvero-port\stuck\printer.out    a FIFO nobody reads: the folder "stuck" renamed to
#                                        "current" makes a printer that never answers.
#   C:\kalvero-port\full\printer.out     /dev/full: renamed to "current" likewise, a port that
#                                        is there but fails every write.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"

case "${1:-start}" in
  start)
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # A new prefix. The null graphics driver must be set before the session that uses it
      # starts: a desktop made before then stays without a driver, and no window can be made.
      # Then its first server must end before the persistent one starts, so the prefix's
      # services start once.
      wineboot -i >/dev/null 2>&1 </dev/null
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
      wineserver -w >/dev/null 2>&1 </dev/null || true
    fi
    # Persistent server, so each test process starts in a fraction of a second. It stays in the
    # foreground until the prefix is stopped: run it in the background, then wait for it.
    (setsid wineserver -p >/dev/null 2>&1 </dev/null &)
    server="server-$(printf '%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))"
    for _ in $(seq 100); do
      compgen -G "/tmp/*wine-*/$server/socket" >/dev/null && break
      sleep 0.1
    done
    # The session's services start with the first program: let that be this one, with its output
    # on /dev/null, so they hold no test's output open. (Setting the driver again is harmless.)
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
    port="$WINEPREFIX/drive_c/kalvero-port"
    # A test killed while the port was swapped left the swapped folder (the stuck FIFO, or the
    # full one) as "current" and the working port as "working": put them back, or the next test's
    # first write to the port waits forever or fails.
    if [ -d "$port/working" ]; then
      swapped=full
      [ -p "$port/current/printer.out" ] && swapped=stuck
      rm -rf "${port:?}/$swapped"
      mv "$port/current" "$port/$swapped"
      mv "$port/working" "$port/current"
    fi
    mkdir -p "$port/stuck" "$port/full" "$port/current"
    if [ -p "$port/current/printer.out" ] || [ -L "$port/current/printer.out" ]; then
      rm -f "$port/current/printer.out"
    fi
    : >"$port/current/printer.out"
    [ -p "$port/stuck/printer.out" ] || mkfifo "$port/stuck/printer.out"
    ln -sfn /dev/full "$port/full/printer.out"
    ln -sfn ../drive_c/kalvero-port/current/printer.out "$WINEPREFIX/dosdevices/lpt1"
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 </dev/null || true
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
