// The web page's checks in headless Chromium (scripts/web-checks.sh runs them):
//   capture   a driven-clock capture in the page against the native capture of the same frames:
//             every frame's show time and music levels equal, the pictures within the tolerance
//             of pictures.mjs, and that tolerance still catching a wrong colour and a missing layer;
//   live      the page for 15 s with sound: the audio runs, frames advance, and the show clock keeps
//             within one frame of the audio clock;
//   page      the start card, full screen (button, F, double-click; Escape leaves it), another key
//             ends the show and the end card plays it again, the show's own end shows the end card,
//             and a bad query value is one clear line.
// Usage: node checks.mjs WEB_FOLDER NATIVE_CAPTURE_FOLDER [capture|live|page]...
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, open, serve, waitForState } from "./browser.mjs";
import { compare, faults, fromPage, readPng } from "./pictures.mjs";

const [webFolder, nativeFolder, ...chosen] = process.argv.slice(2);
const kShots = [60, 160];
const kUntil = 161;
let failures = 0;

function check(ok, what) {
  console.log(`${ok ? "ok" : "FAILED"}: ${what}`);
  if (!ok) ++failures;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function captureCheck(browser, url) {
  const query = `?capture${kShots.map((at) => `&at=${at}`).join("")}&until=${kUntil}`;
  const page = await open(browser, url, query);
  const started = Date.now();
  const state = await waitForState(page, ["ended", "failed"], 60 * 60 * 1000);
  check(state === "ended", `the capture ${query} ran to its end (${((Date.now() - started) / 1000).toFixed(0)} s)`);
  const web = await page.evaluate(() => {
    const { frames, shots } = window.tovnik;
    const encoded = {};
    for (const [at, shot] of Object.entries(shots)) {
      let text = "";
      for (let i = 0; i < shot.pixels.length; i += 0x8000) text += String.fromCharCode(...shot.pixels.subarray(i, i + 0x8000));
      encoded[at] = { width: shot.width, height: shot.height, pixels: btoa(text) };
    }
    return { frames: frames.map((f) => [f.frame, f.showTime, f.levelLeft, f.levelRight]), shots: encoded };
  });
  await page.close();

  const native = readFileSync(join(nativeFolder, "stats.csv"), "utf8").trim().split("\n").slice(1)
    .map((line) => line.split(","));
  check(web.frames.length === native.length, `as many frames as the native capture (${web.frames.length} and ${native.length})`);
  const unequal = [];
  for (let i = 0; i < Math.min(web.frames.length, native.length); ++i) {
    const [frame, showTime, left, right] = web.frames[i];
    const [nFrame, nTime, , nLeft, nRight] = native[i];
    if (frame !== Number(nFrame) || showTime.toFixed(6) !== nTime || left !== Number(nLeft) || right !== Number(nRight)) {
      unequal.push(`frame ${nFrame}: page ${showTime.toFixed(6)} ${left} ${right}, native ${nTime} ${nLeft} ${nRight}`);
    }
  }
  check(unequal.length === 0, `show time and both music levels equal to native in every frame${unequal.length ? `; ${unequal.length} differ, first ${unequal[0]}` : ""}`);

  for (const at of kShots) {
    const shot = web.shots[at];
    if (!shot) {
      check(false, `the page captured the frame at ${at} s`);
      continue;
    }
    const pagePicture = fromPage({ ...shot, pixels: Buffer.from(shot.pixels, "base64") });
    const nativePicture = readPng(join(nativeFolder, `frame_${at}.png`));
    const result = compare(pagePicture, nativePicture);
    check(result.matches, `the frame at ${at} s matches native: ${(result.share * 100).toFixed(3)} % of pixels differ, mean channel difference ${result.mean.toFixed(3)}`);
    for (const fault of faults(pagePicture)) {
      const faulty = compare(fault.picture, nativePicture);
      check(!faulty.matches, `the frame at ${at} s with ${fault.name} fails: ${(faulty.share * 100).toFixed(3)} % differ, mean ${faulty.mean.toFixed(3)}`);
    }
  }
}

async function liveCheck(browser, url) {
  const page = await open(browser, url);
  await waitForState(page, ["ready"], 60000);
  await page.click("#start");
  await sleep(15000);
  const live = await page.evaluate(() => ({ state: window.tovnik.state, frames: window.tovnik.frames }));
  await page.close();
  check(live.state === "running", `the show still runs after 15 s (${live.state})`);
  const frames = live.frames;
  check(frames.length > 0 && frames.every((f) => f.audioState !== null), "the page has an AudioContext");
  check(frames.length > 0 && frames[frames.length - 1].audioState === "running", `the AudioContext runs (${frames.length ? frames[frames.length - 1].audioState : "no frames"})`);
  const seconds = frames.length > 1 ? (frames[frames.length - 1].now - frames[0].now) / 1000 : 0;
  check(frames.length > 15 && frames[frames.length - 1].showTime > 10, `frames advance: ${frames.length} frames in ${seconds.toFixed(1)} s, show time ${frames.length ? frames[frames.length - 1].showTime.toFixed(2) : 0} s`);
  // The frame clock settles over its first samples; from the second second on, the show clock
  // stands where the audio clock says, less a constant offset (the audio's start-up): the typical
  // frame within one frame of it, and no drift between the first and the last three
  // seconds. A frame the machine held up lags until the frame clock has caught up over its next
  // sample, as natively, so only the share of such frames is printed.
  const settled = frames.filter((f) => f.now - frames[0].now >= 1000);
  if (settled.length < 60) {
    check(false, `enough frames after the first second (${settled.length})`);
    return;
  }
  const offset = (f) => f.showTime - f.audioTime;
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  // One frame: the page's own typical frame time, and no less than 1/60 s.
  const kFrame = Math.max(1 / 60, median(settled.slice(1).map((f, i) => (f.now - settled[i].now) / 1000)));
  const middle = median(settled.map(offset));
  const deviations = settled.map((f) => Math.abs(offset(f) - middle));
  const within = deviations.filter((d) => d <= kFrame).length / settled.length;
  check(median(deviations) <= kFrame,
    `the show clock keeps within one frame of the audio clock: median ${(median(deviations) * 1000).toFixed(1)} ms off, ${(within * 100).toFixed(0)} % of frames within ${(kFrame * 1000).toFixed(1)} ms, worst ${(Math.max(...deviations) * 1000).toFixed(1)} ms`);
  const span = (from, to) => settled.filter((f) => f.audioTime >= from && f.audioTime < to).map(offset);
  const firstAudio = settled[0].audioTime, lastAudio = settled[settled.length - 1].audioTime;
  const drift = median(span(lastAudio - 3, lastAudio + 1)) - median(span(firstAudio, firstAudio + 3));
  check(Math.abs(drift) <= kFrame, `the show clock does not drift from the audio clock: ${(drift * 1000).toFixed(1)} ms over ${(lastAudio - firstAudio).toFixed(1)} s`);
}

async function pageCheck(browser, url) {
  let page = await open(browser, url);
  await waitForState(page, ["ready"], 60000);
  const card = await page.$eval("#start", (e) => !e.hidden && e.textContent);
  check(card && card.includes("click or press a key to start"), "the start card asks for a click or a key");
  await page.keyboard.press("Space");
  await waitForState(page, ["running"], 10000);
  await sleep(1000);
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.click("#fullscreen");
  await sleep(300);
  check(await fullscreen(), "the button makes the page full screen");
  await page.keyboard.press("f");
  await sleep(300);
  check(!(await fullscreen()), "F leaves full screen");
  await page.keyboard.press("F");
  await sleep(300);
  check(await fullscreen(), "F makes the page full screen");
  await page.keyboard.press("Escape");
  await sleep(300);
  check(await page.evaluate(() => window.tovnik.state) === "running", "F and Escape leave the show running");
  await page.evaluate(() => document.exitFullscreen().catch(() => {}));
  await page.mouse.click(320, 240, { count: 2 });
  await sleep(300);
  check(await fullscreen(), "a double-click makes the page full screen");
  await page.evaluate(() => document.exitFullscreen().catch(() => {}));
  await page.keyboard.press("q");
  let state = await waitForState(page, ["ended"], 10000).catch(() => "running");
  check(state === "ended" && await page.$eval("#end", (e) => !e.hidden), "another key ends the show and shows the end card");
  await page.click("#again");
  state = await waitForState(page, ["running"], 10000).catch(() => "ended");
  await sleep(1000);
  const frames = await page.evaluate(() => window.tovnik.frames.length);
  check(state === "running" && frames > 0, `"play again" plays the show again (${frames} frames in a second)`);
  await page.close();

  page = await open(browser, url, "?from=322&mute");
  await waitForState(page, ["ready"], 60000);
  await page.click("#start");
  state = await waitForState(page, ["ended"], 60000).catch(() => "running");
  check(state === "ended" && await page.$eval("#end", (e) => !e.hidden && e.textContent.includes("play again")),
    "the show's own end shows the end card with \"play again\"");
  await page.close();

  page = await open(browser, url, "?from=soon");
  state = await waitForState(page, ["failed"], 60000).catch(() => "not failed");
  const message = await page.$eval("#message", (e) => !e.hidden && e.textContent);
  const startShown = await page.$eval("#start", (e) => !e.hidden);
  check(state === "failed" && message && message.split("\n").length === 1 && message.includes("--from") && !startShown,
    `a bad query value is one clear line on the page: "${message}"`);
  await page.close();
}

const checks = { capture: captureCheck, live: liveCheck, page: pageCheck };
const server = await serve(webFolder);
const browser = await launch();
try {
  for (const name of chosen.length ? chosen : Object.keys(checks)) {
    console.log(`== ${name}`);
    await checks[name](browser, server.url);
  }
} catch (error) {
  check(false, `the checks ran: ${error.stack}`);
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `${failures} web checks FAILED` : "web checks passed");
process.exit(failures ? 1 : 0);
