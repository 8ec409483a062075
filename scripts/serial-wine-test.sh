#!/usr/bin/env bash
# serial-wine-test.sh <test.exe> [arguments] — runs a Windows test program with serial ports that
# lead somewhere: COM1..COM3 of a Wine prefix of their own mapped to socat pty pairs, then checks
# from the Linux side the line settings the program left on them.
#
# The prefix is "$WINEPREFIX-serial" (made by wine-prefix.sh on first use): Wine reads the port
# mapping only when its server starts, and restarting the server of the tests' usual prefix would
# break the tests running beside this one.
#
# In C:\kalvero-serial of that prefix (see tests/printers/serial_win_test.cpp):
#   COM1 -> a reader keeping everything in received-com1.bin
#   COM2 -> a reader that is stopped: a printer that stalls once the buffers on the way are full
#   COM3 -> a reader keeping everything in received-com3.bin
# No file there may be named after a port ("com1.bin"): Windows takes such a name for the port.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}-serial"
export WINEDEBUG="${WINEDEBUG:--all}"
ports="$WINEPREFIX/drive_c/kalvero-serial"
# How long socat may take to make its ptys (in steps of 0.05 s), and the label's bytes to reach
# their reader (steps of 0.1 s).
link_wait_steps=100
arrival_wait_steps=100

if ! command -v socat >/dev/null; then
  echo "socat is missing: run scripts/install-deps.sh" >&2
  exit 1
fi

started=()
stopped_reader=""
finish() {
  # The Wine server first: it takes a pty it opens as its controlling terminal, and a socat that
  # ends before it hangs that terminal up under it (and floods the output with debug lines).
  wineserver -k >/dev/null 2>&1 </dev/null || true
  wineserver -w >/dev/null 2>&1 </dev/null || true
  [ -n "$stopped_reader" ] && kill -CONT "$stopped_reader" 2>/dev/null
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$ports"
}
trap finish EXIT

bash "$root/scripts/wine-prefix.sh" start
rm -rf "$ports"
mkdir -p "$ports"
for n in 1 2 3; do
  socat pty,rawer,link="$ports/com$n-wine" pty,rawer,link="$ports/com$n-peer" \
    >/dev/null 2>&1 </dev/null &
  started+=($!)
done
for n in 1 2 3; do
  for _ in $(seq "$link_wait_steps"); do
    [ -e "$ports/com$n-peer" ] && break
    sleep 0.05
  done
done
cat "$ports/com1-peer" >"$ports/received-com1.bin" &
started+=($!)
cat "$ports/com2-peer" >/dev/null &
stopped_reader=$!
started+=($!)
kill -STOP "$stopped_reader"
cat "$ports/com3-peer" >"$ports/received-com3.bin" &
started+=($!)

for n in 1 2 3; do
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$ports/com$n-wine" /f \
    >/dev/null 2>&1 </dev/null
done
# The mapping is read when the server starts.
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -w >/dev/null 2>&1 </dev/null || true
bash "$root/scripts/wine-prefix.sh" start

bash "$root/scripts/wine-exec.sh" "$@"
status=$?

# A run of every test must have left the expected bytes of COM1 and COM3; a filtered run checks
# only the ports its tests used.
filtered=0
for argument in "$@"; do
  [[ $argument == --gtest_filter=* ]] && filtered=1
done
used() {
  [ -f "$ports/expected-$1.bin" ] && return 0
  if [ "$filtered" -eq 0 ]; then
    echo "$1: the test program left no expected bytes" >&2
    status=1
  fi
  return 1
}

# What each reader received must be what the test program left in expected-comN.bin. The bytes may
# still be on their way through socat when the program ends.
received() {
  local port=$1
  local expected="$ports/expected-$port.bin"
  local got="$ports/received-$port.bin"
  used "$port" || return 0
  local size
  size=$(stat -c %s "$expected")
  for _ in $(seq "$arrival_wait_steps"); do
    [ "$(stat -c %s "$got")" -ge "$size" ] && break
    sleep 0.1
  done
  if ! cmp "$expected" "$got" >&2; then
    echo "$port: the reader received other bytes than the label's" >&2
    status=1
  fi
}
# The settings each port was left with, as the Linux terminal layer has them. They must match
# the "Porta" texts the test program used, as far as a pty keeps them: it ignores the speed but
# shows it, and (on this kernel) keeps neither parity nor data bits.
expect() {
  local port=$1
  shift
  [ -f "$ports/expected-$port.bin" ] || return 0
  local settings
  settings=$(stty -a -F "$ports/$port-wine" 2>&1 | tr ' ;' '\n\n')
  for flag in "$@"; do
    if ! grep -qx -- "$flag" <<<"$settings"; then
      echo "$port: line setting '$flag' missing; stty shows:" \
        $(grep -E -- '^-?(parenb|parodd|cs[5-8]|cstopb|ixon|ixoff|crtscts)$|^[0-9]+$' \
          <<<"$settings") >&2
      status=1
    fi
  done
}
if [ "$status" -eq 0 ]; then
  received com1
  received com3
  expect com1 19200 cstopb ixon ixoff -crtscts # COM1:19200,e,8,2,x
  expect com3 4800 -cstopb -ixon crtscts       # COM3:4800,o,7,1,p
fi
exit "$status"
