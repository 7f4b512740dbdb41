// What the browser tests share: headless Chromium through playwright-core, a
// phone's context (390 x 844 CSS pixels at device pixel ratio 3, touch,
// mobile), the built page served from its folder, the game's state as the
// page reports it, the page's clock held and stepped frame by frame, real
// touch events (Chromium's input domain, no mouse made up from them) and a
// PNG reader for screenshots.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { inflateSync } from "node:zlib";

import { chromium } from "playwright-core";

import { startServer } from "../serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const buildDir = path.resolve(process.env.WOBBLE_WEB_BUILD || path.join(here, "..", "..", "build-web"));
export const settingsKey = "wobble/settings.json";

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const desktop = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

// Chromium from WOBBLE_CHROMIUM, or the first of the usual names on PATH.
export function findChromium() {
  if (process.env.WOBBLE_CHROMIUM) return process.env.WOBBLE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome", "google-chrome-stable"]) {
    try {
      const found = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
      if (found && existsSync(found)) return found;
    } catch {
      // not this one
    }
  }
  return null;
}

// The browser and the page's server, for one test file; `args` are more
// Chromium switches.
export async function startBrowser(args = []) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error("no Chromium found (install Debian's chromium, or set WOBBLE_CHROMIUM)");
  const server = await startServer({ root: buildDir, host: "127.0.0.1", port: 0 });
  // A closed network: nothing of Chromium's own reaches out.
  const browser = await chromium.launch({
    executablePath,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-quic", "--disable-default-apps", "--mute-audio", ...args],
  });
  return {
    browser,
    server,
    url: server.url,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// One browser for the tests of a file: started before the first, closed
// after the last. The returned object's `env` is set once it runs.
export function sharedBrowser(args = []) {
  const shared = { env: null };
  before(async () => {
    shared.env = await startBrowser(args);
  });
  after(async () => {
    await shared.env?.close();
  });
  return shared;
}

// Runs `body(page, context)` in a fresh context, then checks that the page
// logged no console error and threw nothing, and closes the context.
export async function withPage(shared, device, body) {
  const { context, page, problems } = await openPage(shared.env, device);
  try {
    await body(page, context);
    assert.deepEqual(problems, [], "the page logged no error");
  } finally {
    await context.close();
  }
}

// A fresh context (its own storage) and page; every console error and page
// error is collected in `problems`.
export async function openPage(env, device = phone) {
  const context = await env.browser.newContext(device);
  const page = await context.newPage();
  const problems = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(`console error: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  return { context, page, problems };
}

// Opens the game (query like "?level=1") and waits for its first frame.
export async function openGame(env, page, query = "") {
  await page.goto(env.url + "wobble.html" + query);
  await page.waitForFunction(() => window.wobble && window.wobble.firstFrame, null, { timeout: 30000 });
  await page.evaluate(() => window.wobble.firstFrame);
}

export const state = (page) => page.evaluate(() => window.wobble.state());

// Polls the game's state until `test(state)` holds; fails naming `what` and the last state.
export async function waitForState(page, test, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (test(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; the game stands at ${JSON.stringify(last)}`);
}

// Waits until the game has run `frames` more frames.
export async function runFrames(page, frames, timeoutMs = 30000) {
  const start = (await state(page)).frames;
  return waitForState(page, (s) => s.frames >= start + frames, `${frames} frames`, timeoutMs);
}

// The page's clock in the test's hand (Playwright's clock: the page's timers,
// animation frames, Date and performance.now), so the game runs the frames a
// test steps and no others, each 16 ms of the page's time after the last: a
// loaded machine plays a test as an idle one does, and the jelly cannot roll on
// while the test looks. Install it before the page opens; the page's time runs
// with the wall clock until `hold`.
export class FrameClock {
  constructor(page) {
    this.page = page;
  }
  static async install(page) {
    await page.clock.install();
    return new FrameClock(page);
  }
  // Stops the page's time. It stops a little ahead of where the page's time
  // stood when asked, since that time runs on while the request travels (on
  // a loaded machine, for seconds: then it tries again further ahead). The
  // frame due then runs once (the engine caps a frame's time), then no more.
  async hold() {
    for (let ahead = 1000; ; ahead *= 2) {
      const now = await this.page.evaluate(() => Date.now());
      try {
        await this.page.clock.pauseAt(now + ahead);
        return;
      } catch (e) {
        if (!/to the past/.test(e.message) || ahead >= 64000) throw e;
      }
    }
  }
  // Lets `ms` of the page's time pass (an animation frame each 16 ms).
  async advance(ms) {
    await this.page.clock.runFor(ms);
  }
  // Runs the game for `frames` more frames; the state after them.
  async step(frames = 1) {
    let s = await state(this.page);
    const target = s.frames + frames;
    for (let tick = 0; s.frames < target; ++tick) {
      if (tick > frames * 4 + 8) {
        throw new Error(`the game ran ${s.frames - target + frames} of ${frames} frames as the clock was stepped; it stands at ${JSON.stringify(s)}`);
      }
      await this.advance(16);
      s = await state(this.page);
    }
    return s;
  }
  // Lets `ms` of the page's time pass in one animation frame, as a slow
  // device has them (the bot then plays several fixed steps in it).
  async leap(ms) {
    await this.page.clock.fastForward(ms);
  }
  // Runs the page's clock on, `every` ms at a time (one animation frame by
  // default; with `leap`, in one frame that long), until `test(state)` holds,
  // for at most `within` ms of the page's time (ten seconds by default);
  // fails naming `what`.
  async stepUntil(test, what, { within = 10000, every = 16, leap = false } = {}) {
    let s = await state(this.page);
    for (let t = 0; t < within && !test(s); t += every) {
      await (leap ? this.leap(every) : this.advance(every));
      s = await state(this.page);
    }
    if (!test(s)) throw new Error(`no ${what} in ${within} ms of the page's time; the game stands at ${JSON.stringify(s)}`);
    return s;
  }
  // The page's time runs with the wall clock again.
  async release() {
    await this.page.clock.resume();
  }
}

// Taps the start screen of a level and waits for the level to run, on the
// wall clock or, given a held `clock`, stepping it.
export async function startLevel(page, touch, clock = null) {
  const frames = clock ? (n) => clock.step(n) : (n) => runFrames(page, n);
  const until = clock ? (test, what) => clock.stepUntil(test, what) : (test, what) => waitForState(page, test, what);
  await until((s) => s.level === "waiting" && s.panel === "menu", "the start screen");
  await frames(3);
  await touch.tap(195, 600, () => frames(2));
  return until((s) => s.level === "running", "the level to start after a tap");
}

// Opens level 1 with the page's clock held, taps it going and steps a few
// frames; the touch screen, the clock and where the jelly stood then.
export async function playLevelOne(env, page) {
  const clock = await FrameClock.install(page);
  await openGame(env, page, "?level=1");
  await clock.hold();
  const touch = await TouchScreen.on(page);
  await startLevel(page, touch, clock);
  const start = (await clock.step(3)).player;
  return { touch, clock, start };
}

// Touches as a touch screen makes them, through Chromium's input domain:
// the page gets trusted touch events, and no mouse events of their making.
export class TouchScreen {
  constructor(cdp) {
    this.cdp = cdp;
    this.points = new Map();
  }
  static async on(page) {
    return new TouchScreen(await page.context().newCDPSession(page));
  }
  list() {
    return [...this.points.entries()].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 }));
  }
  async down(id, x, y) {
    this.points.set(id, { x, y });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: this.list() });
  }
  async move(id, x, y) {
    this.points.set(id, { x, y });
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: this.list() });
  }
  // Chromium lifts exactly the points a touchEnd names.
  async up(id) {
    const p = this.points.get(id);
    this.points.delete(id);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ id, x: p.x, y: p.y }] });
  }
  // A tap; `whileDown` (if given) runs with the finger down, to let the game
  // see it, e.g. () => runFrames(page, 2).
  async tap(x, y, whileDown = null) {
    await this.down(1, x, y);
    if (whileDown) await whileDown();
    await this.up(1);
  }
  // A drag from (x0, y0) to (x1, y1) in `steps` moves, finger left down;
  // `between` (if given) runs after the touch and after each move, e.g. to
  // step a frame so the game sees the finger travel.
  async drag(id, x0, y0, x1, y1, steps = 10, between = null) {
    await this.down(id, x0, y0);
    if (between) await between();
    for (let i = 1; i <= steps; ++i) {
      await this.move(id, x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps);
      if (between) await between();
    }
  }
}

