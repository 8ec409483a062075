#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-format
  googletest libgtest-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  # The serial printer of the Windows tests: a pty pair stands in for the COM port and its cable.
  socat
  wine wine64 xvfb x11-utils imagemagick
  # A notification area on a bare Xvfb, and the mouse and keys, for the Linux tray tests.
  trayer xdotool
  # Wine's own Tahoma, MS Sans Serif and Marlett, for screenshots that look like Windows.
  fonts-wine
  # The Brazilian Portuguese locale the Wine demo, its pictures and its tests run in
  # (scripts/wine-language.sh), made below.
  locales
  qt6-base-dev
  # Qt's Brazilian Portuguese words for its folder browser and message boxes.
  qt6-translations-l10n
  # Printer queues on Linux: libcups for the program, and a scheduler (cupsd) and its admin
  # tools for the tests, which start a private scheduler and never use the system's.
  libcups2-dev cups cups-client
  # The journal on Linux: the failed labels and the monitor's problems go there for IT (libsystemd);
  # its tests read them back from a journal of their own (systemd-journald, journalctl).
  libsystemd-dev systemd
  # The Windows Installer packages: wixl builds them, msitools finishes and inspects them.
  wixl msitools
  # The label renderer's zlib inflater (stb_image) for ZPL's compressed graphics.
  libstb-dev
  # The Debian package's menu and autostart entries are checked with desktop-file-validate.
  desktop-file-utils
  # The label renderer: barcodes (libzint), glyphs and PNG (stb), the open fonts it embeds; its
  # tests read the barcodes back with independent decoders (zxing-cpp, zbar) and fuzz it with
  # clang's libFuzzer.
  libzint-dev libstb-dev fonts-dejavu-core fonts-dejavu-extra
  libzxing-dev libzbar-dev clang libclang-rt-14-dev
  # The Windows builds' libraries Debian ships for Linux only (scripts/thirdparty.sh): apt-get
  # source unpacks them with dpkg-dev's dpkg-source, at the version of the Linux build's
  # libzint-dev. The packages carry zint's licence and the fonts' beside the label tool.
  dpkg-dev
  # The labels' archive: its index and full-text search (SQLite with FTS5) and the hash that names
  # each kept label (nettle). The Windows builds cross-compile SQLite from its source package,
  # whose amalgamation is generated with tclsh.
  libsqlite3-dev nettle-dev tcl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Brazilian locale, made once (locale-gen makes every locale /etc/locale.gen names).
readonly brazilian_locale=pt_BR.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i "s/^# *\($brazilian_locale UTF-8\)/\1/" /etc/locale.gen
  grep -q "^$brazilian_locale UTF-8" /etc/locale.gen ||
    echo "$brazilian_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
