#!/usr/bin/env bash
# Times the network printer's sender with a large label to a listener on 127.0.0.1, natively and
# under Wine. Usage: bench/run-tcp.sh [label MB]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
megabytes=${1:-100}

cmake --preset native >/dev/null
cmake --build --preset native --target network_bench >/dev/null
echo "native:"
build/native/bench/network_bench "$megabytes"

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 --target network_bench >/dev/null
export WINEPREFIX="$root/build/wineprefix"
bash scripts/wine-prefix.sh start
echo "Wine (Winsock):"
bash scripts/wine-exec.sh build/windows-x64/bench/network_bench.exe "$megabytes"
