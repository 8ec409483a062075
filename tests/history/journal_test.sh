#!/usr/bin/env bash
# journal_test.sh TEST-PROGRAM [ARGS...]
#
# Runs the journal's test program where a journal can be read back. A machine with a journal of
# its own (a socket at /run/systemd/journal/socket) is used as it is. Without one (a container, a
# build machine without systemd) and as root, the program runs in a mount namespace of its own
# with a private systemd-journald: its sockets and its files on memory file systems over the
# journal's places, so nothing of the machine's is touched and nothing stays behind. Otherwise the
# test program skips itself and says why.
set -euo pipefail
readonly socket=/run/systemd/journal/socket
readonly journald=/lib/systemd/systemd-journald

if [ "${1:-}" = --inside ]; then
  shift
  # Memory file systems over the journal's sockets, its volatile and its persistent storage.
  mount -t tmpfs tmpfs /run/systemd
  mkdir -p /run/log
  mount -t tmpfs tmpfs /run/log
  [ -d /var/log/journal ] && mount -t tmpfs tmpfs /var/log/journal
  # Entries of this run only: not the kernel's, and kept in memory.
  config=/run/systemd/journald-test.conf
  printf '[Journal]\nStorage=volatile\nReadKMsg=no\nForwardToSyslog=no\nForwardToWall=no\n' >"$config"
  [ -f /etc/systemd/journald.conf ] && mount --bind "$config" /etc/systemd/journald.conf
  # journald tells when it is ready on the service manager's notification socket: one of our own.
  notify=/run/systemd/notify-test
  ready=$(mktemp)
  socat -u "UNIX-RECV:$notify" "OPEN:$ready,creat,append" &
  listener=$!
  while [ ! -S "$notify" ]; do
    kill -0 "$listener" 2>/dev/null || { echo "journal_test.sh: socat did not start" >&2; exit 1; }
    sleep 0.05
  done
  NOTIFY_SOCKET=$notify SYSTEMD_LOG_TARGET=console "$journald" &
  daemon=$!
  trap 'kill "$daemon" "$listener" 2>/dev/null; wait 2>/dev/null; rm -f "$ready"' EXIT
  # READY=1 arrives in the notification datagram once the sockets are open.
  for ((tries = 0; tries < 200; tries++)); do
    grep -q READY=1 "$ready" && break
    kill -0 "$daemon" 2>/dev/null || { echo "journal_test.sh: systemd-journald ended" >&2; exit 1; }
    sleep 0.05
  done
  [ -S "$socket" ] || { echo "journal_test.sh: systemd-journald did not get ready" >&2; exit 1; }
  "$@"
  exit
fi

if [ -S "$socket" ] || [ "$(id -u)" -ne 0 ] || [ ! -x "$journald" ] ||
  ! command -v socat >/dev/null || ! unshare --mount true 2>/dev/null; then
  exec "$@"
fi
exec unshare --mount --propagation private bash "$0" --inside "$@"
