#!/usr/bin/env bash
# The Linux program in a real notification area: a private Xvfb with trayer, driven from outside
# with xdotool as a user would. Checks: a hidden start with the icon; a right click opens the menu,
# whose first item shows the window and whose last ends the program; a second copy warns and ends
# while the first goes on; a copy started after the first was killed with SIGKILL starts normally;
# a notification area that goes away brings the hidden window back; with no notification area the
# window is shown, and the icon appears when a tray comes later.
#
# Usage: tray_xvfb_test.sh PROGRAM. Exit 77 (skipped) when Xvfb, trayer or xdotool is missing.
set -euo pipefail
program=$1

for tool in Xvfb trayer xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

# The window title and the X class every window of the program carries.
readonly title='kalvero Monitor Argox'
readonly class=kalveroMonitorArgox
# The warning a second copy shows.
readonly warning_title='^Aviso$'
# How long anything may take to appear or to end: generous on a busy 2-core machine.
patience_s=15
# How long one right click is given to open the menu: longer than a monitor pass holds the thread.
readonly menu_patience_s=4
# A tray icon is a small window; the program's own windows are larger.
readonly icon_max_side=64

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- windows ---"
  xwininfo -root -tree 2>/dev/null | grep -E "$class|panel|Aviso" || true
  for w in $(xdotool search --onlyvisible --class "$class" 2>/dev/null); do
    echo "visible $w $(xdotool getwindowname "$w") $(xdotool getwindowgeometry "$w" | tail -1)"
  done
  echo "--- program output ---"
  cat "$work/program.log" 2>/dev/null || true
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"

# A private display: Xvfb picks a free number itself, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

start_tray() {
  trayer --edge top --align right --widthtype pixel --width 200 --height 32 --SetDockType true \
    --transparent false >/dev/null 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
  timeout "$patience_s" xdotool search --sync --name '^panel$' >/dev/null || fail "trayer did not start"
}

# The program runs from a folder of its own, so its settings file sits beside it; it prints into
# a plain file.
mkdir -p "$work/bin" "$work/Etiquetas" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/bin/$class"
printf '[IniSistema]\nPastaLeituraArquivo=%s/\nPorta=%s\n' "$work/Etiquetas" "$work/lp0.out" \
  >"$work/bin/$class.ini"
touch "$work/lp0.out"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config"

start_program() {
  "$work/bin/$class" >>"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}

# The program's tray icons: its windows under the tray, small.
icons() {
  xwininfo -root -tree | awk -v cls="(\"$class\" \"$class\")" -v max="$icon_max_side" '
    index($0, cls) {
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, size, /[x+]/); break }
      if (size[1] <= max && size[2] <= max) print $1
    }'
}
has_icon() { [ -n "$(icons)" ]; }
one_icon() { [ "$(icons | wc -l)" -eq 1 ]; }
window_shown() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
window_hidden() { ! window_shown; }
# A visible window of the program that is neither an icon nor the main window: the open menu.
menu_open() {
  local window
  for window in $(xdotool search --onlyvisible --class "$class" 2>/dev/null); do
    [ "$(xdotool getwindowname "$window")" = "$title" ] && continue
    xdotool getwindowgeometry "$window" | grep -Eq "Geometry: ([0-9]{1,2})x([0-9]{1,2})$" && continue
    return 0
  done
  return 1
}
# Right-clicks the icon and waits for the menu. Every status change holds the program's window
# thread for a second (so the operator can read it), and a click queued meanwhile may be taken
# as a click into the menu it opens: like a user, click again when no menu came.
open_menu() {
  local icon attempt
  icon=$(icons | head -1)
  for attempt in 1 2 3; do
    xdotool mousemove --window "$icon" 8 8 click 3
    patience_s=$menu_patience_s wait_for menu_open && return 0
  done
  fail "a right click on the icon opened no menu"
}
# The menu grabs the keyboard: Down goes to the first item, a second Down skips the separator.
choose_open() { xdotool key Down Return; }
choose_quit() { xdotool key Down Down Return; }

echo "== start hidden, with the icon"
start_tray
start_program
first=$program_pid
wait_for has_icon || fail "no tray icon"
sleep 1
window_hidden || fail "the window was shown at the start"
alive "$first" || fail "the program ended"

echo "== the menu's first item shows the window"
open_menu
choose_open
wait_for window_shown || fail "\"Abrir kalvero Monitor Argox\" did not show the window"

echo "== a second copy warns and ends; the first goes on"
start_program
second=$program_pid
wait_for xdotool search --onlyvisible --name "$warning_title" >/dev/null || fail "no warning"
box=$(xdotool search --onlyvisible --name "$warning_title" | head -1)
xdotool windowfocus "$box" key Return
wait_for ended "$second" || fail "the second copy did not end after its warning"
wait "$second" || fail "the second copy ended with an error"
alive "$first" || fail "the first copy ended"
wait_for one_icon || fail "the second copy left an icon"

echo "== the menu's last item ends the program"
open_menu
choose_quit
wait_for ended "$first" || fail "\"Sair\" did not end the program"
wait "$first" || fail "the program ended with an error after \"Sair\""

echo "== a copy started after kill -9 of the first starts normally"
start_program
killed=$program_pid
wait_for has_icon || fail "no tray icon"
kill -9 "$killed"
wait "$killed" 2>/dev/null || true
wait_for test -z "$(icons)" || fail "the killed copy's icon stayed"
start_program
after_kill=$program_pid
wait_for has_icon || fail "the copy after kill -9 has no tray icon"
sleep 1
if xdotool search --onlyvisible --name "$warning_title" >/dev/null 2>&1; then
  fail "the copy after kill -9 warned of another copy"
fi
alive "$after_kill" || fail "the copy after kill -9 ended"
kill "$after_kill"
wait "$after_kill" 2>/dev/null || true

echo "== the notification area goes away: the hidden window comes back"
start_program
tray_gone=$program_pid
wait_for has_icon || fail "no tray icon"
sleep 1
window_hidden || fail "the window was shown at the start"
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null || true
wait_for test -z "$(xdotool search --name '^panel$' 2>/dev/null)" || fail "trayer did not end"
wait_for window_shown || fail "the window did not come back when the tray went"
kill "$tray_gone"
wait "$tray_gone" 2>/dev/null || true

echo "== no notification area: the window is shown; a tray that comes later gets the icon"
start_program
no_tray=$program_pid
wait_for window_shown || fail "without a tray the window was not shown"
start_tray
wait_for has_icon || fail "the icon did not come with the tray"
open_menu
choose_quit
wait_for ended "$no_tray" || fail "\"Sair\" did not end the program"

echo "PASS"
