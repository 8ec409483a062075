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
# Run once: a test that passes only when run again is flaky, and its failure is the one to fix.
# A Windows process a test leaves running fails that test at once (scripts/wine-leftovers.sh)
# rather than holding the run until the test's time limit.
ctest --preset windows-x64

# The package command of the README, so that it keeps working: the programs are built already.
bash scripts/package.sh
