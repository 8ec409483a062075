# Sourced by the shell tests that run the program from outside: the waits for what tells no one
# when it happens (a process's end, a file's contents, a window), looked at every tenth of a second.

# Runs "$@" until it succeeds or $within seconds ($patience_s unless set) have passed; fails then.
wait_for() {
  local deadline=$((SECONDS + ${within:-$patience_s}))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
alive() { kill -0 "$1" 2>/dev/null; }
ended() { ! alive "$1"; }
