#!/usr/bin/env python3
"""Compares the browser's pictures of the layer's scenes with Mesa's.

SwiftShader and llvmpipe rasterise the same triangles with different edge rules and filter
textures with different precision, so pixels along edges and in filtered gradients may differ;
a missing layer, a wrong colour or a wrong light changes large areas. A scene passes when at most
SHARE_LIMIT of its pixels are off by more than CHANNEL_LIMIT in some channel.
"""
import base64
import html
import re
import sys
from pathlib import Path

CHANNEL_LIMIT = 8
SHARE_LIMIT = 0.001
WIDTH, HEIGHT = 640, 480


def read_ppm(path):
    data = path.read_bytes()
    # "P6\n640 480\n255\n" then rows top first; turn them bottom first like the browser's.
    header_end = data.index(b"255\n") + 4
    rows = [data[header_end + y * WIDTH * 3: header_end + (y + 1) * WIDTH * 3] for y in range(HEIGHT)]
    return b"".join(reversed(rows))


def main():
    page = html.unescape(Path(sys.argv[1]).read_text())
    mesa = Path(sys.argv[2])
    title = re.search(r"<title>(.*?)</title>", page)
    if not title or title.group(1) != "done":
        print(f"the page did not finish: {title.group(1) if title else 'no title'}")
        return 1
    pictures = dict(re.findall(r"(?:^|>)(\w+) ([A-Za-z0-9+/=]+)$", page, re.MULTILINE))
    failures = 0
    for reference in sorted(mesa.glob("*.ppm")):
        name = reference.stem
        if name not in pictures:
            print(f"{name}: missing from the page")
            failures += 1
            continue
        expected = read_ppm(reference)
        actual = base64.b64decode(pictures[name])
        off = 0
        largest = 0
        total = 0
        for i in range(0, len(expected), 3):
            worst = max(abs(expected[i + c] - actual[i + c]) for c in range(3))
            largest = max(largest, worst)
            total += worst
            off += worst > CHANNEL_LIMIT
        share = off / (WIDTH * HEIGHT)
        verdict = "ok" if share <= SHARE_LIMIT else "FAILS"
        print(f"{name:28} {share * 100:6.3f}% of pixels off by more than {CHANNEL_LIMIT}, "
              f"largest {largest:3}, mean {total / (WIDTH * HEIGHT):.3f}  {verdict}")
        failures += share > SHARE_LIMIT
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
