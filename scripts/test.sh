#!/usr/bin/env bash
# Builds everything and runs every test: the portable core natively (plain, and again under
# AddressSanitizer and UndefinedBehaviorSanitizer), the Windows program's tests under Wine
# (64-bit), and the 32-bit Windows build compiled and linked; last, the packages of
# scripts/package.sh into dist/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
# The libraries the Windows builds cross-compile from Debian's sources (once per version).
bash scripts/thirdparty.sh windows-x86 windows-x64

cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

cmake --preset native-debug >/dev/null
cmake --build --preset native-debug
ctest --preset native-debug

# The label renderer's fuzz target, a minute from the sample jobs, under clang's libFuzzer and the
# sanitizers (preset fuzz); where clang is missing the run says so and goes on.
if command -v clang++ >/dev/null; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  ctest --preset fuzz
else
  echo "test.sh: clang++ is missing, so the label renderer's fuzz run is skipped" \
       "(bash scripts/install-deps.sh installs it)" >&2
fi

cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64

export WINEPREFIX="$root/build/wineprefix"
trap 'bash scripts/wine-prefix.sh stop' EXIT
bash scripts/wine-prefix.sh start
# The Wine tests drive real desktops, menus and installers on a shared 2-core machine; a test
# program that fails is run once more, so a click lost on a desktop that had only just started
# does not fail the run. A test that fails twice fails it.
ctest --preset windows-x64 --repeat until-pass:2

# The package command of the README, so that it keeps working: the programs are built already.
bash scripts/package.sh
