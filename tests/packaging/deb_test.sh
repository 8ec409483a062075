#!/usr/bin/env bash
# deb_test.sh BUILD — packages the native build BUILD with cpack, installs the Debian package on
# this machine with apt-get, runs the installed
# program as an unprivileged user (its settings in the XDG place, a plain file standing in for
# the printer device) until it prints a dropped label, then removes the package and checks that
# no file of it is left. Needs root (CI and the developers' machines run as root).
set -uo pipefail
build=$(readlink -f "$1")
readonly package=kalvero-monitor-argox
readonly program=/usr/bin/kalveroMonitorArgox
readonly tool=/usr/bin/kalveroVerEtiqueta
readonly licences=/usr/share/doc/kalvero-monitor-argox
# The program's first pass comes 10 s after its start; the label takes two status pauses more.
readonly print_deadline_s=40
readonly user=nobody

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_test.sh: needs root to install the package; skipped"
  exit 77
fi

work=$(mktemp -d)
pid=""
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || { echo "FAILED: cpack"; exit 1; }
deb=$(ls "$work"/deb/kalvero-monitor-argox_*.deb)
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  apt-get remove --purge -y -q "$package" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# A package left by an earlier, interrupted run would hide what this one installs.
apt-get remove --purge -y -q "$package" >/dev/null 2>&1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >/dev/null 2>&1
check "apt-get installs the package" dpkg-query -W "$package"
mapfile -t files < <(dpkg-query -L "$package" | while read -r f; do [ -f "$f" ] && echo "$f"; done)
check "the program is in /usr/bin" test -x "$program"
check "the menu entry is valid" desktop-file-validate /usr/share/applications/kalveroMonitorArgox.desktop
check "the autostart entry is valid" desktop-file-validate /etc/xdg/autostart/kalveroMonitorArgox.desktop
check "the icon is in the hicolor theme" test -f /usr/share/icons/hicolor/48x48/apps/kalveroMonitorArgox.png
check "the label tool is in /usr/bin" test -x "$tool"
check "the fonts' licence is beside it" test -s "$licences/LICENCA-DejaVu.txt"
check "zint's licence is beside it" test -s "$licences/LICENCA-zint.txt"
check "SQLite's notice is beside it" test -s "$licences/LICENCA-SQLite.txt"
tool_help() {
  local help
  help=$(setpriv --reuid="$user" --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin \
    "$tool" --help 2>&1) && grep -qF "Uso: kalveroVerEtiqueta" <<<"$help"
}
check "the installed label tool runs (--help)" tool_help

# The user's home, runtime folder, monitored folder and "printer", all the user's own.
home="$work/home"
mkdir -p "$home/.config" "$home/run" "$work/etiquetas"
chmod 0700 "$home/run"
: >"$work/printer"
cat >"$home/.config/kalveroMonitorArgox.ini" <<INI
[IniSistema]
PastaLeituraArquivo=$work/etiquetas/
Porta=$work/printer
INI
chown -R "$user" "$work"
chmod 0755 "$work"

label=$'^XA\r\n^FO50,50^FDdeb\x1a^FS\r\n^XZ\r\n'
setpriv --reuid="$user" --regid=nogroup --clear-groups \
  env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
  QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin "$program" >"$work/program.log" 2>&1 &
pid=$!
sleep 1
printf '%s' "$label" >"$work/expected"
cp "$work/expected" "$work/etiquetas/Etiqueta_OS214Plus.txt"
chown "$user" "$work/etiquetas/Etiqueta_OS214Plus.txt"
for _ in $(seq $((print_deadline_s * 2))); do
  [ -f "$work/etiquetas/Impressos/Etiqueta_OS214Plus.txt" ] && break
  sleep 0.5
done
check "the installed program runs" kill -0 "$pid"
check "a dropped label reaches the printer unchanged" cmp -s "$work/printer" "$work/expected"
check "and is filed into Impressos" test -f "$work/etiquetas/Impressos/Etiqueta_OS214Plus.txt"
check "no settings file is written beside the program" test ! -e /usr/bin/kalveroMonitorArgox.ini
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""

apt-get remove --purge -y -q "$package" >/dev/null 2>&1
check "removal takes the package away" bash -c "! dpkg-query -W -f='\${Status}' $package 2>/dev/null | grep -q installed"
left=()
for f in "${files[@]}"; do [ -e "$f" ] && left+=("$f"); done
check "removal leaves no file behind (${left[*]:-none})" test ${#left[@]} -eq 0

if ((failures)); then
  echo "--- program output"; cat "$work/program.log"
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