// The settings document the page keeps (the JSON inside its checked envelope).
export async function storedSettings(page) {
  const stored = await page.evaluate((key) => localStorage.getItem(key), settingsKey);
  if (stored === null) return null;
  const newline = stored.indexOf("\n");
  return JSON.parse(stored.slice(newline + 1));
}

// PNG (8 bits, not interlaced, grey / RGB / RGBA) to RGBA pixels, rows top down.
export function decodePng(buffer) {
  const sig = buffer.subarray(0, 8).toString("hex");
  if (sig !== "89504e470d0a1a0a") throw new Error("not a PNG");
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < buffer.length) {
    const len = buffer.readUInt32BE(at);
    const tag = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + len);
    if (tag === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("only 8-bit, non-interlaced PNGs");
      type = body[9];
    } else if (tag === "IDAT") {
      idat.push(body);
    }
    at += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 6: 4 }[type];
  if (!channels) throw new Error(`PNG colour type ${type} is not read here`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const prev = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = v & 255;
    }
  }
  const pixels = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let k = 0; k < 3; ++k) pixels[i * 4 + k] = rows[i * channels + (channels === 1 ? 0 : k)];
    pixels[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, pixels };
}

// How much a picture has in it: distinct colours (to 4 bits a channel) and
// the mean brightness (0..1) of a band of rows.
export function pictureSummary(png, bandTop = 0, bandBottom = 1) {
  const colours = new Set();
  let sum = 0, count = 0;
  const y0 = Math.floor(png.height * bandTop), y1 = Math.ceil(png.height * bandBottom);
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const i = (y * png.width + x) * 4;
      const [r, g, b] = [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
      colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
      if (y >= y0 && y < y1) {
        sum += (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
        ++count;
      }
    }
  }
  return { colours: colours.size, bandBrightness: count ? sum / count : 0 };
}
