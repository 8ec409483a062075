#!/usr/bin/env bash
# make-msi.sh --arch x64|x86 --version X.Y.Z --exe PROGRAM.exe --tool TOOL.exe --output PACKAGE.msi
#
# Builds the per-user Windows Installer package of the program with wixl (Debian package wixl,
# from msitools) from packaging/windows/kalveroMonitorArgox.wxs, then finishes what wixl cannot
# write itself: the upgrade row that removes the installed copy must include the package's own
# version (a rebuilt package of the same version replaces the installed one instead of being
# installed beside it) and migrate the user's feature choices; the presets PASTA and PORTA
# need their conditions, their settings-file rows and the step that writes them; and the event
# source, the machine's, is registered only by an elevated installation. The result is
# checked. Beside the program it installs the label tool (TOOL.exe, kalveroVerEtiqueta) and the
# licences of what the tool carries (scripts/licences.sh).
#
# scripts/package.sh calls it with the version of the build; the package tests call it with a
# higher version to make an upgrade.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readonly source="$root/packaging/windows/kalveroMonitorArgox.wxs"
readonly icon="$root/resources/app.ico"
source "$root/scripts/licences.sh"
# Property set by the upgrade row that removes installed copies (see the .wxs).
readonly older_property=OLDER_VERSION_FOUND
# Upgrade table attributes (msidbUpgradeAttributes*): migrate feature states, inclusive minimum,
# inclusive maximum.
readonly kMigrateFeatures=1
readonly kInclusiveMinimum=256
readonly kInclusiveMaximum=512
readonly older_attributes=$((kMigrateFeatures | kInclusiveMinimum | kInclusiveMaximum))
# The settings file beside the program and its entries, as settings/settings.h names them; the
# installer's properties that preset them (see the .wxs), each with the component that writes it.
readonly ini_file='KALVER~1.INI|kalveroMonitorArgox.ini'
readonly ini_section=IniSistema
readonly -a presets=(
  "PASTA PastaInicial PastaLeituraArquivo"
  "PORTA PortaInicial Porta"
)
# The event source's component (see the .wxs): the machine's registry, written only by an
# installation that runs elevated.
readonly event_source_component=FonteDeEventos
readonly event_source_condition=MsiRunningElevated
readonly event_message_file='#%[INSTALLDIR]kalveroMonitorArgox.exe'
# IniFile action msidbIniFileActionAddLine: the entry is made, or replaced when it is there.
readonly kIniAddLine=0
# Standard place of WriteIniValues in the execute sequence: after the registry, before the
# product is registered.
readonly kWriteIniValuesSequence=5100

usage() {
  echo "usage: $0 --arch x64|x86 --version X.Y.Z --exe PROGRAM.exe --tool TOOL.exe --output PACKAGE.msi" >&2
  exit 2
}

arch="" version="" exe="" tool="" output=""
while (($#)); do
  case "$1" in
    --arch) arch="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    --tool) tool="$2"; shift 2 ;;
    --output) output="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[[ "$arch" == x64 || "$arch" == x86 ]] || usage
# Windows Installer compares the first three numbers of a product version; each field is limited.
[[ "$version" =~ ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,5}$ ]] || {
  echo "make-msi.sh: the version must be major.minor.patch, got '$version'" >&2
  exit 2
}
[ -f "$exe" ] || { echo "make-msi.sh: no program at $exe" >&2; exit 2; }
[ -f "$tool" ] || { echo "make-msi.sh: no label tool at $tool" >&2; exit 2; }
zint_licence=$(zint_licence_file "$arch")
sqlite_licence=$(sqlite_licence_file "$arch")
for licence in "$fonts_licence_file" "$zint_licence" "$sqlite_licence"; do
  [ -f "$licence" ] || { echo "make-msi.sh: no licence file $licence" >&2; exit 2; }
