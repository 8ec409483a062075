#!/usr/bin/env bash
# screenshots.sh [DIR] — makes every picture of the guide (docs/GUIA.md) and the README again,
# into DIR (default docs/). Look at each before committing it.
#
#   Windows (tests/shell/window/screenshot.sh, under Wine on a private Xvfb): window.png,
#     printer-page.png, historico.png (the three pages), pasta.png (the folder browser),
#     tray.png (the tray menu), aviso.png (a failed label's notice), warning.png (a second copy)
#   Linux (the Qt window on Qt's offscreen platform, at the font of Debian's default desktop,
#     GNOME: 11 points): linux-controle.png, linux-impressora.png, linux-historico.png, and the
#     window "Etiqueta": linux-etiqueta.png (an archived label), linux-etiqueta-busca.png (a
#     search)
#
# Builds the two preview programs it needs in the presets windows-x64 and native (configured
# here when they are not yet). Needs the packages of scripts/install-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out_dir=$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)

bash scripts/thirdparty.sh windows-x64
for preset in windows-x64 native; do
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
done
cmake --build --preset windows-x64 --target window_preview
cmake --build --preset native --target window_preview_qt

SCREENSHOT_DIR="$out_dir" bash tests/shell/window/screenshot.sh build/windows-x64

# The font size GNOME gives its dialogs; the window scales to it as it does on that desktop, on a
# common laptop's screen (Qt's offscreen screen is 800 x 800, too narrow for it).
readonly desktop_font_points=11
readonly screen_width=1366 screen_height=768
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '{"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %d, "height": %d, "logicalDpi": 96, "dpr": 1}]}\n' \
  "$screen_width" "$screen_height" >"$work/screen.json"
QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" \
  build/native/tests/shell/qt/window_preview_qt "$work" "$desktop_font_points" >/dev/null \
  2>"$work/preview.log" || { cat "$work/preview.log" >&2; exit 1; }
for page in controle impressora historico etiqueta etiqueta-busca; do
  cp "$work/$page.png" "$out_dir/linux-$page.png"
  echo "$out_dir/linux-$page.png"
done
