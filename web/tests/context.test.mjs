// A lost WebGL context (the phone's GPU reset, the tab pushed out) comes back
// without losing the level: the game waits while it cannot draw, and draws the
// same level, where it was, once the browser gives the context back.
import assert from "node:assert/strict";
import { test } from "node:test";

import { decodePng, phone, pictureSummary, playLevelOne, sharedBrowser, state, waitForState, withPage } from "./harness.mjs";

const browser = sharedBrowser();

test("a lost WebGL context is restored without losing the level", () =>
  withPage(browser, phone, async (page) => {
    const { touch, clock, start } = await playLevelOne(browser.env, page);
    await touch.drag(1, 195, 650, 300, 650, 10, () => clock.step(1));
    await clock.stepUntil((s) => s.player.x > start.x + 0.5, "move of the jelly off its start");
    await touch.up(1);
    await clock.step(10);

    await page.evaluate(() => {
      window.loseContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
      window.loseContext.loseContext();
    });
    const lost = await waitForState(page, (s) => s.contextLost, "the context to be lost");
    // Half a second of animation frames go by, and not one is a game frame.
    await clock.advance(500);
    const still = await state(page);
    assert.equal(still.frames, lost.frames, "the level waits while nothing can be drawn");

    await page.evaluate(() => window.loseContext.restoreContext());
    const back = await clock.stepUntil((s) => !s.contextLost && s.drawn > lost.drawn + 3, "frames drawn again");
    assert.equal(back.scene, lost.scene);
    assert.equal(back.level, "running", "the level goes on, not started over");
    assert.ok(Math.abs(back.player.x - lost.player.x) < 0.5, `the jelly is where it was (${lost.player.x} then ${back.player.x})`);
    assert.ok(back.player.x > start.x + 0.4, "not back at the start");

    const shot = pictureSummary(decodePng(await page.screenshot()), 0, 0.08);
    assert.ok(shot.colours > 60, `the level shows again (${shot.colours} colours)`);
    assert.ok(shot.bandBrightness > 0.55, "in its own colours");
  }));
