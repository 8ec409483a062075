#!/usr/bin/env bash
# zip_test.sh PROGRAM.exe TOOL.exe WORK_DIR — the 64-bit zip to run without installing, made by
# scripts/make-zip.sh as scripts/package.sh makes it: it holds the program (with the build's
# time, which the window shows as the build's date), the label tool and the licences of what the
# tool carries, side by side; the tool unpacked from it runs under Wine (the project's test
# prefix, as the other Windows tests).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
(($# == 3)) || { echo "usage: $0 PROGRAM.exe TOOL.exe WORK_DIR" >&2; exit 2; }
program_exe=$(realpath "$1")
tool_exe=$(realpath "$2")
work=$(realpath -m "$3")
readonly -a expected=(kalveroMonitorArgox.exe kalveroVerEtiqueta.exe LICENCA-DejaVu.txt LICENCA-zint.txt
  LICENCA-SQLite.txt)

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

rm -rf "$work"
mkdir -p "$work/unpacked"
bash "$root/scripts/make-zip.sh" --arch x64 --exe "$program_exe" --tool "$tool_exe" \
  --output "$work/package.zip" || { echo "FAILED: make-zip.sh"; exit 1; }
(cd "$work/unpacked" && cmake -E tar xf "$work/package.zip") || { echo "FAILED: unpacking"; exit 1; }

listing=$(cd "$work/unpacked" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
check "the zip holds the program, the tool and the licences, nothing else ($listing)" \
  test "$listing" = "$(printf '%s\n' "${expected[@]}" | sort | tr '\n' ' ')"
check "the program is the build's" cmp -s "$program_exe" "$work/unpacked/kalveroMonitorArgox.exe"
check "the program keeps the build's time" \
  test "$(stat -c %Y "$program_exe")" = "$(stat -c %Y "$work/unpacked/kalveroMonitorArgox.exe")"
check "the tool is the build's" cmp -s "$tool_exe" "$work/unpacked/kalveroVerEtiqueta.exe"
check "the fonts' licence is the DejaVu one" grep -q "DejaVu" "$work/unpacked/LICENCA-DejaVu.txt"
check "zint's licence is its BSD licence" grep -q "Redistribution and use in source and binary forms" \
  "$work/unpacked/LICENCA-zint.txt"
check "SQLite's notice is its public-domain dedication" grep -q "The author disclaims copyright" \
  "$work/unpacked/LICENCA-SQLite.txt"

tool_runs() {
  (cd "$work/unpacked" && bash "$root/scripts/wine-exec.sh" kalveroVerEtiqueta.exe --help) \
    >"$work/help.txt" 2>&1 && grep -qF "Uso: kalveroVerEtiqueta" "$work/help.txt"
}
check "the tool runs from the unpacked zip (--help)" tool_runs

if ((failures)); then
  echo "--- the tool's output"; cat "$work/help.txt" 2>/dev/null
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
