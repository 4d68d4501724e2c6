// Headless Chromium on a page served by a plain static file server, for the web page's checks and
// figures. Debian's chromium, software WebGL (SwiftShader), sound allowed without a gesture, nothing
// fetched from the network, a fresh profile each time; as root it runs without its sandbox.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// python3 -m http.server on the folder, as a viewer would serve it.
export async function serve(folder) {
  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", "-b", "127.0.0.1", "-d", folder, String(port)],
    { stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url);
      break;
    } catch (error) {
      if (tries > 100) throw new Error(`the file server on ${url} did not answer`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  return { url, close: () => server.kill() };
}

export async function launch({ width = 640, height = 480 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "tovnik-chromium-"));
  const args = [
    "--headless=new", `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--autoplay-policy=no-user-gesture-required",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.TOVNIK_CHROMIUM || "/usr/bin/chromium",
    headless: true, args, defaultViewport: { width, height },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page with a query and gathers what it logs.
export async function open(browser, url, query = "") {
  const page = await browser.newPage();
  const log = [];
  page.on("console", (message) => log.push(message.text()));
  page.on("pageerror", (error) => log.push(`page error: ${error.message}`));
  await page.goto(url + query);
  page.log = log;
  return page;
}

// Waits until the page's record reaches one of the states; its state then.
export async function waitForState(page, states, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const state = await page.evaluate(() => window.tovnik && window.tovnik.state);
    if (states.includes(state)) return state;
    if (Date.now() > end) throw new Error(`the page stayed ${state}, not ${states.join(" or ")}, for ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
