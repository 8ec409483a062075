#!/usr/bin/env bash
# screenshot.sh <windows-x64 build dir> [output.png] [impressora|historico]
#
# Photographs the main window as the user sees it (window_preview.exe: the window shown with a
# sample folder) on a Wine virtual desktop under a private Xvfb, and cuts the window out of the
# screen: docs/window.png by default. With "impressora", the page "Impressora" in front, with a
# sample Windows printer (the "Generic / Text Only" driver, defined in the prefix's registry)
# chosen: docs/printer-page.png by default. With "historico", the page "Histórico" with a sample
# record and sample labels kept in "Erro": docs/historico.png by default. Uses its own Wine prefix
# with the X11 graphics driver
# (SCREENSHOT_WINEPREFIX, default /tmp/kalvero-screenshot-wp) and cleans up after itself. Not
# run by CTest: it needs a few seconds and Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=$(cd "${1:?usage: $0 <windows-x64 build dir> [output.png]}" && pwd)
page=${3:-}
case "$page" in
  impressora) output=${2:-$root/docs/printer-page.png} ;;
  historico) output=${2:-$root/docs/historico.png} ;;
  *) output=${2:-$root/docs/window.png} ;;
esac
preview="$build/tests/shell/window/window_preview.exe"
[ -f "$preview" ] || { echo "no $preview: build the windows-x64 preset first" >&2; exit 1; }

export WINEPREFIX="${SCREENSHOT_WINEPREFIX:-/tmp/kalvero-screenshot-wp}"
export WINEDEBUG=-all
# Seconds the preview stays up; the picture is taken long before.
preview_seconds=30
# Seconds to wait for the window to appear on the screen.
patience=60

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 </dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display nobody uses.
for n in $(seq 91 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=":$n"
    break
  fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 1 50); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.2
done

mkdir -p "$WINEPREFIX"
(wineserver -p >/dev/null 2>&1 </dev/null &)
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null
# This prefix draws on the X server: no null graphics driver here.
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 </dev/null || true
# Wine's own Tahoma, MS Sans Serif and Marlett (package fonts-wine) in the Windows fonts folder,
# where Wine looks for them: without them it draws every text in a wider Unix font and the
# title bar's buttons as letters.
wine_fonts=/usr/share/wine/fonts
[ -d "$wine_fonts" ] || { echo "no $wine_fonts: install fonts-wine (scripts/install-deps.sh)" >&2; exit 1; }
cp -n "$wine_fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/"

if [ "$page" = impressora ]; then
  # The sample printer the preview shows chosen; its port is never used.
  key='HKLM\System\CurrentControlSet\Control\Print\Printers\Argox OS-214 plus'
  wine reg add "$key" /v Name /d 'Argox OS-214 plus' /f >/dev/null 2>&1 </dev/null
  wine reg add "$key" /v Port /d USB001 /f >/dev/null 2>&1 </dev/null
  wine reg add "$key" /v 'Printer Driver' /d 'Generic / Text Only' /f >/dev/null 2>&1 </dev/null
  wine reg add "$key" /v 'Print Processor' /d WinPrint /f >/dev/null 2>&1 </dev/null
  wine reg add "$key" /v Datatype /d RAW /f >/dev/null 2>&1 </dev/null
  wine reg add "$key" /v Attributes /t REG_DWORD /d 64 /f >/dev/null 2>&1 </dev/null
fi

bounds="$work/bounds.txt"
wine explorer /desktop=kalvero,800x600 "$preview" "Z:${bounds//\//\\}" "$preview_seconds" $page \
  >/dev/null 2>&1 </dev/null &
for _ in $(seq 1 $((patience * 5))); do
  [ -s "$bounds" ] && break
  sleep 0.2
done
[ -s "$bounds" ] || { echo "the preview window did not come up" >&2; exit 1; }
# Let the window finish painting.
sleep 2

read -r left top right bottom < <(tr -d '\r' <"$bounds")
import -display "$display" -window root "$work/screen.png"
mkdir -p "$(dirname "$output")"
convert "$work/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$output"
echo "$output: $((right - left)) x $((bottom - top))"
