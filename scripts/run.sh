#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show. Where no display exists it says so and
# renders the show offscreen into a video with its music instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/tovnik
fi
echo "No display here: rendering the show offscreen with its music into capture/show.mp4 instead." >&2
mkdir -p capture
exec build/tovnik-capture --fps 30 --video capture/show.mp4 --stats capture/stats.csv
