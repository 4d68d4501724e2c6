#!/usr/bin/env python3
"""Tiles captured frames into one contact-sheet PNG with each frame's show time written under it.

Usage: contact_sheet.py OUT.png FRAME_DIR SECONDS...
Reads FRAME_DIR/frame_<SECONDS>.png (8-bit RGB, as tovnik-capture writes them), shrinks each by
SCALE, and lays them out COLUMNS to a row. Standard library only (zlib for PNG).
"""
import struct
import sys
import zlib

SCALE = 4          # 640 x 480 frames become 160 x 120
COLUMNS = 9
GAP = 6
LABEL_HEIGHT = 22
BACKGROUND = (10, 24, 17)
INK = (190, 235, 210)

# 5 x 7 digits and the few signs the labels need, one string of five bits per row.
GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110"],
    " ": ["00000"] * 7,
}


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat = 8, b""
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError(path + ": only 8-bit RGB frames are read")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def shrink(width, height, rows):
    w, h = width // SCALE, height // SCALE
    out = []
    for y in range(h):
        line = bytearray(w * 3)
        for x in range(w):
            for c in range(3):
                total = 0
                for dy in range(SCALE):
                    src = rows[y * SCALE + dy]
                    for dx in range(SCALE):
                        total += src[(x * SCALE + dx) * 3 + c]
                line[x * 3 + c] = total // (SCALE * SCALE)
        out.append(line)
    return w, h, out


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def draw_text(canvas, text, left, top, zoom=2):
    for i, ch in enumerate(text):
        glyph = GLYPHS.get(ch, GLYPHS[" "])
        for gy, bits in enumerate(glyph):
            for gx, bit in enumerate(bits):
                if bit != "1":
                    continue
                for zy in range(zoom):
                    for zx in range(zoom):
                        x = left + (i * 6 + gx) * zoom + zx
                        y = top + gy * zoom + zy
                        if 0 <= y < len(canvas) and 0 <= x * 3 < len(canvas[y]):
                            canvas[y][x * 3:x * 3 + 3] = bytes(INK)


def label_for(seconds):
    value = float(seconds)
    return ("%d" % value if value == int(value) else "%g" % value) + " s"


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    out, folder, times = argv[1], argv[2], argv[3:]
    tiles = []
    for t in times:
        tiles.append(shrink(*read_png("%s/frame_%s.png" % (folder, t))))
    tile_w = max(t[0] for t in tiles)
    tile_h = max(t[1] for t in tiles)
    columns = min(COLUMNS, len(tiles))
    rows_of_tiles = (len(tiles) + columns - 1) // columns
    width = GAP + columns * (tile_w + GAP)
    height = GAP + rows_of_tiles * (tile_h + LABEL_HEIGHT + GAP)
    canvas = [bytearray(bytes(BACKGROUND) * width) for _ in range(height)]
    for i, (w, h, rows) in enumerate(tiles):
        left = GAP + (i % columns) * (tile_w + GAP)
        top = GAP + (i // columns) * (tile_h + LABEL_HEIGHT + GAP)
        for y in range(h):
            canvas[top + y][left * 3:(left + w) * 3] = rows[y]
        text = label_for(times[i])
        draw_text(canvas, text, left + (tile_w - len(text) * 12) // 2, top + h + 4)
    write_png(out, width, height, canvas)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
