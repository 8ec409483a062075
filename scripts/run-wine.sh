#!/usr/bin/env bash
# run-wine.sh — builds the Windows program and starts it under Wine on Linux, so you can see the
# Windows program work (scripts/run.sh starts the native Linux program; `run.sh --wine` runs this).
#
# Builds the 64-bit Windows program (preset windows-x64), copies it into build/run/ (a folder of
# its own: its INI sits beside it) and starts it under Wine in a virtual desktop named "kalvero"
# (1024x768), whose taskbar has a notification area, in Brazilian Portuguese as a Brazilian
# Windows (scripts/wine-language.sh). The program starts hidden there: right-click its icon at the
# bottom right for "Abrir kalvero Monitor Argox" and "Sair". With no DISPLAY the desktop runs on a
# private Xvfb, and a screenshot is saved to build/run-screenshot.png after 15 seconds. The
# program runs until "Sair" or Ctrl+C.
#
# On the first run build/run/kalveroMonitorArgox.ini names build/run/Etiquetas as the monitored
# folder, and LPT1 writes to build/run/LPT1.out: drop a file named Etiqueta_OS214Plus.txt into
# build/run/Etiquetas and about 2 seconds later its bytes are at the end of LPT1.out and the file
# is in build/run/Etiquetas/Impressos. LPT1.out keeps every label printed, one after another, as
# the Linux demo's lp0.out does (scripts/run.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# What the program is called, where it runs from, and the label folder of a first run.
readonly program=kalveroMonitorArgox.exe
readonly run_dir="$root/build/run"
readonly label_dir="$run_dir/Etiquetas"
# What LPT1 prints into, and the FIFO in front of it.
readonly printer_file="$run_dir/LPT1.out"
readonly printer_fifo="$run_dir/LPT1.fifo"
# The desktop the program runs in, and when the screenshot of a run without a display is taken.
readonly desktop_size=1024x768
readonly screenshot_seconds=15
readonly screenshot="$root/build/run-screenshot.png"
# Wine's own Tahoma, MS Sans Serif and Marlett (package fonts-wine): Wine finds them only in the
# prefix's Windows fonts folder, and draws a wider Unix font and lettered title buttons without.
readonly wine_fonts=/usr/share/wine/fonts

# Writes the INI of a first run: the label folder, with its trailing separator.
write_first_settings() {
  local folder="$1"
  mkdir -p "$label_dir"
  [ -f "$run_dir/kalveroMonitorArgox.ini" ] && return
  printf '[IniSistema]\r\nPastaLeituraArquivo=%s\\\r\n' "$folder" >"$run_dir/kalveroMonitorArgox.ini"
  echo "Monitored folder: $label_dir (build/run/kalveroMonitorArgox.ini)"
}

bash scripts/install-deps.sh
bash scripts/thirdparty.sh windows-x64
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 --target kalveroMonitorArgox
mkdir -p "$run_dir"
cp "build/windows-x64/win/$program" "$run_dir/"

export WINEPREFIX="${WINEPREFIX:-$root/build/run-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# The prefix made and run in Brazilian Portuguese, as a Brazilian Windows: Wine's own boxes say
# "Sim" and "Não", its folder browser "Procurar pasta".
source scripts/wine-language.sh
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX (once)..."
  wineboot -i >/dev/null 2>&1 </dev/null
fi
if [ -d "$wine_fonts" ]; then
  cp -n "$wine_fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi

# Whatever way this script ends, the program, Wine's processes of this prefix and the printer's
# reader end with it.
watcher=""
printer_reader=""
# (Each step may fail, one already gone: none may end the others under set -e.)
stop() {
  if [ -n "$watcher" ]; then kill "$watcher" 2>/dev/null || true; fi
  wineserver -k >/dev/null 2>&1 </dev/null || true
  if [ -n "$printer_reader" ]; then kill "$printer_reader" 2>/dev/null || true; fi
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# LPT1 of this prefix: a FIFO whose reader appends what arrives to a plain file you can look into.
# Pointed at the plain file itself, LPT1 would keep only the last label: the copy to the port
# replaces the file's contents each time.
touch "$printer_file"
[ -p "$printer_fifo" ] || { rm -f "$printer_fifo"; mkfifo "$printer_fifo"; }
# The FIFO is opened for reading and writing, so the reader never meets its end between labels.
cat <>"$printer_fifo" >>"$printer_file" &
printer_reader=$!
ln -sfn "$printer_fifo" "$WINEPREFIX/dosdevices/lpt1"
write_first_settings "$(winepath -w "$label_dir" 2>/dev/null </dev/null)"
echo "LPT1 writes to $printer_file"

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the program in Wine's desktop \"kalvero\"; it sits in the desktop's notification area (Ctrl+C ends it)."
  wine explorer "/desktop=kalvero,$desktop_size" "$run_dir/$program" </dev/null
  exit 0
fi

echo "No display: running on a private Xvfb. A screenshot is saved to $screenshot after ${screenshot_seconds} s; Ctrl+C ends the program."
rm -f "$screenshot"
(
  for ((i = 0; i < screenshot_seconds + 30; i++)); do
    sleep 1
    if [ -s "$screenshot" ]; then
      echo "Screenshot saved: $screenshot"
      break
    fi
  done
) &
watcher=$!
bash scripts/xvfb-wine.sh --size "$desktop_size" \
  --screenshot-after "$screenshot_seconds" "$screenshot" "$run_dir/$program"
