#!/usr/bin/env bash
# Prints the web page's figures (tests/web/figures.mjs): transfer size, opening to first frame, fps
# per one-second window of the live show in software WebGL, and a screenshot at 60 s.
# Usage: web-figures.sh SCREENSHOT.png [SECONDS of the show to time]
set -euo pipefail
cd "$(dirname "$0")/.."
web=$(realpath -m "${TOVNIK_WEB_BUILD:-build-web}")
if ! npm ls --prefix tests/web > /dev/null 2>&1; then
  npm ci --prefix tests/web --no-audit --no-fund
fi
node tests/web/figures.mjs "$web" "$(realpath -m "${1:?usage: web-figures.sh SCREENSHOT.png [SECONDS]}")" "${2:-}"
