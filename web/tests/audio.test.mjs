// The page's sound: the mixer plays through Web Audio, which a phone's
// browser starts only from a gesture, so the first touch unlocks it; a hidden
// page is silent and the sound comes back with it.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TouchScreen, openGame, phone, runFrames, sharedBrowser, state, waitForState, withPage } from "./harness.mjs";

// As a phone's browser does: no sound before the user has touched the page.
const browser = sharedBrowser(["--autoplay-policy=document-user-activation-required"]);

test("the first touch starts the sound, and a hidden page is silent", () =>
  withPage(browser, phone, async (page) => {
    await openGame(browser.env, page, "?level=1");
    await runFrames(page, 5);
    // Headless Chromium sometimes lets a page start sound on its own; a
    // phone's browser never does. Hold it as a phone would, then touch.
    await page.evaluate(() => Module.wobbleAudio[0].ctx.suspend());
    let s = await waitForState(page, (st) => st.audio.state === "suspended", "no sound before a gesture");
    assert.ok(s.audio.sampleRate >= 8000, "the mixer runs at the browser's rate");
    const before = s.audio.renderedFrames;
    await page.waitForTimeout(400);
    assert.ok((await state(page)).audio.renderedFrames - before <= 4096, "nothing is pulled while suspended");

    const touch = await TouchScreen.on(page);
    await touch.tap(195, 600, () => runFrames(page, 2));
    s = await waitForState(page, (st) => st.audio.state === "running" && st.audio.renderedFrames > 4096, "sound after the first touch");
    s = await waitForState(page, (st) => st.audio.peak > 0.001, "the level's music in the mix");
    assert.ok(s.audio.voices >= 1);

    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    s = await waitForState(page, (st) => st.audio.state === "suspended", "silence while hidden");
    const frames = s.audio.renderedFrames;
    await page.waitForTimeout(400);
    assert.ok((await state(page)).audio.renderedFrames - frames <= 4096, "nothing more is pulled while hidden");

    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
      Object.defineProperty(document, "hidden", { value: false, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitForState(page, (st) => st.audio.state === "running" && st.audio.renderedFrames > frames + 4096, "sound back with the page");
  }));
