#!/usr/bin/env bash
# Checks the web page that scripts/build-web.sh built (build-web/) in headless Chromium, against the
# native capture of the same frames (made here with the native build's tovnik-capture): the
# capture in the page, the live page with sound, and the page's cards, full screen and messages
# (tests/web/checks.mjs says what each checks). Arguments choose among capture, live and page.
# TOVNIK_NATIVE_BUILD and TOVNIK_WEB_BUILD name other folders.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath -m "${TOVNIK_NATIVE_BUILD:-build}")
web=$(realpath -m "${TOVNIK_WEB_BUILD:-build-web}")

bash scripts/install-deps.sh web
# puppeteer-core, at the version tests/web/package-lock.json pins.
if ! npm ls --prefix tests/web > /dev/null 2>&1; then
  npm ci --prefix tests/web --no-audit --no-fund
fi

frames=$native/web-check-frames
if (($# == 0)) || [[ " $* " == *" capture "* ]]; then
  cmake --build "$native" --target tovnik-capture --parallel "$(nproc)"
  rm -rf "$frames"
  mkdir -p "$frames"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$native/tovnik-capture" --at 60 --at 160 --until 161 \
    --out "$frames" --stats "$frames/stats.csv" --log "$frames/show.log"
fi
node tests/web/checks.mjs "$web" "$frames" "$@"
