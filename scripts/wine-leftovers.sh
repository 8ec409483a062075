# Sourced by the scripts that run a Windows test program under Wine (wine-exec.sh, xvfb-wine.sh):
# what the program started must end with it.
#
# A Windows process that outlives its test keeps every descriptor the test was started with,
# CTest's output pipe among them, so CTest waits for it until the test's time limit; one that
# outlives an Xvfb run also keeps that run's Wine desktop, and a later run on the same display
# number then fails at once with an X "BadWindow" error. Each run marks the processes it starts
# (KALVERO_WINE_RUN in their environment, which every Windows child inherits); once the program
# has ended, what still carries the mark is named on the error output and ended.

# How long a leftover may take to go by itself (the console host of a copy that has just ended),
# in tenths of a second.
readonly kLeftoverGraceTenths=20

# A mark no other run has.
wine_run_mark() {
  printf 'kalvero-%s-%s' "$$" "$(date +%s%N)"
}

# The Unix pids of the processes that carry `mark`, the prefix's services and desktop aside (they
# start on a program's first need of them, inherit that program's environment, and serve every
# program of the prefix after it).
wine_marked_pids() {
  local mark="$1" file pid command
  for file in $(grep -lasF "KALVERO_WINE_RUN=$mark" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    command=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")
    case "$command" in
      '' | *'\system32\services.exe'* | *'\system32\winedevice.exe'* | *'\system32\plugplay.exe'* | \
        *'\system32\svchost.exe'* | *'\system32\rpcss.exe'* | *'\system32\explorer.exe /desktop'*)
        continue ;;
      # The scripts' own shells, which hand the mark on.
      bash* | */bash*) continue ;;
    esac
    echo "$pid"
  done
}

# Names and ends what still carries `mark`; returns 1 when there was anything.
wine_end_leftovers() {
  local mark="$1" pids pid
  for ((i = 0; i < kLeftoverGraceTenths; i++)); do
    pids=$(wine_marked_pids "$mark")
    [ -z "$pids" ] && return 0
    sleep 0.1
  done
  for pid in $pids; do
    echo "$(basename "$0"): still running after the program ended, ended now: $(tr '\0' ' ' \
      2>/dev/null <"/proc/$pid/cmdline")" >&2
    kill -KILL "$pid" 2>/dev/null
  done
  return 1
}
