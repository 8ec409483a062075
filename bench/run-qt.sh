#!/usr/bin/env bash
# Benchmark of the native Linux program as it runs: the idle process's memory (RSS) and CPU over
# a stretch of time, then drop -> last byte at the device for a few labels (median, worst). The
# program runs on Qt's offscreen platform from a folder of its own; its printer is a FIFO whose
# reader notes when each label's last byte has arrived (the writer closing the FIFO).
# Drop -> last byte is mostly the wait for the next tick (every 10 s) plus the two one-second
# status pauses ("Monitorando", "Imprimindo") before the bytes go out.
# Last, bench/latency_bench_qt: the event loop's lateness while labels are printed one after
# another for 20 s.
# Usage: bench/run-qt.sh [idle seconds, default 15; 60 for the full figure] [labels, default 3]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
idle_seconds=${1:-15}
labels=${2:-3}
# Time the program is given to start before the idle measurement begins.
readonly startup_seconds=2
# A label of a usual size: a few hundred bytes of printer commands.
readonly label_bytes=800
# The longest one label may take: two ticks and their pauses.
readonly label_timeout_s=30

cmake --preset native >/dev/null
cmake --build --preset native --target kalveroMonitorArgox latency_bench_qt >/dev/null

work=$(mktemp -d)
reader=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  if [ -n "$reader" ]; then
    # The reader's `cat` outlives its loop unless it is ended too: the loop first, so it starts
    # no other, then the `cat` it had started.
    children=$(pgrep -P "$reader" || true)
    kill "$reader" 2>/dev/null
    [ -n "$children" ] && kill $children 2>/dev/null
  fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/bin" "$work/Etiquetas" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cp build/native/qt/kalveroMonitorArgox "$work/bin/"
mkfifo "$work/lp0"
printf '[IniSistema]\nPastaLeituraArquivo=%s/\nPorta=%s\n' "$work/Etiquetas" "$work/lp0" \
  >"$work/bin/kalveroMonitorArgox.ini"

# The printer: each writer's bytes into a file of their own, then the arrival time.
(
  n=0
  while true; do
    cat "$work/lp0" >"$work/received.$n"
    date +%s%N >>"$work/arrivals"
    n=$((n + 1))
  done
) &
reader=$!

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" "$work/bin/kalveroMonitorArgox" >"$work/program.log" 2>&1 &
program_pid=$!
sleep "$startup_seconds"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$program_pid/status"; }

echo "Idle for ${idle_seconds} s (offscreen, monitoring an empty folder)..."
start_ticks=$(cpu_ticks)
max_rss=$(rss_kib)
for ((i = 0; i < idle_seconds; i++)); do
  sleep 1
  rss=$(rss_kib)
  ((rss > max_rss)) && max_rss=$rss
done
end_ticks=$(cpu_ticks)
awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks_per_second" -v s="$idle_seconds" \
  -v rss="$max_rss" 'BEGIN {
    printf "idle: CPU %.2f s in %d s (%.3f %% of one core), RSS at most %.1f MiB\n",
      t / hz, s, 100 * t / hz / s, rss / 1024 }'

echo "Dropping $labels labels of $label_bytes bytes, each at a random moment after the previous one arrived:"
: >"$work/arrivals"
: >"$work/latencies"
for ((i = 0; i < labels; i++)); do
  # Labels come at any moment of the 10-s rhythm, not right after a pass: wait 0-9.9 s first.
  sleep "$((RANDOM % 100 / 10)).$((RANDOM % 10))"
  head -c "$label_bytes" /dev/urandom >"$work/label.$i"
  cp "$work/label.$i" "$work/Etiquetas/.novo"
  dropped=$(date +%s%N)
  # Renamed into place, as a writer that never shows a half-written label does.
  mv "$work/Etiquetas/.novo" "$work/Etiquetas/Etiqueta_OS214Plus.txt"
  deadline=$((SECONDS + label_timeout_s))
  until [ "$(wc -l <"$work/arrivals")" -gt "$i" ]; do
    if ((SECONDS > deadline)); then
      echo "label $i did not arrive within ${label_timeout_s} s" >&2
      exit 1
    fi
    sleep 0.01
  done
  arrived=$(sed -n "$((i + 1))p" "$work/arrivals")
  cmp -s "$work/label.$i" "$work/received.$i" || { echo "label $i arrived changed" >&2; exit 1; }
  echo $(((arrived - dropped) / 1000000)) >>"$work/latencies"
  echo "  label $i: $(((arrived - dropped) / 1000000)) ms"
done
sort -n "$work/latencies" | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "drop -> last byte at the device: median %d ms, worst %d ms (%d labels)\n", m, v[NR], NR }'

build/native/bench/latency_bench_qt 20
