#!/usr/bin/env bash
# make-zip.sh --arch x64|x86 --exe PROGRAM.exe --tool TOOL.exe --output PACKAGE.zip
#
# The Windows program to run without installing: the program, the label tool kalveroVerEtiqueta
# and the licences of what the tool carries (scripts/licences.sh), side by side at the top of the
# zip. The exe keeps its time: the window shows it as the build's date.
#
# scripts/package.sh calls it for each Windows build; the package test (tests/packaging/
# zip_test.sh) calls it to look into the zip and run the tool from it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/licences.sh"
readonly program=kalveroMonitorArgox.exe
readonly tool=kalveroVerEtiqueta.exe

usage() {
  echo "usage: $0 --arch x64|x86 --exe PROGRAM.exe --tool TOOL.exe --output PACKAGE.zip" >&2
  exit 2
}

arch="" exe="" tool_exe="" output=""
while (($#)); do
  case "$1" in
    --arch) arch="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    --tool) tool_exe="$2"; shift 2 ;;
    --output) output="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[[ "$arch" == x64 || "$arch" == x86 ]] || usage
[ -n "$output" ] || usage
zint_licence=$(zint_licence_file "$arch")
sqlite_licence=$(sqlite_licence_file "$arch")
for file in "$exe" "$tool_exe" "$fonts_licence_file" "$zint_licence" "$sqlite_licence"; do
  [ -f "$file" ] || { echo "make-zip.sh: no file $file" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output=$(realpath -m "$output")
cp -p "$exe" "$work/$program"
cp -p "$tool_exe" "$work/$tool"
cp "$fonts_licence_file" "$work/$fonts_licence_name"
cp "$zint_licence" "$work/$zint_licence_name"
cp "$sqlite_licence" "$work/$sqlite_licence_name"
mkdir -p "$(dirname "$output")"
rm -f "$output"
(cd "$work" && cmake -E tar cf "$output" --format=zip \
  "$program" "$tool" "$fonts_licence_name" "$zint_licence_name" "$sqlite_licence_name")
