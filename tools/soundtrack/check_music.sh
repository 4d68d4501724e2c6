#!/usr/bin/env bash
# Prints the soundtrack's figures: builds content/g.it, loads it in openmpt123, xmp and
# schismtracker (headless, SDL dummy drivers), renders it with libopenmpt (per show section:
# RMS level and share of 20-ms frames whose left level is above 30; peak; cue-bar timing),
# and checks that two builds of the module are byte-identical.
# Usage: tools/soundtrack/check_music.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" --target tovnik-soundtrack tovnik-music-check content_music -j2 > /dev/null
module="$build/content/g.it"
tool="$build/tools/soundtrack"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== module"
echo "$(stat -c %s "$module") bytes, sha256 $(sha256sum "$module" | cut -c1-16)"
start=$(date +%s.%N)
"$tool/tovnik-soundtrack" data/music/g.score "$work/a.it"
end=$(date +%s.%N)
"$tool/tovnik-soundtrack" data/music/g.score "$work/b.it"
awk -v a="$start" -v b="$end" 'BEGIN { printf "composed in %.2f s\n", b - a }'
if cmp -s "$work/a.it" "$work/b.it" && cmp -s "$work/a.it" "$module"; then
  echo "two builds: byte-identical"
else
  echo "two builds: DIFFER"; status=1
fi

echo "== openmpt123 --info"
openmpt123 --info "$module" 2>&1 | grep -E "Type|Duration|Channels|Patterns|Instruments|Samples|[Ww]arn" || true
echo "== xmp --load-only"
xmp --load-only -v "$module" 2>&1 | grep -E "Module type|Duration|Channels|Instruments|Samples|[Ee]rror" || true
echo "== schismtracker (headless render)"
if command -v schismtracker > /dev/null; then
  HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 120 schismtracker -a dummy -v dummy --diskwrite="$work/schism.wav" "$module" > "$work/schism.log" 2>&1 || true
  if [ -s "$work/schism.wav" ]; then
    python3 - "$work/schism.wav" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1])
frames = w.getnframes()
data = array.array('h', w.readframes(frames))
print(f"loaded and rendered: {frames / w.getframerate():.3f} s, peak {max(abs(min(data)), max(data))}")
PY
  else
    echo "schismtracker did not render the module"; status=1
  fi
else
  echo "schismtracker not installed (Debian package: schism)"
fi
echo "== libopenmpt render, 44.1 kHz stereo"
"$tool/tovnik-music-check" "$module"
exit "${status:-0}"
