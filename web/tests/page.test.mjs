// The page as a phone shows it: it loads without a console error, fills the
// screen at the capped pixel ratio, draws a picture that is not blank, turns
// with the phone, says plainly when WebGL 2 is missing, and can be added to the
// home screen.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { decodePng, openGame, phone, pictureSummary, runFrames, sharedBrowser, waitForState, withPage } from "./harness.mjs";

const browser = sharedBrowser();
// The levels' names, as the scene list gives them.
const sceneList = JSON.parse(readFileSync(new URL("../../data/scenes.json", import.meta.url), "utf8"));

test("the page loads without a console error and fills a phone's screen", () =>
  withPage(browser, phone, async (page) => {
    // The drawing resolution held at full: a busy machine's slow frames
    // would lower it (scale.test.mjs tries that).
    await openGame(browser.env, page, "?resolution=1");
    const s = await waitForState(page, (st) => st.scene !== 0, "the entry scene to open a level");
    assert.equal(s.scene, 1, "a first visit goes from the entry scene to level 1");
    assert.equal(s.sceneName, sceneList.scenes[1].name);
    // CSS pixels times the device pixel ratio, capped at 2: 390 x 844 at 2.
    assert.deepEqual(s.screen, { width: 780, height: 1688 });
    assert.equal(s.letterboxed, false);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height };
    });
    assert.deepEqual(canvas, { width: 780, height: 1688, cssWidth: 390, cssHeight: 844 });
    const shell = await page.evaluate(() => ({
      scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      coverGone: document.getElementById("cover").classList.contains("gone"),
      touchAction: getComputedStyle(document.body).touchAction,
      viewport: document.querySelector('meta[name="viewport"]').content,
    }));
    assert.equal(shell.scrolls, false, "nothing to scroll");
    assert.equal(shell.coverGone, true, "the loading cover is gone once the game draws");
    assert.equal(shell.touchAction, "none");
    assert.match(shell.viewport, /user-scalable=no/);
    assert.match(shell.viewport, /viewport-fit=cover/);
  }));

test("a screenshot shows the level, in the game's colours", () =>
  withPage(browser, phone, async (page) => {
    await openGame(browser.env, page, "?level=1");
    await runFrames(page, 5);
    const shot = decodePng(await page.screenshot());
    assert.equal(shot.width, 390 * phone.deviceScaleFactor);
    const summary = pictureSummary(shot, 0, 0.08);
    assert.ok(summary.colours > 60, `a level has many colours, this shot has ${summary.colours}`);
    // The sky at the top is light: a frame copied out without its sRGB
    // encoding comes out far darker (about 0.4).
    assert.ok(summary.bandBrightness > 0.55, `the sky's brightness is ${summary.bandBrightness.toFixed(2)}`);
  }));

test("turning the phone letterboxes the game, and turning it back fills the screen", () =>
  withPage(browser, phone, async (page) => {
    await openGame(browser.env, page, "?level=1&resolution=1");
    await page.setViewportSize({ width: 844, height: 390 });
    let s = await waitForState(page, (st) => st.letterboxed, "the landscape layout");
    // 390 CSS pixels high at the game's 9:16, at a pixel ratio of 2.
    assert.deepEqual(s.screen, { width: 439, height: 780 });
    const sideways = await page.evaluate(() => ({
      canvas: document.getElementById("canvas").getBoundingClientRect().toJSON(),
      hint: getComputedStyle(document.getElementById("turn")).display,
    }));
    assert.ok(Math.abs(sideways.canvas.left + sideways.canvas.width / 2 - 422) < 1, "the strip is centred");
    assert.equal(sideways.hint, "block", "a phone held sideways is told to turn");
    const drawn = s.drawn;
    await waitForState(page, (st) => st.drawn > drawn + 2, "frames at the new size");
    await page.setViewportSize({ width: 390, height: 844 });
    s = await waitForState(page, (st) => !st.letterboxed, "the portrait layout");
    assert.deepEqual(s.screen, { width: 780, height: 1688 });
    assert.equal(s.scene, 1, "the level is the same level");
  }));

test("a loading bar shows how far the downloads are, then gives way to the game", () =>
  withPage(browser, phone, async (page) => {
    // The data held back: the code is in, the data not yet.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route("**/wobble.data", async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(browser.env.url + "wobble.html");
    await page.waitForFunction(() => parseFloat(document.getElementById("fill").style.width) >= 50, null, { timeout: 30000 });
    const waiting = await page.evaluate(() => ({
      fill: parseFloat(document.getElementById("fill").style.width),
      cover: !document.getElementById("cover").classList.contains("gone"),
    }));
    assert.equal(waiting.cover, true, "the cover shows while the data is missing");
    assert.ok(waiting.fill >= 50 && waiting.fill < 100, `the bar is partly filled (${waiting.fill}%)`);
    release();
    await page.evaluate(() => window.wobble.firstFrame);
    assert.equal(await page.evaluate(() => parseFloat(document.getElementById("fill").style.width)), 100);
    assert.equal(await page.evaluate(() => document.getElementById("cover").classList.contains("gone")), true);
  }));

test("without WebGL 2 the page says so and downloads nothing more", () =>
  withPage(browser, phone, async (page) => {
    await page.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === "webgl2" ? null : getContext.call(this, type, ...rest);
      };
    });
    const fetched = [];
    page.on("request", (r) => fetched.push(new URL(r.url()).pathname));
    await page.goto(browser.env.url + "wobble.html");
    await page.waitForTimeout(500);
    assert.match(await page.textContent("#message"), /WebGL 2/);
    assert.equal(await page.isVisible("#message"), true);
    assert.deepEqual(fetched.filter((p) => /wobble[^/]*\.(js|wasm|data)$/.test(p)), []);
  }));

test("the page can be added to the home screen: a manifest and the game's icons", () =>
  withPage(browser, phone, async (page) => {
    const home = browser.env.url + "wobble.html";
    await page.goto(home);
    const manifestUrl = new URL(await page.getAttribute('link[rel="manifest"]', "href"), home);
    const response = await page.request.get(manifestUrl.href);
    assert.equal(response.ok(), true);
    assert.match(response.headers()["content-type"], /manifest\+json/);
    const manifest = await response.json();
    assert.equal(manifest.name, "Wobble");
    assert.equal(manifest.orientation, "portrait");
    assert.ok(["fullscreen", "standalone"].includes(manifest.display));
    assert.equal((await page.request.get(new URL(manifest.start_url, manifestUrl).href)).ok(), true, "the start address is the game");
    const sizes = manifest.icons.map((i) => i.sizes);
    assert.ok(sizes.includes("192x192") && sizes.includes("512x512"), `icon sizes ${sizes}`);
    for (const icon of manifest.icons) {
      const r = await page.request.get(new URL(icon.src, manifestUrl).href);
      assert.equal(r.ok(), true, icon.src);
      const png = decodePng(await r.body());
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
      assert.ok(pictureSummary(png).colours > 30, `${icon.src} is a picture, not a flat square`);
    }
    const touchIcon = await page.getAttribute('link[rel="apple-touch-icon"]', "href");
    assert.equal((await page.request.get(new URL(touchIcon, home).href)).ok(), true);
  }));
