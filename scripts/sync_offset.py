#!/usr/bin/env python3
"""Measures how far the picture lands from the music's hits, in a captured video or in a live run.

Usage:
  sync_offset.py video VIDEO.mp4 [--hits SECONDS...]   (a tovnik-capture --video file)
  sync_offset.py live LIVE.csv [--hits SECONDS...]     (a tovnik-sync-live file)
  sync_offset.py stats STATS.csv --fps N               (a tovnik-capture --stats file)

--hits are the music times of hits that the picture is keyed to (default: the blood flashes on the
kicks at 47-49.5 s and on the odd bar lines 201-209 s). For each hit:
- video: the onset of the hit in the video's sound (the 1 ms step from 0.03 s before the hit to
  0.1 s after it where the peak of the next 4 ms stands highest above the level of the 20 ms
  before), and the first frame within -0.04 .. +0.3 s whose mean relative luminance changes (as a
  fraction of the brighter frame) by 0.15 or more, out of a steady picture, and keeps it for the
  next frame; the offset is the time of that frame (frame / fps, when it goes on screen) minus
  the onset.
- live: the hit is heard at its music time after the music started. The offset is the wall time
  (taken just before the frame's swap) of the first frame whose show time reaches the hit, minus
  the music time; the first changed frame found as in a video is listed beside it where there
  is one (at a low frame rate a short flash may fall between frames).
- stats: no hits; the offset of the show clock against the video, show time minus frame / fps.
Offsets are positive when the picture is late.
"""
import argparse
import csv
import statistics
import sys

from video_frames import frame_rate, luminance_grids, mono_samples

DEFAULT_HITS = [47.0, 47.5, 48.0, 48.5, 49.0, 49.5, 201.0, 203.0, 205.0, 207.0, 209.0]
SOUND_RATE = 44100
BEFORE = 0.1
AFTER = 0.3
PICTURE_BEFORE = 0.04
MIN_CHANGE = 0.15  # of the brighter frame's mean luminance
DARKEST = 0.005
ONSET_BEFORE = 0.03


def first_change(times, luminance, hit):
    """Index of the first frame near `hit` that changes the mean luminance, relative to the
    brighter of the frames compared, by MIN_CHANGE or more, out of a steady picture, and whose
    next frame holds the change (one-frame blips are the random glitch, keyed to nothing); None
    when there is no such frame."""
    def change(a, b):
        return abs(luminance[b] - luminance[a]) / max(luminance[a], luminance[b], DARKEST)

    near = [i for i in range(2, len(times) - 1) if hit - PICTURE_BEFORE <= times[i] <= hit + AFTER]
    held = [min(change(i - 1, i), change(i - 1, i + 1)) - change(i - 2, i - 1) for i in near]
    return next((i for i, c in zip(near, held) if c >= MIN_CHANGE), None)


def sound_onset(samples, hit):
    """Music time of the 1 ms step within -ONSET_BEFORE .. +BEFORE s of `hit` whose peak over the
    next 4 ms stands highest above the mean peak of the 20 ms before it."""
    ms = SOUND_RATE // 1000
    best, best_ratio = hit, 0.0
    for step in range(int(-ONSET_BEFORE * 1000), int(BEFORE * 1000)):
        at = int(hit * SOUND_RATE) + step * ms
        if at < 20 * ms or at + 4 * ms > len(samples):
            continue
        ahead = max(abs(v) for v in samples[at:at + 4 * ms])
        before = sum(abs(v) for v in samples[at - 20 * ms:at]) / (20 * ms)
        ratio = ahead / max(before, 1.0)
        if ratio > best_ratio:
            best, best_ratio = at / SOUND_RATE, ratio
    return best


def summary(label, offsets, frame):
    if not offsets:
        print(f"{label}: no hits found")
        return
    ms = [o * 1000 for o in offsets]
    print(f"{label}: median {statistics.median(ms):+.1f} ms ({statistics.median(ms) / (frame * 1000):+.2f} frames), "
          f"range {min(ms):+.1f} .. {max(ms):+.1f} ms over {len(ms)} hits")


def measure_video(path, hits):
    fps = frame_rate(path)
    luminance = [sum(grid) / len(grid) for grid in luminance_grids(path, 32, 24)]
    times = [i / fps for i in range(len(luminance))]
    samples = mono_samples(path, SOUND_RATE)
    offsets = []
    print("hit       onset     picture   offset")
    for hit in hits:
        onset = sound_onset(samples, hit)
        frame = first_change(times, luminance, hit)
        if frame is None:
            print(f"{hit:8.3f}  {onset:8.3f}  -")
            continue
        offsets.append(times[frame] - onset)
        print(f"{hit:8.3f}  {onset:8.3f}  {times[frame]:8.3f}  {offsets[-1] * 1000:+7.1f} ms")
    summary(f"video at {fps:g} fps, picture after sound", offsets, 1 / fps)


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def measure_live(path, hits):
    rows = read_csv(path)
    walls = [float(r["wall_s"]) for r in rows]
    shows = [float(r["show_time"]) for r in rows]
    luminance = [float(r["luminance"]) for r in rows]
    frame = statistics.median(b - a for a, b in zip(walls, walls[1:]))
    clock = sorted(s - w for s, w in zip(shows, walls) if w > 1.0)
    keyed, seen = [], []
    print("hit       first frame at or past it (wall)  offset     changed frame (wall)  offset")
    for hit in hits:
        index = next((i for i, s in enumerate(shows) if s >= hit), None)
        if index is None:
            continue
        keyed.append(walls[index] - hit)
        line = f"{hit:8.3f}  {walls[index]:8.3f}                          {keyed[-1] * 1000:+7.1f} ms"
        changed = first_change(walls, luminance, hit)
        if changed is not None:
            seen.append(walls[changed] - hit)
            line += f"  {walls[changed]:8.3f}              {seen[-1] * 1000:+7.1f} ms"
        print(line)
    print(f"live: {len(rows)} frames, median frame {frame * 1000:.1f} ms; show clock minus wall clock (after 1 s): "
          f"median {statistics.median(clock) * 1000:+.1f} ms, 10th-90th percentile "
          f"{clock[len(clock) // 10] * 1000:+.1f} .. {clock[len(clock) * 9 // 10] * 1000:+.1f} ms")
    summary("live, frame keyed to the hit after the sound", keyed, frame)
    summary("live, changed frame after the sound", seen, frame)


def measure_stats(path, fps):
    rows = read_csv(path)
    offsets = [float(r["show_time"]) - int(r["frame"]) / fps for r in rows if int(r["frame"]) >= fps]
    print(f"stats at {fps:g} fps: show time minus frame / fps (after 1 s): median "
          f"{statistics.median(offsets) * 1000:+.1f} ms ({statistics.median(offsets) * fps:+.2f} frames), "
          f"range {min(offsets) * 1000:+.1f} .. {max(offsets) * 1000:+.1f} ms over {len(offsets)} frames")


def main():
    parser = argparse.ArgumentParser(description="Offsets between the music's hits and the picture.")
    parser.add_argument("mode", choices=["video", "live", "stats"])
    parser.add_argument("path")
    parser.add_argument("--hits", type=float, nargs="+", default=DEFAULT_HITS)
    parser.add_argument("--fps", type=float, default=60.0, help="frame rate of a stats file")
    args = parser.parse_args()
    if args.mode == "video":
        measure_video(args.path, args.hits)
    elif args.mode == "live":
        measure_live(args.path, args.hits)
    else:
        measure_stats(args.path, args.fps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
