#!/usr/bin/env bash
# msi_test.sh PROGRAM.exe TOOL.exe VERSION WORK_DIR
#
# The 64-bit Windows Installer package, end to end under Wine, in a Wine prefix of its own made
# afresh in WORK_DIR (the shared test prefix and its programs are left alone): the package is
# built from PROGRAM.exe by scripts/make-msi.sh as VERSION, installed per user with msiexec /qn
# and the presets PASTA and PORTA, as a company's deployment installs it; the program is started
# by its Startup shortcut from its installed place and prints a label to the preset printer (a
# Windows printer of the prefix's registry). Then: a rebuilt package of the same version replaces it, a package of
# a higher version upgrades it, an older one is refused, the uninstall removes program and
# shortcuts; the INI and the log beside the program survive all of it. The label tool (TOOL.exe)
# is installed beside the program with its licences, runs from there, and goes with it. The event
# source of the Application log is registered, elevated as Wine's installer runs, and removed with
# the program. Last, an installation
# without "Iniciar com o Windows" makes no Startup shortcut.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
(($# == 4)) || { echo "usage: $0 PROGRAM.exe TOOL.exe VERSION WORK_DIR" >&2; exit 2; }
program_exe=$(realpath "$1")
tool_exe=$(realpath "$2")
version="$3"
work=$(realpath -m "$4")

readonly exe_name=kalveroMonitorArgox.exe
readonly tool_name=kalveroVerEtiqueta.exe
readonly -a licence_names=(LICENCA-DejaVu.txt LICENCA-zint.txt LICENCA-SQLite.txt)
readonly product="kalvero Monitor Argox"
readonly ini_name=kalveroMonitorArgox.ini
readonly log_name=kalveroMonitorArgox.log
readonly label_name=Etiqueta_OS214Plus.txt
# The label folder and the printer the installation presets (PASTA, PORTA).
readonly label_folder_windows='C:\etiquetas\'
readonly printer_name='Argox OS-214 plus'
# A settings-file entry of the user's own that the presets must leave alone.
readonly own_entry='Outra=valor do usuario'
readonly feature_program=Programa
# Key the package keeps its components by (see the .wxs).
readonly state_key='HKCU\Software\kalvero\kalvero Monitor Argox'
# The program's event source in the Application log, registered by an elevated installation.
readonly event_source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\kalveroMonitorArgox'
# Where Windows Installer registers products installed per user, and per machine.
readonly per_user_products='HKCU\Software\Microsoft\Installer\Products'
readonly per_machine_products='HKLM\Software\Classes\Installer\Products'
# The program prints by its first tick, 10 s after it starts; room for a busy machine.
readonly print_deadline_seconds=40
readonly poll_seconds=0.2
# Windows Installer keeps file times in the package to 2 s.
readonly file_time_tolerance_seconds=2
# A label with the bytes a printer job may hold: control characters, line ends, bytes above 127.
readonly label_bytes='^XA^FO50,50^FDkalvero\xe7\xe3^FS^XZ\r\n\x1b\x02\xff\x00\r\n'

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
if [ -d "$WINEPREFIX" ]; then bash "$root/scripts/wine-prefix.sh" stop; fi
rm -rf "$work"
mkdir -p "$work"
trap 'bash "$root/scripts/wine-prefix.sh" stop' EXIT
# A fresh prefix with LPT1 pointed at a file, as the other Windows tests have theirs.
bash "$root/scripts/wine-prefix.sh" start

user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
install_dir="$user_dir/AppData/Local/Programs/$product"
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
menu_shortcut="$start_menu/$product.lnk"
startup_shortcut="$start_menu/StartUp/$product.lnk"
label_dir="$WINEPREFIX/drive_c/etiquetas"

# Wine's programs' output goes to a file: background services started by one would hold a pipe.
wine_quiet() {
  wine "$@" >"$work/wine.out" 2>&1 </dev/null
}
# Without any user interface: a dialog would wait forever on the null display. Each run leaves
# its verbose log in the work folder, numbered, for a failure to be read.
msiexec_runs=0
quiet_msiexec() {
  msiexec_runs=$((msiexec_runs + 1))
  wine_quiet msiexec "$@" /qn /l*v "$(windows_path "$work/msiexec-$msiexec_runs.log")"
}
windows_path() {
  winepath -w "$1" 2>/dev/null </dev/null
}
# The registry key name Windows Installer gives a product code: each part of the GUID reversed,
# the last eight bytes each with its two digits swapped.
reversed() {
  local text="$1" out="" i
  for ((i = ${#text} - 1; i >= 0; i--)); do out+="${text:i:1}"; done
  echo "$out"
}
packed_code() {
  local g=${1//[\{\}-]/} rest="" i
  for ((i = 16; i < 32; i += 2)); do rest+="${g:i+1:1}${g:i:1}"; done
  echo "$(reversed "${g:0:8}")$(reversed "${g:8:4}")$(reversed "${g:12:4}")$rest"
}
product_code() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" {print $2}'
}
installed() {
  wine_quiet reg query "$per_user_products\\$(packed_code "$(product_code "$1")")"
}
fails() { ! "$@"; }
not_installed() { ! installed "$1"; }
registry_key_exists() { wine_quiet reg query "$1"; }
no_registry_key() { ! registry_key_exists "$1"; }
file_exists() { [ -f "$1" ]; }
no_file() {
  local file
  for file in "$@"; do [ ! -e "$file" ] || return 1; done
}
installed_tool_runs() {
  wine_quiet "$install_dir/$tool_name" --help && grep -qF "Uso: kalveroVerEtiqueta" "$work/wine.out"
}
same_bytes() { cmp -s "$1" "$2"; }
# A value of the event source, as reg prints it: its type and its data.
event_source_value() {
  wine_quiet reg query "$event_source_key" /v "$1" || return 1
  tr -d '\r' <"$work/wine.out" | awk -v n="$1" '$1 == n {$1 = ""; sub(/^ +/, ""); print}'
}
# Names the installed program as its message file, and the three types it writes.
event_source_registered() {
  local exe_windows
  exe_windows=$(windows_path "$install_dir/$exe_name")
  [ "$(event_source_value EventMessageFile)" == "REG_EXPAND_SZ $exe_windows" ] &&
    [ "$(event_source_value TypesSupported)" == "REG_DWORD 0x7" ]
}
# Only an installation that runs elevated writes the machine's registry: a user's own leaves it out.
event_source_only_elevated() {
  msiinfo export "$work/first.msi" Component | tr -d '\r' |
    awk -F'\t' '$1 == "FonteDeEventos" && $5 == "MsiRunningElevated" {found = 1} END {exit !found}'
}
nothing_in_program_files() {
  [ -z "$(find "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/Program Files (x86)" \
    -iname '*kalvero*' 2>/dev/null)" ]
}
# The window's version line shows the exe's last-write time as the build's date: the installed
# exe keeps the built one's.
keeps_build_time() {
  local built installed_time
  built=$(stat -c %Y "$program_exe")
  installed_time=$(stat -c %Y "$install_dir/$exe_name")
  ((built - installed_time <= file_time_tolerance_seconds &&
    installed_time - built <= file_time_tolerance_seconds))
}
carries_version() {
  [ "$(strings -el "$install_dir/$exe_name" | grep -A1 -x ProductVersion | tail -n1)" == "$version.0" ]
}
printed_label() {
  local deadline=$((SECONDS + print_deadline_seconds))
  while ((SECONDS < deadline)); do
    if [ -f "$label_dir/Impressos/$label_name" ] && same_bytes "$argox_out" "$work/label"; then
      return 0
    fi
    sleep "$poll_seconds"
  done
  return 1
}

# The preset printer: a Windows printer of the prefix's registry, no driver, its jobs copied to a
# file (Wine's spooler copies a job to a port that is a Unix path).
argox_out="$work/argox.out"
cat >"$work/printer.reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Print\\Printers\\$printer_name]
"Name"="$printer_name"
"Port"="$argox_out"
"Printer Driver"="Generic / Text Only"
"Print Processor"="WinPrint"
"Datatype"="RAW"
"Attributes"=dword:00000040
REG
# A prefix that has only just started may not take the import at once: tried a few times, and
# checked, so a failure says what went wrong instead of ending the script without a word.
printer_key="HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\$printer_name"
for _ in 1 2 3 4 5; do
  wine_quiet regedit /S "$(windows_path "$work/printer.reg")" || true
  if registry_key_exists "$printer_key"; then break; fi
  sleep 1
done
registry_key_exists "$printer_key" || { echo "FAIL: the test printer could not be set up" >&2; exit 1; }

# The packages: this version, the same version rebuilt (a new product code), a higher one.
IFS=. read -r major minor patch <<<"$version"
higher="$major.$minor.$((patch + 1))"
make_msi() {
  bash "$root/scripts/make-msi.sh" --arch x64 --exe "$program_exe" --tool "$tool_exe" \
    --version "$1" --output "$2"
}
make_msi "$version" "$work/first.msi"
make_msi "$version" "$work/rebuilt.msi"
make_msi "$higher" "$work/higher.msi"
first=$(windows_path "$work/first.msi")
rebuilt=$(windows_path "$work/rebuilt.msi")
higher_msi=$(windows_path "$work/higher.msi")

# Entries of the settings file, as the program reads them.
ini_entry() {
  tr -d '\r' <"$install_dir/$ini_name" | grep -qxF "$1"
}

echo "== install $version per user, with the folder and the printer preset"
# A settings file of the user's own is already there: the presets keep its other entries.
mkdir -p "$install_dir"
printf '[IniSistema]\r\n%s\r\nPorta=LPT1:\r\n' "$own_entry" >"$install_dir/$ini_name"
check "msiexec /i PASTA=... PORTA=... succeeds" \
  quiet_msiexec /i "$first" "PASTA=$label_folder_windows" "PORTA=$printer_name"
check "installed for this user" installed "$work/first.msi"
check "not registered for the machine" no_registry_key "$per_machine_products"
check "the program is in the user's programs folder" file_exists "$install_dir/$exe_name"
check "nothing in Program Files" nothing_in_program_files
check "the exe keeps the build's time" keeps_build_time
check "the exe carries the version $version" carries_version
check "Start-menu shortcut" file_exists "$menu_shortcut"
check "Startup shortcut" file_exists "$startup_shortcut"
check "the settings file holds the preset folder" ini_entry "PastaLeituraArquivo=$label_folder_windows"
check "the settings file holds the preset printer" ini_entry "Porta=$printer_name"
check "the user's own entry is kept" ini_entry "$own_entry"
check "the label tool is beside the program" file_exists "$install_dir/$tool_name"
for licence in "${licence_names[@]}"; do
  check "$licence is beside it" test -s "$install_dir/$licence"
done
check "the installed label tool runs (--help)" installed_tool_runs
# Wine's installer runs elevated: the source is registered.
check "the event source names the installed program's message table" event_source_registered
check "the event source is registered only by an elevated installation" event_source_only_elevated

echo "== the Startup shortcut starts the installed program, which prints a dropped label"
mkdir -p "$label_dir"
# The program writes no log yet; a file in its place shows what happens to one.
printf 'registro\r\n' >"$install_dir/$log_name"
printf "$label_bytes" >"$work/label"
wine_quiet start /unix "$startup_shortcut"
cp "$work/label" "$label_dir/$label_name"
check "the label's bytes reach the preset printer and it is filed into Impressos" printed_label
# The tray program ends with the prefix's processes; the upgrade must not depend on it anyway.
wineserver -k >/dev/null 2>&1 </dev/null || true
bash "$root/scripts/wine-prefix.sh" start
cp "$install_dir/$ini_name" "$work/ini.before"
cp "$install_dir/$log_name" "$work/log.before"

echo "== a rebuilt package of the same version replaces the installed one"
check "msiexec /i of the rebuilt package succeeds" quiet_msiexec /i "$rebuilt"
check "the rebuilt package is installed" installed "$work/rebuilt.msi"
check "the first package is gone" not_installed "$work/first.msi"
check "the program is there" file_exists "$install_dir/$exe_name"

echo "== upgrade to $higher"
check "msiexec /i of the higher version succeeds" quiet_msiexec /i "$higher_msi"
check "the higher version is installed" installed "$work/higher.msi"
check "the older one is gone" not_installed "$work/rebuilt.msi"
check "the program is there" file_exists "$install_dir/$exe_name"
check "Start-menu shortcut" file_exists "$menu_shortcut"
check "Startup shortcut" file_exists "$startup_shortcut"
check "the INI is kept unchanged" same_bytes "$install_dir/$ini_name" "$work/ini.before"
check "the log is kept unchanged" same_bytes "$install_dir/$log_name" "$work/log.before"

echo "== an older version is refused"
check "msiexec /i of $version fails" fails quiet_msiexec /i "$first"
check "the higher version stays installed" installed "$work/higher.msi"
check "the older one is not installed" not_installed "$work/first.msi"

echo "== uninstall"
check "msiexec /x succeeds" quiet_msiexec /x "$higher_msi"
check "not installed" not_installed "$work/higher.msi"
check "the program is removed" no_file "$install_dir/$exe_name"
check "the label tool and its licences are removed" \
  no_file "$install_dir/$tool_name" "$install_dir/${licence_names[0]}" "$install_dir/${licence_names[1]}" \
  "$install_dir/${licence_names[2]}"
check "the Start-menu shortcut is removed" no_file "$menu_shortcut"
check "the Startup shortcut is removed" no_file "$startup_shortcut"
check "the package's registry key is removed" no_registry_key "$state_key"
check "the event source is removed" no_registry_key "$event_source_key"
check "the INI is kept unchanged" same_bytes "$install_dir/$ini_name" "$work/ini.before"
check "the log is kept unchanged" same_bytes "$install_dir/$log_name" "$work/log.before"

# (Windows carries the choice over to an upgrade by its MigrateFeatureStates step, which Wine 8
# does not implement; so only the installation itself is checked here.)
echo "== installed without \"Iniciar com o Windows\""
check "msiexec /i ADDLOCAL=$feature_program succeeds" quiet_msiexec /i "$first" "ADDLOCAL=$feature_program"
check "the program is there" file_exists "$install_dir/$exe_name"
check "Start-menu shortcut" file_exists "$menu_shortcut"
check "no Startup shortcut" no_file "$startup_shortcut"
check "msiexec /x succeeds" quiet_msiexec /x "$first"
check "the program is removed" no_file "$install_dir/$exe_name"

if ((failures)); then
  echo "$failures check(s) failed; the installer's logs are $work/msiexec-*.log" >&2
  exit 1
fi
echo "all checks passed"
