#!/usr/bin/env bash
# Builds and runs the Linux dispatch benchmark natively (a FIFO as the device, a private CUPS
# scheduler), then times a plain `cat` of the same large label into a FIFO for comparison.
# Usage: bench/run-linux.sh [rounds] [large label MB]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
rounds=${1:-50}
megabytes=${2:-100}

cmake --preset native >/dev/null
cmake --build --preset native --target dispatch_bench >/dev/null
build/native/bench/dispatch_bench "$rounds" "$megabytes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c "$((megabytes * 1024 * 1024))" /dev/zero >"$work/large.prn"
mkfifo "$work/lp0"
cat "$work/lp0" >/dev/null &
start=$(date +%s.%N)
cat "$work/large.prn" >"$work/lp0"
end=$(date +%s.%N)
wait
awk -v s="$start" -v e="$end" -v mb="$megabytes" \
  'BEGIN { printf "plain cat of a %d MB file into a FIFO: %.3f s\n", mb, e - s }'
