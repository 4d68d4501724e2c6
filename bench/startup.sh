#!/usr/bin/env bash
# Start-up time, process start to first frame: `tovnik-capture --until 0` against a bare SDL +
# OpenGL program that opens, clears, swaps and quits. Prints the medians of N runs and their ratio.
# usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] / 1000}'
}

bare=$(median_ms "$build/bench/tovnik-bare-gl")
show=$(median_ms "$build/tovnik-capture" --until 0)
echo "bare SDL + GL: ${bare} ms (median of $runs)"
echo "tovnik-capture --until 0: ${show} ms (median of $runs)"
awk -v s="$show" -v b="$bare" 'BEGIN {printf "ratio: %.2f (target at most 1.5)\n", s / b}'
