// Pictures for the web checks: the native capture's PNG files read back, the page's pixels turned
// the same way up, and the comparison of two renderings of one frame.
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";

// An 8-bit RGB PNG as tovnik-capture writes it (no interlace, filter type none on every row).
export function readPng(path) {
  const bytes = readFileSync(path);
  let offset = 8, width = 0, height = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString("latin1", offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${path}: not an 8-bit RGB PNG`);
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; ++row) {
    const start = row * (width * 3 + 1);
    if (raw[start] !== 0) throw new Error(`${path}: row ${row} uses a PNG filter`);
    raw.copy(rgb, row * width * 3, start + 1, start + 1 + width * 3);
  }
  return { width, height, rgb };
}

// The page's RGBA pixels, bottom row first, as top-down RGB.
export function fromPage({ width, height, pixels }) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; ++row) {
    const source = (height - 1 - row) * width * 4;
    for (let x = 0; x < width; ++x) {
      rgb.set(pixels.subarray(source + x * 4, source + x * 4 + 3), (row * width + x) * 3);
    }
  }
  return { width, height, rgb };
}

// Two renderers never agree on every edge pixel and every filtered texel: a pixel differs when one
// of its channels is off by more than kChannelSlack, and a frame matches when at most
// kDifferingShare of its pixels differ and the mean channel difference stays under kMeanSlack.
export const kChannelSlack = 40;
export const kDifferingShare = 0.01;
export const kMeanSlack = 2.0;

export function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error("the pictures differ in size");
  let differing = 0, sum = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgb[i + c] - b.rgb[i + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > kChannelSlack) ++differing;
  }
  const pixels = a.width * a.height;
  const share = differing / pixels, mean = sum / (pixels * 3);
  return { share, mean, matches: share <= kDifferingShare && mean <= kMeanSlack };
}

// The faults the comparison must catch, made from a good picture: red and blue swapped (a wrong
// colour), and the busiest 128 x 96 area of the picture black (a missing layer: a quad or sprite
// not drawn).
export function faults(picture) {
  const { width, height, rgb } = picture;
  const swapped = Buffer.from(rgb);
  for (let i = 0; i < swapped.length; i += 3) [swapped[i], swapped[i + 2]] = [swapped[i + 2], swapped[i]];
  const tileW = 128, tileH = 96;
  let best = { x: 0, y: 0, sum: -1 };
  for (let y = 0; y + tileH <= height; y += tileH / 2) {
    for (let x = 0; x + tileW <= width; x += tileW / 2) {
      let sum = 0;
      for (let row = y; row < y + tileH; ++row) {
        for (let i = (row * width + x) * 3; i < (row * width + x + tileW) * 3; ++i) sum += rgb[i];
      }
      if (sum > best.sum) best = { x, y, sum };
    }
  }
  const missing = Buffer.from(rgb);
  for (let row = best.y; row < best.y + tileH; ++row) missing.fill(0, (row * width + best.x) * 3, (row * width + best.x + tileW) * 3);
  return [
    { name: "red and blue swapped", picture: { width, height, rgb: swapped } },
    { name: `a 128x96 layer missing at ${best.x},${best.y}`, picture: { width, height, rgb: missing } },
  ];
}
