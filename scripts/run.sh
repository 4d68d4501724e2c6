#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show. Where no display exists it says so and
# renders the show offscreen instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/tovnik
fi
echo "No display here: rendering the show offscreen instead (frames at 10, 60 and 150 s into capture/)." >&2
exec build/tovnik-capture --fps 30 --at 10 --at 60 --at 150 --out capture --stats capture/stats.csv
