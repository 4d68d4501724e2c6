#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show; arguments go to the show (--window,
# --desktop, --from SECONDS, --mute, --help). Where no display exists it says so and renders the
# show offscreen into a video with its music instead: the terminal shows the progress, the
# video's path and any error; the show's trace lines go to a log beside the video.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/tovnik "$@"
fi
# Twice the show's own size. Measured as CPU time of the whole render (show, read-back, encoder) over
# sample windows: about 73 ms a frame, 12 CPU-minutes for the 9720 frames, so 6 to 8 minutes on
# two cores; 1440x1080 needs about 98 ms a frame, 16 CPU-minutes, 8 to 11 minutes.
# TOVNIK_VIDEO_SIZE=WxH chooses another.
size=${TOVNIK_VIDEO_SIZE:-1280x960}
video=capture/show.mp4
log=capture/show.log
echo "No display here: rendering the show offscreen with its music into $video at $size instead." >&2
echo "The show's trace lines go to $log." >&2
mkdir -p capture
if build/tovnik-capture --size "$size" --fps 30 --video "$video" --stats capture/stats.csv --log "$log"; then
  echo "Done: $(pwd)/$video" >&2
else
  status=$?
  echo "The render failed (exit status $status). The last lines of $log:" >&2
  tail -n 5 "$log" >&2
  exit "$status"
fi
