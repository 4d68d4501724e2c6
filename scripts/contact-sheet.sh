#!/usr/bin/env bash
# Captures one frame every 6 s of the show (0 to 318 s) with tovnik-capture and tiles them into one
# PNG with each frame's show time under it.
# Usage: scripts/contact-sheet.sh [BUILD_DIR] [OUT.png]   (defaults: build, BUILD_DIR/contact-sheet.png)
# FPS (default 60) sets the capture's frame rate.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/contact-sheet.png}
frames="$build/contact-sheet-frames"
rm -rf "$frames"
mkdir -p "$frames"
times=$(seq 0 6 318)
args=()
for t in $times; do
  args+=(--at "$t")
done
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  "$build/tovnik-capture" --fps "${FPS:-60}" --until 318.5 --out "$frames" "${args[@]}"
python3 scripts/contact_sheet.py "$out" "$frames" $times
echo "$out"