done
[ -n "$output" ] || usage
command -v wixl >/dev/null || {
  echo "make-msi.sh: wixl is missing (scripts/install-deps.sh installs it)" >&2
  exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes the files it packs by names relative to the current folder (it fails on absolute
# ones): work from a folder holding copies of them, with their times kept (the window shows the
# exe's time as the build's date).
output=$(realpath -m "$output")
cp -p "$exe" "$work/kalveroMonitorArgox.exe"
cp -p "$icon" "$work/app.ico"
cp -p "$tool" "$work/kalveroVerEtiqueta.exe"
cp "$fonts_licence_file" "$work/$fonts_licence_name"
cp "$zint_licence" "$work/$zint_licence_name"
cp "$sqlite_licence" "$work/$sqlite_licence_name"
cd "$work"
wixl --arch "$arch" -D "Version=$version" -D "Arch=$arch" -D Exe=kalveroMonitorArgox.exe \
  -D Icon=app.ico -D Tool=kalveroVerEtiqueta.exe -D "FontsLicence=$fonts_licence_name" \
  -D "ZintLicence=$zint_licence_name" -D "SqliteLicence=$sqlite_licence_name" -o package.msi "$source" 2>wixl.log || {
  cat "$work/wixl.log" >&2
  exit 1
}
# wixl reports unknown attributes as warnings and still succeeds: treat them as failures, so
# the package never silently misses what the source asks for.
if [ -s "$work/wixl.log" ]; then
  cat "$work/wixl.log" >&2
  echo "make-msi.sh: wixl warned; fix $source" >&2
  exit 1
fi

# The row is replaced, not updated: its attributes are part of the table's key.
# (Lines end in CR LF; fields picked by awk: read would merge the empty ones between tabs.)
row=$(msiinfo export "$work/package.msi" Upgrade |
  tr -d '\r' | awk -F'\t' -v p="$older_property" '$7 == p {print $1, $2, $3}')
read -r upgrade_code version_min version_max <<<"$row"
if [ -z "$upgrade_code" ] || [ "$version_max" != "$version" ]; then
  echo "make-msi.sh: no upgrade row $older_property up to $version in the package" >&2
  exit 1
fi
msibuild "$work/package.msi" -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\`='$older_property'"
msibuild "$work/package.msi" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$upgrade_code', '$version_min', '$version_max', $older_attributes, '$older_property')"
msiinfo export "$work/package.msi" Upgrade |
  tr -d '\r' | awk -F'\t' -v p="$older_property" -v a="$older_attributes" '$7 == p && $5 == a {found = 1} END {exit !found}' || {
  echo "make-msi.sh: the upgrade row could not be finished" >&2
  exit 1
}

# The presets: each component only when its property was given, its IniFile row, WriteIniValues.
msibuild "$work/package.msi" -q "CREATE TABLE \`IniFile\` (\`IniFile\` CHAR(72) NOT NULL, \`FileName\` CHAR(255) NOT NULL LOCALIZABLE, \`DirProperty\` CHAR(72), \`Section\` CHAR(96) NOT NULL LOCALIZABLE, \`Key\` CHAR(128) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) NOT NULL LOCALIZABLE, \`Action\` SHORT NOT NULL, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`IniFile\`)"
for preset in "${presets[@]}"; do
  read -r property component key <<<"$preset"
  msibuild "$work/package.msi" -q "UPDATE \`Component\` SET \`Condition\`='$property' WHERE \`Component\`='$component'"
  msibuild "$work/package.msi" -q "INSERT INTO \`IniFile\` (\`IniFile\`, \`FileName\`, \`DirProperty\`, \`Section\`, \`Key\`, \`Value\`, \`Action\`, \`Component_\`) VALUES ('$component', '$ini_file', 'INSTALLDIR', '$ini_section', '$key', '[$property]', $kIniAddLine, '$component')"
done
msibuild "$work/package.msi" -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteIniValues', $kWriteIniValuesSequence)"
for preset in "${presets[@]}"; do
  read -r property component key <<<"$preset"
  msiinfo export "$work/package.msi" Component | tr -d '\r' |
    awk -F'\t' -v c="$component" -v p="$property" '$1 == c && $5 == p {found = 1} END {exit !found}' &&
    msiinfo export "$work/package.msi" IniFile | tr -d '\r' |
    awk -F'\t' -v c="$component" -v k="$key" '$1 == c && $5 == k && $8 == c {found = 1} END {exit !found}' || {
    echo "make-msi.sh: the preset $property could not be written into the package" >&2
    exit 1
  }
done

# Its message file is an expandable string, as the event log takes it: wixl writes every string
# value plain, and the Registry table marks an expandable one with "#%".
msibuild "$work/package.msi" -q "UPDATE \`Component\` SET \`Condition\`='$event_source_condition' WHERE \`Component\`='$event_source_component'"
msibuild "$work/package.msi" -q "UPDATE \`Registry\` SET \`Value\`='$event_message_file' WHERE \`Component_\`='$event_source_component' AND \`Name\`='EventMessageFile'"
{
  msiinfo export "$work/package.msi" Component | tr -d '\r' |
    awk -F'\t' -v c="$event_source_component" -v p="$event_source_condition" '$1 == c && $5 == p {found = 1} END {exit !found}' &&
    msiinfo export "$work/package.msi" Registry | tr -d '\r' |
    awk -F'\t' -v c="$event_source_component" -v v="$event_message_file" '$6 == c && $4 == "EventMessageFile" && $5 == v {found = 1} END {exit !found}'
} || {
  echo "make-msi.sh: the event source could not be finished in the package" >&2
  exit 1
}

mkdir -p "$(dirname "$output")"
mv "$work/package.msi" "$output"
