#!/usr/bin/env bash
# Builds and runs the monitor benchmark under Wine, then times a plain `cp` of the same large
# label to the same port file for comparison, then the pick-up benchmark through the real program's
# composition (drop -> last byte at the port with and without the pick-up, ten drops each; about
# three minutes plus the idle stretches). Usage: bench/run.sh [idle seconds]
# [label MB]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
idle=${1:-60}
megabytes=${2:-100}

cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 --target monitor_bench pickup_bench >/dev/null

export WINEPREFIX="$root/build/wineprefix"
trap 'bash scripts/wine-prefix.sh stop' EXIT
bash scripts/wine-prefix.sh start
bash scripts/wine-exec.sh build/windows-x64/bench/monitor_bench.exe "$idle" "$megabytes"

label="$WINEPREFIX/drive_c/kalvero-bench/large.prn"
port=$(readlink -f "$WINEPREFIX/dosdevices/lpt1")
start=$(date +%s.%N)
cp "$label" "$port"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v mb="$megabytes" \
  'BEGIN { printf "plain cp of the same %d MB label to the same port file: %.3f s\n", mb, e - s }'

bash scripts/wine-exec.sh build/windows-x64/bench/pickup_bench.exe 10 "$idle"
