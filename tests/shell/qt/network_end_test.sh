#!/usr/bin/env bash
# The Linux program asked to end by the system (SIGTERM, SIGHUP, SIGINT) while a network printer
# has read a whole label but not closed its side: the program gives the label up at its end grace
# and ends, and its record says that the label was sent whole and must be checked before it is
# printed again, not that it may or may not come out. The printer is socat on loopback, keeping
# its side open well past the grace after the label's end.
#
# Usage: network_end_test.sh PROGRAM. Exit 77 (skipped) when socat is missing.
set -euo pipefail
program=$1

if ! command -v socat >/dev/null 2>&1; then
  echo "SKIP: socat is missing (scripts/install-deps.sh installs it)"
  exit 77
fi

# What the record must say of the label, after the printer and the missed end grace.
readonly sent_whole='; a etiqueta foi enviada inteira; a impressora não confirmou o fim: confira antes de imprimir de novo'
readonly label_size=4000
# How long the printer keeps its side open after the label's end: well past the end grace (10 s).
readonly printer_hold_s=60
# How long the label may take to reach the printer, and the program to end after the signal
# (its end grace of 10 s, then the record): generous on a busy machine.
readonly patience_s=30

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "$work"/*/holder.pid; do [ -f "$pid" ] && kill -KILL "$(cat "$pid")" 2>/dev/null; done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  cat "$work"/*.err 2>/dev/null || true
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"
label_received() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -eq "$label_size" ]; }

# The port socat listens on, once it does: it lets the system choose one and logs it.
listening_port() { grep -oE 'listening on .*:[0-9]+$' "$1" 2>/dev/null | grep -oE '[0-9]+$'; }

# SIGHUP and SIGINT take the same way to the end as SIGTERM (session_process_test.sh checks that
# each of them ends the program).
for signal in TERM; do
  echo "== SIG$signal while the printer holds a whole label unconfirmed"
  run=$work/$signal
  mkdir -p "$run/bin" "$run/folder" "$run/home" "$run/runtime"
  chmod 700 "$run/runtime"
  # The settings and the record go beside a program in a folder it can write to.
  cp "$program" "$run/bin/kalveroMonitorArgox"
  # The label into a file; the way back stays open (sleep holds it), so socat never closes the
  # connection's other side. The shell's process id, which sleep takes over, is kept for the end.
  socat -d -d -t "$printer_hold_s" TCP-LISTEN:0,bind=127.0.0.1 \
    SYSTEM:"echo \$\$ >'$run/holder.pid'; cat >'$run/printer.out'; exec sleep $printer_hold_s" \
    2>"$run/socat.err" &
  pids+=($!)
  wait_for listening_port "$run/socat.err" >/dev/null || fail "the printer did not start"
  port=$(listening_port "$run/socat.err")
  printf '[IniSistema]\nPastaLeituraArquivo=%s\nPorta=127.0.0.1:%s\n' "$run/folder" "$port" \
    >"$run/bin/kalveroMonitorArgox.ini"
  head -c "$label_size" /dev/urandom >"$run/folder/Etiqueta_OS214Plus.txt"
  HOME=$run/home XDG_RUNTIME_DIR=$run/runtime QT_QPA_PLATFORM=offscreen \
    "$run/bin/kalveroMonitorArgox" >/dev/null 2>"$run/program.err" &
  started=$!
  pids+=("$started")

  wait_for label_received "$run/printer.out" || fail "the printer did not receive the label"
  kill -"$signal" "$started"
  wait_for ended "$started" || fail "SIG$signal did not end the program"
  status=0
  wait "$started" || status=$?
  ((status == 0)) || fail "SIG$signal: exit code $status"

  record=$run/bin/kalveroMonitorArgox.log
  [ -f "$record" ] || fail "no record was written"
  grep -qF "$sent_whole" "$record" || {
    cat "$record"
    fail "the record does not say the label was sent whole"
  }
  [ -f "$run/folder/Erro/Etiqueta_OS214Plus.txt" ] || fail "the label was not filed into Erro"
done
echo "PASS"
