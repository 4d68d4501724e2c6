#!/usr/bin/env python3
"""Tells whether the picture marks given moments: for each time, the change of the frame shown at
that time against the frame before (mean absolute difference of luma, 0..255, over the picture),
beside the median change of the frames of the second before it.

Usage: beat_events.py VIDEO [--from SECONDS] TIME...
--from is the show time of the video's first frame (tovnik-capture --from; default 0). A moment is
marked when its change is at least twice that median; exit status 1 when one is not, 2 when the
video cannot be read.
"""
import argparse
import statistics
import subprocess
import sys

from video_frames import frame_rate, rgb_frames

WIDTH, HEIGHT = 160, 120
MARKED = 2.0


def luma(data):
    """BT.601 luma of every pixel of an RGB frame, as a list."""
    return [0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2] for i in range(0, len(data), 3)]


def main():
    parser = argparse.ArgumentParser(description="Whether the picture changes visibly at given moments.")
    parser.add_argument("video")
    parser.add_argument("times", nargs="+", type=float)
    parser.add_argument("--from", dest="start", type=float, default=0.0, help="show time of the first frame")
    args = parser.parse_args()
    try:
        fps = frame_rate(args.video)
        wanted = {round((t - args.start) * fps) for t in args.times}
        last = max(wanted)
        first = min(wanted) - round(fps) - 1
        changes = {}
        previous = None
        for index, data in enumerate(rgb_frames(args.video, WIDTH, HEIGHT)):
            if index < first or index > last:
                continue  # ffmpeg decodes to the end all the same
            y = luma(data)
            if previous is not None:
                changes[index] = sum(abs(a - b) for a, b in zip(y, previous)) / len(y)
            previous = y
    except (subprocess.CalledProcessError, RuntimeError, KeyError, ValueError, ZeroDivisionError) as error:
        print(f"beat_events: cannot read {args.video}: {error}", file=sys.stderr)
        return 2
    status = 0
    for t in args.times:
        frame = round((t - args.start) * fps)
        before = [changes[i] for i in range(frame - round(fps), frame) if i in changes]
        if frame not in changes or not before:
            print(f"{t:8.3f} s: not in the video")
            status = 1
            continue
        median = statistics.median(before)
        ratio = changes[frame] / median if median > 0 else float("inf")
        marked = ratio >= MARKED
        status = status if marked else 1
        print(f"{t:8.3f} s: change {changes[frame]:6.2f}, median of the second before {median:6.2f}, "
              f"{ratio:5.1f} x: {'marked' if marked else 'NOT marked'}")
    return status


if __name__ == "__main__":
    sys.exit(main())
