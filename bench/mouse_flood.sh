#!/usr/bin/env bash
# How long a key takes to end the show after a flood of mouse motion: starts the show on its own
# Xvfb desktop, moves the pointer over the window COUNT times, presses a key and prints the seconds
# and the frames the show drew until it exited (COUNT 0 gives what the exit itself takes). The frames
# are counted by bench/swap_counter.c, preloaded into the show.
# usage: bench/mouse_flood.sh BUILD_DIR [COUNT]
set -euo pipefail
build=${1:?usage: bench/mouse_flood.sh BUILD_DIR [COUNT]}
count=${2:-1500}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cc -shared -fPIC -O2 -o "$work/swap_counter.so" "$here/swap_counter.c" -ldl
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1024x768x24 > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display SDL_AUDIODRIVER=dummy
show=
cleanup() {
  [ -n "$show" ] && kill "$show" 2> /dev/null || true
  kill "$xvfb" 2> /dev/null || true
  rm -f "${work:?}/swap_counter.so" "${work:?}/swaps" "${work:?}/swaps.next"
  rmdir "${work:?}"
}
trap cleanup EXIT
sleep 1
TOVNIK_SWAP_COUNT="$work/swaps" LD_PRELOAD="$work/swap_counter.so" "$build/tovnik" > /dev/null 2>&1 &
show=$!
xdotool search --sync --onlyvisible --pid "$show" > /dev/null
sleep 3 # past start-up, into the timeline
moves=()
for ((i = 0; i < count; ++i)); do
  moves+=(mousemove $(( 100 + i % 400 )) $(( 100 + (i * 7) % 300 )))
done
if [ "$count" -gt 0 ]; then
  xdotool "${moves[@]}"
fi
start=$(date +%s.%N)
frames_before=$(cat "$work/swaps")
xdotool key a
while kill -0 "$show" 2> /dev/null; do
  sleep 0.005
done
end=$(date +%s.%N)
show=
frames_after=$(cat "$work/swaps")
echo "mouse moves: $count  key to exit: $(echo "$end - $start" | bc -l | cut -c1-6) s, $(( frames_after - frames_before )) frames drawn"
