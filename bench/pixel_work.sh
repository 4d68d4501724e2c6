#!/usr/bin/env bash
# The pixel work of the whole show in software GL: fragments drawn per picture pixel by part and by
# span of show time (deterministic), the time per frame at 640x480 and 1440x1080 with the worst
# one-second window, and where the processor time goes at 1440x1080 (perf, where it may sample).
# Times are medians of one run each: on a shared machine read them beside the load it had.
# usage: bench/pixel_work.sh [BUILD_DIR] [FPS]   (FPS of the timed runs; the count runs at 5)
set -euo pipefail
build=${1:-build}
fps=${2:-30}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work="$build/bench/tovnik-pixel-work"

echo "== fragments (640x480; per pixel, so the same at any size)"
"$work" --size 640x480 --fps 5 --fragments
for size in 640x480 1440x1080; do
  echo "== times at $size, $fps fps (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$work" --size "$size" --fps "$fps" --times
done
if perf record -e cpu-clock -o /dev/null -- true > /dev/null 2>&1; then
  data=$(mktemp)
  trap 'rm -f "$data"' EXIT
  echo "== where the time goes at 1440x1080, 140-160 s (share of processor samples by thread and library)"
  perf record -q -e cpu-clock -F 499 -o "$data" -- "$work" --size 1440x1080 --fps "$fps" --from 140 --until 160 --times \
    > /dev/null
  perf report -i "$data" --stdio --sort comm,dso 2> /dev/null | grep -v '^#' | grep -v '^$' | head -n 12
fi
