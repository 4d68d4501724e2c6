// The web page's figures (a benchmark: it prints, it does not judge): the page's transfer size
// gzip'd, the time from opening the page to its first frame in headless Chromium, frames per
// second in every one-second window of the live show at 640 x 480 in software WebGL, and a
// screenshot of the page at 60 s.
// Usage: node figures.mjs WEB_FOLDER SCREENSHOT.png [SECONDS of the show to time, default all]
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, open, serve, waitForState } from "./browser.mjs";

const [webFolder, screenshotPath, secondsArgument] = process.argv.slice(2);
const seconds = Number(secondsArgument || 325);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const load = () => loadavg().map((l) => l.toFixed(1)).join(" ");

let total = 0;
for (const name of ["index.html", "tovnik.js", "tovnik.wasm"]) {
  const bytes = readFileSync(join(webFolder, name));
  const packed = gzipSync(bytes, { level: 9 }).length;
  total += packed;
  console.log(`${name}: ${bytes.length} bytes, ${packed} gzip'd`);
}
console.log(`transfer size (gzip -9): ${(total / 1048576).toFixed(2)} MiB`);

const server = await serve(webFolder);
let browser = await launch();
try {
  // Opening to first frame: the start card is clicked the moment it offers itself.
  let page = await open(browser, server.url);
  await waitForState(page, ["ready"], 60000);
  const readyMs = await page.evaluate(() => performance.now());
  await page.click("#start");
  await page.waitForFunction(() => window.tovnik.firstFrameMs !== null, { timeout: 60000, polling: 10 });
  const firstFrameMs = await page.evaluate(() => window.tovnik.firstFrameMs);
  console.log(`page open to start card: ${readyMs.toFixed(0)} ms; to first frame (card clicked at once): ${firstFrameMs.toFixed(0)} ms`);

  // Frames per one-second window of the live show.
  console.log(`load average before the run: ${load()}`);
  await sleep(Math.min(seconds, 325) * 1000);
  const frames = await page.evaluate(() => window.tovnik.frames.map((f) => [f.now, f.showTime]));
  console.log(`load average after the run: ${load()}`);
  await page.close();
  const windows = new Map();
  for (const [now, showTime] of frames) {
    const index = Math.floor((now - frames[0][0]) / 1000);
    const window = windows.get(index) || { count: 0, showTime };
    window.count++;
    windows.set(index, window);
  }
  const full = [...windows.entries()].slice(0, -1); // the last window is cut short
  full.sort((a, b) => a[1].count - b[1].count);
  const [worstIndex, worst] = full[0];
  const median = full[Math.floor(full.length / 2)][1].count;
  console.log(`fps over ${full.length} one-second windows at 640x480: worst ${worst.count} (window ${worstIndex}, show time ${worst.showTime.toFixed(1)} s), median ${median}, best ${full[full.length - 1][1].count}`);
  console.log(`windows under 60 fps: ${full.filter(([, w]) => w.count < 60).length}`);

  // The page at 60 s, in a wide window so that the bars show.
  await browser.close();
  browser = await launch({ width: 960, height: 540 });
  page = await open(browser, server.url, "?from=58&mute");
  await waitForState(page, ["ready"], 60000);
  await page.click("#start");
  await page.waitForFunction(() => window.tovnik.frames.length && window.tovnik.frames.at(-1).showTime >= 60,
    { timeout: 60000, polling: 10 });
  await page.screenshot({ path: screenshotPath });
  const at = await page.evaluate(() => window.tovnik.frames.at(-1).showTime);
  console.log(`screenshot of the page at ${at.toFixed(2)} s: ${screenshotPath}`);
} finally {
  await browser.close();
  server.close();
}
