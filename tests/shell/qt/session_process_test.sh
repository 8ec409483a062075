#!/usr/bin/env bash
# The Linux program as a process of an ordinary user ("nobody": the tests run as root, who would
# ignore file modes), with no display, as in a service or an ssh session. Checks: one copy per
# user whatever the session's environment says (another runtime folder, another home); a second
# copy ends at once with the warning on the standard error and a non-zero exit code; a lock file
# another user planted in /tmp does not keep the program from starting; SIGTERM, SIGHUP and
# SIGINT end it normally (exit code 0).
#
# Usage: session_process_test.sh PROGRAM. Exit 77 (skipped) when not run by root.
set -euo pipefail
program=$1

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: only root can run the program as another user"
  exit 77
fi

readonly user=nobody
readonly group=nogroup
uid=$(id -u "$user")
readonly uid
# The warning a second copy gives.
readonly warning='O módulo Argox já está em execução.'
# How long anything may take to start or end: generous on a busy 2-core machine.
readonly patience_s=15
# How long a refused second copy may take to end: at once, but the machine is busy.
readonly refusal_s=8
# The lock the user's copy holds: in the runtime folder the system makes for the user at login.
readonly runtime=/run/user/$uid
readonly lock=$runtime/KALVERO_ASSISTENTE_ARGOX.lock
# The lock file names older versions used in the shared temporary folder.
readonly planted=(/tmp/KALVERO_ASSISTENTE_ARGOX-"$uid".lock /tmp/KALVERO_ASSISTENTE_ARGOX.lock)

work=$(mktemp -d)
chmod 755 "$work"
pids=()
made=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work" "${made[@]}"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  local log
  for log in "$work"/*.err; do
    echo "--- $log ---"
    cat "$log"
  done
  exit 1
}

# A container has no login manager: the runtime folder is made here as logind makes it.
if [ ! -d "$runtime" ]; then
  mkdir -p "$runtime"
  chown "$user:$group" "$runtime"
  chmod 700 "$runtime"
  made+=("$runtime")
fi

# The program runs from a folder the user cannot write to, as when installed: its settings go
# to the user's configuration folder.
mkdir -p "$work/bin"
cp "$program" "$work/bin/kalveroMonitorArgox"

# A session of the user: its own home and runtime folder, as an ssh login and a desktop differ.
make_session() {
  mkdir -p "$work/$1/home" "$work/$1/runtime"
  chown -R "$user:$group" "$work/$1"
  chmod 700 "$work/$1/runtime"
}

# Starts the program as the user in session $1 (no display) with stderr into $work/$2.err; its
# process id in started_pid. With $3 = "no-runtime", $XDG_RUNTIME_DIR is not set at all.
start_copy() {
  local session=$1 name=$2
  local environment=(HOME="$work/$session/home" PATH=/usr/bin:/bin)
  [ "${3:-}" = no-runtime ] || environment+=(XDG_RUNTIME_DIR="$work/$session/runtime")
  # The sanitizers' settings of the native-debug build.
  [ -z "${LSAN_OPTIONS:-}" ] || environment+=(LSAN_OPTIONS="$LSAN_OPTIONS")
  [ -z "${ASAN_OPTIONS:-}" ] || environment+=(ASAN_OPTIONS="$ASAN_OPTIONS")
  setpriv --reuid="$user" --regid="$group" --clear-groups \
    env -i "${environment[@]}" "$work/bin/kalveroMonitorArgox" >/dev/null 2>"$work/$name.err" &
  started_pid=$!
  pids+=("$started_pid")
}

source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"
# Read from the kernel's table of locks: trying the lock here would take it for an instant, and
# a copy starting in that instant would be refused.
lock_held() {
  [ -f "$lock" ] || return 1
  grep -Eq "FLOCK +ADVISORY +WRITE +[0-9]+ +[0-9a-f]+:[0-9a-f]+:$(stat -c %i "$lock") " /proc/locks
}

make_session desktop
make_session ssh

echo "== a second copy of the same user, in another session with no display, is refused at once"
start_copy desktop first
first=$started_pid
wait_for lock_held || fail "the first copy did not take its lock"
start=$SECONDS
start_copy ssh second
second=$started_pid
status=0
within=$refusal_s wait_for ended "$second" || fail "the second copy did not end"
wait "$second" || status=$?
((status != 0)) || fail "the second copy ended with exit code 0"
grep -qF "$warning" "$work/second.err" || fail "the second copy did not write its warning"
alive "$first" || fail "the first copy ended"
echo "second copy: exit code $status after $((SECONDS - start)) s"

echo "== the system's requests to end end the program normally"
for signal in TERM HUP INT; do
  if [ "$signal" != TERM ]; then
    start_copy desktop "first-$signal"
    first=$started_pid
    wait_for lock_held || fail "the copy for SIG$signal did not take its lock"
  fi
  kill -"$signal" "$first"
  status=0
  wait_for ended "$first" || fail "SIG$signal did not end the copy"
  wait "$first" || status=$?
  ((status == 0)) || fail "SIG$signal: exit code $status"
done

echo "== a lock planted in /tmp by another user does not stop the program"
for file in "${planted[@]}"; do
  [ -e "$file" ] && continue
  : >"$file"
  made+=("$file")
  # Held by this script until it ends, as a copy of root (or of a user who made the file first)
  # would hold it.
  exec {held}>"$file"
  flock "$held"
done
start_copy desktop planted no-runtime
wait_for lock_held || fail "the program did not start beside the planted locks"
alive "$started_pid" || fail "the program ended beside the planted locks"
kill -TERM "$started_pid"
wait "$started_pid" || fail "the program did not end normally"
echo "PASS"
