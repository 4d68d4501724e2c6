#!/usr/bin/env python3
"""Counts general flashes in a video and reports every one-second window that holds more than three.

Usage: flash_check.py VIDEO [--limit N] [--quiet]

A general flash is a pair of opposing changes in relative luminance of at least 0.1 each, where the
darker of the two states is below 0.8, over at least a quarter of any 10-degree field of view.

The picture is followed in small areas: ffmpeg scales each frame to CELLS_W x CELLS_H cells, so a
cell of a 640 x 480 picture averages 4 x 4 pixels, never more; a pattern finer than that is no
flash at any viewing distance the picture is made for, and anything coarser stays whole. Each
cell's relative luminance is followed frame by frame, and a cell makes a transition when it has
moved by 0.1 from its last extreme in the direction opposite to the one before. In a window of one
second a cell flashes its transitions over two times, rounded down.

A field of view is a third of the picture's width and height, placed anywhere on the picture in
steps of one cell. A field flashes N times in a window when at least a quarter of its cells flash
N times or more, and the window's count is the most that any field reaches. So a fine pattern that
changes on every frame flashes though the screen's mean stays level, and a small blinking spot does
not, however fast it blinks.

Prints every span of windows over the limit, then one summary line with the worst window's time
and field (in the video's pixels). Exit status: 0 when no window holds more than --limit flashes
(default 3), 1 when one does, 2 when the video cannot be read. Needs numpy (python3-numpy).
"""
import argparse
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    sys.exit("flash_check: needs numpy (the Debian package python3-numpy; an interpreter of its own, "
             "such as pyenv's, may not see it: run /usr/bin/python3)")

from video_frames import LINEAR, frame_rate, rgb_frames

CELLS_W = 160
CELLS_H = 120
FIELD_W = round(CELLS_W / 3)
FIELD_H = round(CELLS_H / 3)
CHANGE = 0.1
DARK_BELOW = 0.8
AREA = 0.25
FIELD_NEED = int(np.ceil(AREA * FIELD_W * FIELD_H))  # cells of a field that must flash together

_LUMA = np.array([[0.2126 * v, 0.7152 * v, 0.0722 * v] for v in LINEAR], dtype=np.float32)


class Transitions:
    """Follows every cell's relative luminance and tells, frame by frame, which cells made a transition."""

    def __init__(self, first):
        self.extreme = first
        self.direction = np.zeros(first.shape, dtype=np.int8)  # +1 rising, -1 falling, 0 not yet known

    def step(self, y):
        e, d = self.extreme, self.direction
        goes_on = ((d > 0) & (y > e)) | ((d < 0) & (y < e))  # the change goes on: follow its extreme
        falls = ~goes_on & (d >= 0) & (e - y >= CHANGE) & (y < DARK_BELOW)
        rises = ~goes_on & (d <= 0) & (y - e >= CHANGE) & (e < DARK_BELOW)
        turned = falls | rises
        np.copyto(e, y, where=goes_on | turned)
        d[falls] = -1
        d[rises] = 1
        return turned


def luminance(data):
    rgb = np.frombuffer(data, dtype=np.uint8).reshape(CELLS_H, CELLS_W, 3)
    return _LUMA[rgb[..., 0], 0] + _LUMA[rgb[..., 1], 1] + _LUMA[rgb[..., 2], 2]


def field_counts(mask):
    """How many cells of mask each field holds, for every field position (row, column of its corner)."""
    table = np.zeros((CELLS_H + 1, CELLS_W + 1), dtype=np.int32)
    np.cumsum(np.cumsum(mask, axis=0, dtype=np.int32), axis=1, out=table[1:, 1:])
    return (table[FIELD_H:, FIELD_W:] - table[:-FIELD_H, FIELD_W:]
            - table[FIELD_H:, :-FIELD_W] + table[:-FIELD_H, :-FIELD_W])


def worst_field(flashes):
    """The most flashes that a quarter of some field reaches, and that field's corner (row, column)."""
    most, corner = 0, (0, 0)
    for n in range(1, int(flashes.max()) + 1):
        mask = flashes >= n
        if np.count_nonzero(mask) < FIELD_NEED:
            break
        counts = field_counts(mask)
        best = np.unravel_index(np.argmax(counts), counts.shape)
        if counts[best] < FIELD_NEED:
            break  # no field reaches n, so none reaches more
        most, corner = n, best
    return most, corner


def window_counts(video, window):
    """For each one-second window (by its first frame), the worst field's flashes and its corner; and
    how many frames the video has."""
    pictures = rgb_frames(video, CELLS_W, CELLS_H)
    first = next(pictures, None)
    if first is None:
        raise RuntimeError("no frames")
    follow = Transitions(luminance(first))
    ring = np.zeros((window, CELLS_H, CELLS_W), dtype=bool)  # the transitions of the window's frames
    count = np.zeros((CELLS_H, CELLS_W), dtype=np.int16)     # each cell's transitions in the window
    result = []
    frame = 0  # the first frame has nothing before it, hence no transition
    for frame, data in enumerate(pictures, start=1):
        slot = frame % window
        count -= ring[slot]
        ring[slot] = follow.step(luminance(data))
        count += ring[slot]
        if frame >= window - 1:  # the window that ends with this frame starts at frame - window + 1
            result.append(worst_field(count // 2) if count.any() else (0, (0, 0)))
    if not result:  # shorter than one window
        result.append(worst_field(count // 2))
    return result, frame + 1


def main():
    parser = argparse.ArgumentParser(description="Counts general flashes per one-second window.")
    parser.add_argument("video")
    parser.add_argument("--limit", type=int, default=3, help="most flashes allowed in one second (default 3)")
    parser.add_argument("--quiet", action="store_true", help="print only the summary line")
    args = parser.parse_args()

    try:
        fps = frame_rate(args.video)
        window = max(1, round(fps))
        counts, frames = window_counts(args.video, window)
        width, height = (int(v) for v in subprocess.run(
            ["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
             "-of", "csv=p=0", args.video], stdin=subprocess.DEVNULL, capture_output=True, text=True,
            check=True).stdout.split(",")[:2])
    except (subprocess.CalledProcessError, RuntimeError, KeyError, ValueError, ZeroDivisionError) as error:
        print(f"flash_check: cannot read {args.video}: {error}", file=sys.stderr)
        return 2

    # Windows over the limit, reported as the spans of time they cover; overlapping spans join.
    over = []
    for start, (flashes, _) in enumerate(counts):
        if flashes > args.limit:
            if over and over[-1][1] + window >= start:
                over[-1][1] = start
                over[-1][2] = max(over[-1][2], flashes)
            else:
                over.append([start, start, flashes])
    if not args.quiet:
        for first, last, most in over:
            print(f"{first / fps:8.2f} - {(last + window) / fps:8.2f} s: up to {most} flashes in one second")
    worst_at = max(range(len(counts)), key=lambda i: counts[i][0])
    worst, (row, column) = counts[worst_at]
    where = ""
    if worst:
        left, top = column * width // CELLS_W, row * height // CELLS_H
        right, bottom = (column + FIELD_W) * width // CELLS_W, (row + FIELD_H) * height // CELLS_H
        where = f" (window from {worst_at / fps:.2f} s, field x {left}-{right} y {top}-{bottom})"
    verdict = "FAIL" if over else "pass"
    print(f"{verdict}: {frames} frames at {fps:g} fps; most flashes in one second: {worst}{where}; "
          f"windows over {args.limit}: {sum(c > args.limit for c, _ in counts)}")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
