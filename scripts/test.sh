#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (plain, and again under
# AddressSanitizer and UndefinedBehaviorSanitizer), the Windows program's tests under Wine
# (64-bit), and the 32-bit Windows build compiled and linked; last, the packages of
# scripts/package.sh into dist/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

cmake --preset native-debug >/dev/null
cmake --build --preset native-debug
ctest --preset native-debug

cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64

export WINEPREFIX="$root/build/wineprefix"
trap 'bash scripts/wine-prefix.sh stop' EXIT
bash scripts/wine-prefix.sh start
ctest --preset windows-x64

# The package command of the README, so that it keeps working: the programs are built already.
bash scripts/package.sh
