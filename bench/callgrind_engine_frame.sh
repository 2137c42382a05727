#!/usr/bin/env bash
# Instructions per node and frame of the engine's frame work (scheduler tick, action step, tree walk),
# counted by callgrind over the measured frames of engine_frame_bench only.
#
#   bench/callgrind_engine_frame.sh [path/to/engine_frame_bench]   (NODES=10000 FRAMES=20 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/normal/bench/engine_frame_bench}
nodes=${NODES:-10000}
frames=${FRAMES:-20}
if [ ! -x "$bin" ]; then
    echo "no bench program at $bin; build it first: cmake --build build/normal --target engine_frame_bench" >&2
    exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" --collect-atstart=no \
    --toggle-collect=engine_bench_frames "$bin" --nodes "$nodes" --frames "$frames" --quiet \
    >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }
total=$(awk '/^(summary|totals):/ {print $2; exit}' "$out/callgrind.out")
if [ -z "$total" ]; then
    echo "callgrind wrote no totals" >&2
    exit 1
fi
echo "callgrind: $total instructions over $frames frames of $nodes nodes"
awk -v t="$total" -v n="$nodes" -v f="$frames" \
    'BEGIN { printf "instructions per node per frame: %.1f\n", t / (n * f) }'
