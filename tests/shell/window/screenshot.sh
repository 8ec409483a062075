#!/usr/bin/env bash
# screenshot.sh <windows-x64 build dir> [scene...]
#
# Takes the pictures of the guide (docs/GUIA.md) and the README: the program as the user sees it,
# with sample contents (window_preview.exe), on a Wine virtual desktop with a notification area
# under a private Xvfb; each picture is cut out of the screen. Without scenes, all of them:
#   controle       docs/window.png        the window, page "Controle"
#   impressora     docs/printer-page.png  page "Impressora", a sample Windows printer chosen
#                                         (the "Generic / Text Only" driver, in the registry)
#   historico      docs/historico.png     page "Histórico", a sample record and labels in "Erro"
#   pergunta       docs/pergunta.png      the question of "Imprimir de novo" on the chosen label
#   pasta          docs/pasta.png         the folder browser of the folder button
#   bandeja        docs/tray.png          the tray icon's menu
#   aviso          docs/aviso.png         the notice of a label that went to "Erro"
#   aviso-pasta    docs/aviso-pasta.png   the notice of the first start: no folder chosen yet
#   segunda-copia  docs/warning.png       the warning of a second copy
#   etiqueta       docs/etiqueta.png      the window "Etiqueta" on a sample label, fitted
# SCREENSHOT_DIR puts the pictures elsewhere (default: docs/). Uses its own Wine prefix with the
# X11 graphics driver (SCREENSHOT_WINEPREFIX, default build/screenshot-wineprefix of this
# checkout) and cleans up after itself. The CTest test window_pictures runs it into the build
# folder. Look at every picture before keeping it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=$(cd "${1:?usage: $0 <windows-x64 build dir> [scene...]}" && pwd)
shift
out_dir=${SCREENSHOT_DIR:-$root/docs}
preview="$build/tests/shell/window/window_preview.exe"
[ -f "$preview" ] || { echo "no $preview: build the windows-x64 preset first" >&2; exit 1; }

declare -A picture=(
  [controle]=window.png [impressora]=printer-page.png [historico]=historico.png
  [pergunta]=pergunta.png [pasta]=pasta.png [bandeja]=tray.png [aviso]=aviso.png
  [aviso-pasta]=aviso-pasta.png [segunda-copia]=warning.png [etiqueta]=etiqueta.png
)
readonly all_scenes=(controle impressora historico pergunta pasta bandeja aviso aviso-pasta
  segunda-copia etiqueta)
scenes=("$@")
((${#scenes[@]})) || scenes=("${all_scenes[@]}")
for scene in "${scenes[@]}"; do
  [ -n "${picture[$scene]:-}" ] || { echo "unknown scene: $scene (${all_scenes[*]})" >&2; exit 2; }
done

export WINEPREFIX="${SCREENSHOT_WINEPREFIX:-$root/build/screenshot-wineprefix}"
export WINEDEBUG=-all
# Wine in Brazilian Portuguese, as the operators see Windows' own dialogs and buttons, and as the
# demo (scripts/run-wine.sh) runs.
source "$root/scripts/wine-language.sh"
# Seconds a preview stays up at most; the picture is taken long before.
readonly preview_seconds=40
# Seconds to wait for what is to be photographed to appear on the screen.
readonly patience=60
# Seconds to let it finish painting once it is there.
readonly settle_seconds=2
# The virtual desktop: its notification area is at its bottom-right corner. The window "Etiqueta"
# opens larger than the main window: its desktop is larger (within the X screen's 1024x768).
readonly desktop_size=800x600
declare -A desktop_of_scene=([etiqueta]=1000x720)

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 </dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor given with -displayfd
# once it accepts connections (parallel runs never collide on a display).
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
exec {display_fd}>&-
display=""
for _ in $(seq 1 100); do
  display=$(tr -dc '0-9' <"$work/display")
  [ -n "$display" ] && break
  sleep 0.2
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$display"
export DISPLAY="$display"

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

# The sample printer the page "Impressora" shows chosen; its port is never used.
key='HKLM\System\CurrentControlSet\Control\Print\Printers\Argox OS-214 plus'
wine reg add "$key" /v Name /d 'Argox OS-214 plus' /f >/dev/null 2>&1 </dev/null
wine reg add "$key" /v Port /d USB001 /f >/dev/null 2>&1 </dev/null
wine reg add "$key" /v 'Printer Driver' /d 'Generic / Text Only' /f >/dev/null 2>&1 </dev/null
wine reg add "$key" /v 'Print Processor' /d WinPrint /f >/dev/null 2>&1 </dev/null
wine reg add "$key" /v Datatype /d RAW /f >/dev/null 2>&1 </dev/null
wine reg add "$key" /v Attributes /t REG_DWORD /d 64 /f >/dev/null 2>&1 </dev/null

# Ends the scene's desktop and everything on it: the next scene starts on a fresh one.
end_desktop() {
  wineserver -k >/dev/null 2>&1 </dev/null || true
  wineserver -w >/dev/null 2>&1 </dev/null || true
  wait "$desktop_pid" 2>/dev/null || true
}

# Photographs SCENE into its picture; fails when nothing came up in time (the screen as it was
# is kept beside the picture, for a look).
photograph() {
  local scene="$1" output="$out_dir/${picture[$1]}" bounds="$work/$1.bounds"
  local left top right bottom
  rm -f "$bounds"
  # Every scene starts from the preview's sample folder as it makes it (the notice's scene leaves
  # a label in its "Erro").
  rm -rf "$WINEPREFIX/drive_c/Etiquetas"
  wine explorer "/desktop=kalvero,${desktop_of_scene[$scene]:-$desktop_size}" "$preview" \
    "Z:${bounds//\//\\}" \
    "$preview_seconds" "$scene" >/dev/null 2>&1 </dev/null &
  desktop_pid=$!
  for _ in $(seq 1 $((patience * 5))); do
    [ -s "$bounds" ] && break
    sleep 0.2
  done
  if [ ! -s "$bounds" ]; then
    import -display "$display" -window root "$out_dir/$scene-failed.png" 2>/dev/null || true
    echo "$scene: nothing to photograph came up (the screen: $out_dir/$scene-failed.png)" >&2
    end_desktop
    return 1
  fi
  sleep "$settle_seconds"
  read -r left top right bottom < <(tr -d '\r' <"$bounds")
  ((right > left && bottom > top)) || { echo "$scene: empty bounds" >&2; end_desktop; return 1; }
  import -display "$display" -window root "$work/screen.png"
  [ -z "${SCREENSHOT_KEEP_SCREEN:-}" ] || cp "$work/screen.png" "$out_dir/$scene-screen.png"
  convert "$work/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$output"
  echo "$output: $((right - left)) x $((bottom - top))"
  end_desktop
}

mkdir -p "$out_dir"
desktop_pid=""
for scene in "${scenes[@]}"; do
  # A second try on a fresh desktop: a just-made prefix or a busy machine can keep the first
  # from coming up in time.
  photograph "$scene" || photograph "$scene" || exit 1
  rm -f "$out_dir/$scene-failed.png"
done
