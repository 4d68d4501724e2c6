#!/usr/bin/env bash
# Prints the soundtrack's figures: builds content/g.it, checks that two builds of the module are
# byte-identical, loads it in openmpt123, xmp and schismtracker (headless, SDL dummy drivers),
# then renders it with libopenmpt (tovnik-music-check: cue-bar timing, loudness per section,
# range and true peak, the score's progressions and drum bars, the finale's flicker as the show
# reads the level, how smoothly the level moves under the noise flood at 170-180 s, and the numbered
# checks of the arrangement: harmony, held notes, the finale, the last chorus, arrivals, call and
# response, space and pump, movement) and, where ffmpeg is installed, measures an openmpt123 render with ffmpeg's loudness
# meter as a second opinion.
# Usage: tools/soundtrack/check_music.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" --target tovnik-soundtrack tovnik-music-check content_music -j2 > /dev/null
module="$build/content/g.it"
score=data/music/g.score
tool="$build/tools/soundtrack"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

echo "== module"
echo "$(stat -c %s "$module") bytes, sha256 $(sha256sum "$module" | cut -c1-16)"
start=$(date +%s.%N)
"$tool/tovnik-soundtrack" "$score" "$work/a.it"
end=$(date +%s.%N)
"$tool/tovnik-soundtrack" "$score" "$work/b.it"
awk -v a="$start" -v b="$end" 'BEGIN { printf "composed in %.2f s\n", b - a }'
if cmp -s "$work/a.it" "$work/b.it" && cmp -s "$work/a.it" "$module"; then
  echo "two builds: byte-identical"
else
  echo "two builds: DIFFER"; status=1
fi

echo "== openmpt123 --info"
openmpt123 --info "$module" 2>&1 | grep -E "Type|Duration|Channels|Patterns|Instruments|Samples|[Ww]arn" || true
echo "== xmp --load-only"
xmp --load-only -v "$module" 2>&1 | grep -E "Module type|Duration|Channels|Instruments|Samples|[Ee]rror|[Ww]arn" || true
echo "== schismtracker (headless render)"
if command -v schismtracker > /dev/null; then
  HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 120 schismtracker -a dummy -v dummy --diskwrite="$work/schism.wav" "$module" > "$work/schism.log" 2>&1 || true
  grep -i -E "warn|error" "$work/schism.log" || true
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
"$tool/tovnik-music-check" "$module" "$score" || status=1

if command -v ffmpeg > /dev/null; then
  echo "== ffmpeg's loudness meter on an openmpt123 render"
  cp "$module" "$work/g.it"
  openmpt123 --render --force --samplerate 44100 --dither 0 "$work/g.it" > /dev/null 2>&1
  ffmpeg -hide_banner -nostats -i "$work/g.it.wav" -af ebur128=peak=true -f null - 2>&1 |
    sed -n '/Summary/,$p' | grep -E "I:|LRA:|Peak:"
fi
exit "$status"
