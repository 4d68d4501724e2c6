#!/usr/bin/env python3
"""Counts general flashes in a video and reports every one-second window that holds more than three.

Usage: flash_check.py VIDEO [--limit N] [--quiet]

A general flash is a pair of opposing changes in relative luminance of at least 0.1 each, where
the darker of the two states is below 0.8, over at least a quarter of the screen. The video is
decoded by ffmpeg into a GRID_W x GRID_H grid of cells (each cell averages its area); each cell's
relative luminance is followed frame by frame, and a cell makes a transition when it has moved by
0.1 from its last extreme in the direction opposite to the one before. In every window of one second the flashes of a cell are its transitions over
two, rounded down; the window's count is the largest number of flashes that a quarter of the
screen reaches. Exit status: 0 when no window holds more than --limit flashes (default 3),
1 when one does, 2 when the video cannot be read.
"""
import argparse
import subprocess
import sys

from video_frames import frame_rate, luminance_grids

GRID_W = 32
GRID_H = 24
CHANGE = 0.1
DARK_BELOW = 0.8
AREA = 0.25


def transitions(video):
    """Returns, per frame, the list of cells that made a transition in that frame."""
    per_frame = []
    extreme = None
    direction = None  # per cell: +1 rising, -1 falling, 0 not yet known
    for lum in luminance_grids(video, GRID_W, GRID_H):
        if extreme is None:
            extreme = list(lum)
            direction = [0] * len(lum)
            per_frame.append([])
            continue
        changed = []
        for cell, y in enumerate(lum):
            e = extreme[cell]
            d = direction[cell]
            if d > 0 and y > e or d < 0 and y < e:
                extreme[cell] = y  # the change goes on: follow its extreme
            elif d >= 0 and e - y >= CHANGE and y < DARK_BELOW:
                direction[cell] = -1
                extreme[cell] = y
                changed.append(cell)
            elif d <= 0 and y - e >= CHANGE and e < DARK_BELOW:
                direction[cell] = 1
                extreme[cell] = y
                changed.append(cell)
        per_frame.append(changed)
    return per_frame


def window_counts(per_frame, window_frames):
    """For each window start, the most flashes that at least AREA of the cells reach."""
    cells = GRID_W * GRID_H
    need = max(1, int(AREA * cells + 0.999999))
    count = [0] * cells  # transitions of each cell inside the current window
    result = []
    for start in range(0, max(1, len(per_frame) - window_frames + 1)):
        if start == 0:
            for changed in per_frame[:window_frames]:
                for cell in changed:
                    count[cell] += 1
        else:
            for cell in per_frame[start - 1]:
                count[cell] -= 1
            if start + window_frames - 1 < len(per_frame):
                for cell in per_frame[start + window_frames - 1]:
                    count[cell] += 1
        flashes = sorted((c // 2 for c in count), reverse=True)
        result.append(flashes[need - 1])
    return result


def main():
    parser = argparse.ArgumentParser(description="Counts general flashes per one-second window.")
    parser.add_argument("video")
    parser.add_argument("--limit", type=int, default=3, help="most flashes allowed in one second (default 3)")
    parser.add_argument("--quiet", action="store_true", help="print only the summary line")
    args = parser.parse_args()

    try:
        fps = frame_rate(args.video)
        per_frame = transitions(args.video)
    except (subprocess.CalledProcessError, RuntimeError, KeyError, ValueError, ZeroDivisionError) as error:
        print(f"flash_check: cannot read {args.video}: {error}", file=sys.stderr)
        return 2
    window = max(1, round(fps))
    counts = window_counts(per_frame, window)

    # Windows over the limit, reported as the spans of time they cover; overlapping spans join.
    over = []
    for start, flashes in enumerate(counts):
        if flashes > args.limit:
            if over and over[-1][1] + window >= start:
                over[-1][1] = start
                over[-1][2] = max(over[-1][2], flashes)
            else:
                over.append([start, start, flashes])
    if not args.quiet:
        for first, last, most in over:
            print(f"{first / fps:8.2f} - {(last + window) / fps:8.2f} s: up to {most} flashes in one second")
    worst = max(counts) if counts else 0
    at = counts.index(worst) / fps if counts else 0.0
    verdict = "FAIL" if over else "pass"
    print(f"{verdict}: {len(per_frame)} frames at {fps:g} fps; most flashes in one second: {worst} "
          f"(window from {at:.2f} s); windows over {args.limit}: {sum(c > args.limit for c in counts)}")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
