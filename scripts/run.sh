#!/usr/bin/env bash
# run.sh — builds the program and starts it, so you can see it work.
#
# Linux: builds the native Qt 6 program (preset native), copies it into build/run-linux/ (a folder
# of its own: its INI sits beside it) and starts it. It starts hidden in the desktop's
# notification area (right-click its icon for "Abrir kalvero Monitor Argox" and "Sair"); on a
# desktop without one its window is shown instead, and closing the window ends it. With no display
# at all it runs on Qt's offscreen platform: nothing is drawn, but labels are printed all the same.
# It runs until "Sair", the close box or Ctrl+C.
#   scripts/run.sh --wine   the Windows program under Wine instead (scripts/run-wine.sh).
#
# On the first run build/run-linux/kalveroMonitorArgox.ini names build/run-linux/Etiquetas as the
# monitored folder and the plain file build/run-linux/lp0.out as the printer ("Porta"): drop a
# file named Etiqueta_OS214Plus.txt into build/run-linux/Etiquetas and about 2 seconds later its
# bytes are at the end of lp0.out and the file is in build/run-linux/Etiquetas/Impressos.
# lp0.out keeps every label printed, one after another (the device is written appending), as the
# Wine demo's LPT1.out does (scripts/run-wine.sh). Edit "Porta" to print for real: /dev/usb/lp0
# (a USB printer; the user must be in the group lp) or cups:QUEUE.
#
# Windows (Git Bash or MSYS2 with CMake, Ninja and a MinGW-w64 g++): builds natively into
# build/windows-native and starts build/run/kalveroMonitorArgox.exe.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [ "${1:-}" = "--wine" ]; then
  exec bash scripts/run-wine.sh
fi

# What the program is called and where it runs from on Windows.
readonly program=kalveroMonitorArgox.exe
readonly run_dir="$root/build/run"
readonly label_dir="$run_dir/Etiquetas"

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    cmake -S . -B build/windows-native -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKALVERO_BUILD_TESTS=OFF -DKALVERO_BUILD_BENCH=OFF >/dev/null
    cmake --build build/windows-native --target kalveroMonitorArgox
    mkdir -p "$label_dir"
    cp build/windows-native/win/$program "$run_dir/"
    if [ ! -f "$run_dir/kalveroMonitorArgox.ini" ]; then
      printf '[IniSistema]\r\nPastaLeituraArquivo=%s\\\r\n' "$(cygpath -w "$label_dir")" \
        >"$run_dir/kalveroMonitorArgox.ini"
    fi
    exec "$run_dir/$program"
    ;;
esac

# Linux: the native program, in a folder of its own.
readonly linux_program=kalveroMonitorArgox
readonly linux_dir="$root/build/run-linux"
readonly linux_labels="$linux_dir/Etiquetas"
# The printer of a first run: a plain file to look into (the program never creates a device).
readonly linux_printer="$linux_dir/lp0.out"

bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target "$linux_program"
mkdir -p "$linux_labels"
cp "build/native/qt/$linux_program" "$linux_dir/"
touch "$linux_printer"
if [ ! -f "$linux_dir/$linux_program.ini" ]; then
  printf '[IniSistema]\nPastaLeituraArquivo=%s/\nPorta=%s\n' "$linux_labels" "$linux_printer" \
    >"$linux_dir/$linux_program.ini"
  echo "Monitored folder: $linux_labels; printer: $linux_printer (build/run-linux/$linux_program.ini)"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the program runs on Qt's offscreen platform (nothing is shown). Ctrl+C ends it."
else
  echo "Starting the program; it sits in the notification area (Ctrl+C ends it)."
fi
exec "$linux_dir/$linux_program"
