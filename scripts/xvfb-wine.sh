#!/usr/bin/env bash
# xvfb-wine.sh [options] [--] PROGRAM [ARGUMENTS...]
#
# Runs a Windows program under Wine with a notification area: in a private Xvfb server (a free
# display number, chosen by Xvfb itself) and inside a Wine virtual desktop of its own (see below),
# whose taskbar holds the tray icons. Needs no display of its own, so it runs on CI machines.
#
# The desktop uses the X11 graphics driver because explorer is told so on its command line
# (/desktop=name,size,x11), and every program on that desktop follows the desktop's driver. Nothing
# is written to the registry, so the prefix's null driver stays in force for the headless tests
# that run meanwhile, and parallel runs each have their own display and desktop. The desktop's
# name is this run's own, never a display number's alone: a desktop of an earlier run on the same
# display number may still be held (by a process it left behind) with its window on that run's
# Xvfb, which is gone, and a program on it fails at once with an X "BadWindow" error.
#
# What the program started and left running when it ended (wine-leftovers.sh) is named and ended,
# and the run fails: CTest would wait for it until the test's time limit.
#
# Options:
#   --size WxH                 size of the screen and the desktop (default 1024x768)
#   --screenshot-dir DIR       lets the program ask for screenshots: it finds the Windows path of
#                              a request file in KALVERO_SCREENSHOT_REQUEST, writes a name into it
#                              and waits until the file has gone; the screen is then in DIR/NAME.png
#   --screenshot-after S FILE  also takes one screenshot S seconds after the start, into FILE
#
# PROGRAM is a .exe path (Unix or Windows form) or a program of the prefix (notepad). Its output
# goes to this script's output; the script exits with the program's exit code, 77 when Xvfb is
# missing, 125 when the desktop could not run the program. The Xvfb server and the temporary files
# are removed however the script ends.
#
# Uses the prefix in WINEPREFIX (default build/wineprefix, see wine-prefix.sh; start it first).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/wine-leftovers.sh"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"

# Exit codes of the script's own failures (the program's own code is passed on otherwise).
readonly kNoXvfb=77
readonly kNotRun=125
# How long Xvfb may take to report its display, and how often the script looks (seconds).
readonly kXvfbStartSeconds=20
readonly kPollSeconds=0.1
# How long the desktop may stay after the program has ended before it is stopped (seconds).
readonly kDesktopLingerSeconds=15

size=1024x768
shot_dir=""
shot_after=""
shot_after_file=""
while (($#)); do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --screenshot-dir) shot_dir="$2"; shift 2 ;;
    --screenshot-after) shot_after="$2"; shot_after_file="$3"; shift 3 ;;
    --) shift; break ;;
    -*) echo "xvfb-wine.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# == 0)); then
  echo "usage: xvfb-wine.sh [--size WxH] [--screenshot-dir DIR] [--screenshot-after S FILE] [--] PROGRAM [ARGS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "xvfb-wine.sh: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2
  exit $kNoXvfb
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-wine.XXXXXX")
xvfb_pid=""
desktop_pid=""
watch_pid=""
shot_pid=""
cleanup() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
  [ -n "$shot_pid" ] && kill "$shot_pid" 2>/dev/null
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the display number it chose to the descriptor given with -displayfd once it accepts
# connections. -terminate ends it when its last client (the desktop) has gone, should this script
# be killed without its clean-up.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 "${size}x24" -nolisten tcp -terminate \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
display=""
for ((i = 0; i < kXvfbStartSeconds * 10; i++)); do
  display=$(tr -dc '0-9' <"$work/display")
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep "$kPollSeconds"
done
if [ -z "$display" ]; then
  echo "xvfb-wine.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit $kNotRun
fi
export DISPLAY=":$display"
mark=$(wine_run_mark)
desktop="$mark"

windows_path() {
  winepath -w "$1" 2>/dev/null </dev/null
}

# The program runs from a batch file, which records its exit code: explorer starts programs but
# does not report how they ended.
program="$1"
shift
if [ -e "$program" ]; then
  program=$(windows_path "$(realpath "$program")")
fi
quote() {
  local arg="$1"
  if [[ "$arg" == *'"'* ]]; then
    echo "xvfb-wine.sh: arguments with double quotes are not supported: $arg" >&2
    exit 2
  fi
  printf '"%s"' "${arg//%/%%}"
}
line=$(quote "$program")
for arg in "$@"; do line+=" $(quote "$arg")"; done
rc_file="$work/exit-code"
{
  printf '@echo off\r\n'
  printf '%s\r\n' "$line"
  printf 'echo %%errorlevel%% > "%s"\r\n' "$(windows_path "$rc_file")"
} >"$work/run.bat"

take_screenshot() {
  import -display "$DISPLAY" -window root "$1" 2>>"$work/import.log" ||
    echo "xvfb-wine.sh: screenshot $1 failed" >&2
}

if [ -n "$shot_dir" ]; then
  mkdir -p "$shot_dir"
  request="$work/screenshot.request"
  export KALVERO_SCREENSHOT_REQUEST
  KALVERO_SCREENSHOT_REQUEST=$(windows_path "$request")
  (
    while :; do
      if [ -s "$request" ]; then
        name=$(tr -cd 'A-Za-z0-9_-' <"$request")
        take_screenshot "$shot_dir/${name:-screenshot}.png"
        rm -f "$request"
      fi
      sleep "$kPollSeconds"
    done
  ) &
  watch_pid=$!
fi
if [ -n "$shot_after" ]; then
  (sleep "$shot_after" && take_screenshot "$shot_after_file") &
  shot_pid=$!
fi

KALVERO_WINE_RUN="$mark" wine explorer "/desktop=$desktop,$size,x11" \
  cmd /c "$(windows_path "$work/run.bat")" </dev/null &
desktop_pid=$!

# The desktop closes by itself shortly after its last program has ended; give it that time once
# the program has finished, then stop it.
while kill -0 "$desktop_pid" 2>/dev/null && [ ! -s "$rc_file" ]; do sleep "$kPollSeconds"; done
for ((i = 0; i < kDesktopLingerSeconds * 10; i++)); do
  kill -0 "$desktop_pid" 2>/dev/null || break
  sleep "$kPollSeconds"
done
if kill -0 "$desktop_pid" 2>/dev/null; then
  echo "xvfb-wine.sh: desktop $desktop still open ${kDesktopLingerSeconds}s after the program ended; stopping it" >&2
  kill "$desktop_pid" 2>/dev/null
  wait "$desktop_pid" 2>/dev/null
fi
left_running=0
wine_end_leftovers "$mark" || left_running=1

rc=$(tr -dc -- '-0-9' <"$rc_file" 2>/dev/null)
if ! [[ "$rc" =~ ^-?[0-9]+$ ]]; then
  echo "xvfb-wine.sh: the program did not run to its end" >&2
  exit $kNotRun
fi
if ((rc < 0 || rc > 255)); then
  # A Windows status such as an unhandled exception does not fit a Unix exit code.
  echo "xvfb-wine.sh: the program ended with $rc" >&2
  exit 1
fi
if ((rc == 0 && left_running)); then exit 1; fi
exit "$rc"
