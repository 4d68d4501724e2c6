#!/usr/bin/env bash
# Start-up, process start to first frame: `tovnik-capture --until 0` against a bare SDL +
# OpenGL program that opens, clears, swaps and quits. Prints the medians of N runs of the time and
# of the peak resident memory, and how the show compares.
# usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" < /dev/null > /dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | median | awk '{printf "%.1f", $1 / 1000}'
}

# Peak resident memory of one run in KiB, as the kernel counts it for a finished child.
peak_kib() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

median_mib() {
  for _ in $(seq "$runs"); do
    peak_kib "$@"
  done | median | awk '{printf "%.1f", $1 / 1024}'
}

bare=$(median_ms "$build/bench/tovnik-bare-gl")
show=$(median_ms "$build/tovnik-capture" --until 0)
echo "bare SDL + GL: ${bare} ms (median of $runs)"
echo "tovnik-capture --until 0: ${show} ms (median of $runs)"
awk -v s="$show" -v b="$bare" 'BEGIN {printf "ratio: %.2f (target at most 1.5)\n", s / b}'
bare_mib=$(median_mib "$build/bench/tovnik-bare-gl")
show_mib=$(median_mib "$build/tovnik-capture" --until 0)
echo "peak resident memory: bare ${bare_mib} MiB, tovnik-capture --until 0 ${show_mib} MiB (medians of $runs)"
awk -v s="$show_mib" -v b="$bare_mib" 'BEGIN {printf "memory above the bare program: %.1f MiB (target at most 25)\n", s - b}'
