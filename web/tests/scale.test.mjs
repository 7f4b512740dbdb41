// A slow phone: frames that come late lower the page's drawing resolution step
// by step (the canvas keeps its place, with fewer pixels), frames on time
// raise it again, and no step is taken while a finger is down. The page's
// clock is the test's, so the frames are as late as the test makes them on
// any machine. And the page's frame time under Chromium's CPU slowdown.
import assert from "node:assert/strict";
import { test } from "node:test";

import { FrameClock, TouchScreen, openGame, phone, sharedBrowser, state, waitForState, withPage } from "./harness.mjs";

const browser = sharedBrowser();
const steps = [1, 0.85, 0.7, 0.6, 0.5];

test("late frames lower the drawing resolution step by step, and frames on time raise it", () =>
  withPage(browser, phone, async (page) => {
    const clock = await FrameClock.install(page);
    await openGame(browser.env, page, "?level=1");
    await clock.hold();
    let s = await clock.step(40);
    assert.equal(s.resolution, 1, "frames on time keep the full size");
    assert.deepEqual(s.screen, { width: 780, height: 1688 });

    // Frames 50 ms apart, as a phone that cannot fill its screen has them.
    const seen = [s.resolution];
    for (let frame = 0; frame < 400 && s.resolution > 0.5; ++frame) {
      await clock.leap(50);
      s = await state(page);
      if (s.resolution !== seen[seen.length - 1]) seen.push(s.resolution);
    }
    assert.deepEqual(seen, steps, "one step at a time, down to half the size");
    assert.deepEqual(s.screen, { width: 390, height: 844 });
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height };
    });
    assert.deepEqual(canvas, { width: 390, height: 844, cssWidth: 390, cssHeight: 844 }, "fewer pixels, the same place");

    // Frames on time: the size comes back up a step, after a calm.
    await clock.advance(16 * 300);
    s = await state(page);
    assert.ok(s.resolution > 0.5, `frames on time raise the size again (it stands at ${s.resolution})`);
    assert.ok(steps.includes(s.resolution));
  }));

test("the size waits while a finger is down, so a drag does not jump", () =>
  withPage(browser, phone, async (page) => {
    const clock = await FrameClock.install(page);
    await openGame(browser.env, page, "?level=1");
    await clock.hold();
    await clock.step(5);
    const touch = await TouchScreen.on(page);
    await touch.down(1, 195, 650);
    await clock.step(2);
    for (let frame = 0; frame < 90; ++frame) await clock.leap(50);
    let s = await state(page);
    assert.equal(s.fingers, 1);
    assert.equal(s.resolution, 1, "no new size under a finger");
    await touch.up(1);
    s = await clock.step(3);
    assert.ok(s.resolution < 1, `the step waiting comes once the finger is up (${s.resolution})`);
  }));

// The figures of a slow phone: the page's own time per frame (the game and
// issuing its drawing) with the processor slowed 4 and 6 times. The goals
// live in make web-bench; here the figures are told, and a slower processor
// must show as a longer frame.
test("frame time with the processor slowed 4 and 6 times", (t) =>
  withPage(browser, phone, async (page, context) => {
    // The bot plays in fixed 1/60 s steps, the last of each animation frame
    // drawn: each figure is one drawn 60 Hz frame of a level being played.
    await openGame(browser.env, page, "?level=1&autoplay&resolution=0.5");
    const cdp = await context.newCDPSession(page);
    const figures = {};
    for (const rate of [1, 4, 6]) {
      await cdp.send("Emulation.setCPUThrottlingRate", { rate });
      // The state's figure is a median of the last 60 drawn frames: all at this rate.
      const start = (await state(page)).drawn;
      const s = await waitForState(page, (st) => st.drawn >= start + 65, `65 frames drawn at ${rate}x`, 180000);
      figures[rate] = { frameMs: s.frameMs, drawMs: s.drawMs };
      assert.ok(Number.isFinite(s.frameMs) && s.frameMs > 0, `a frame time at ${rate}x`);
    }
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    t.diagnostic(`frame ms (drawing ms): ${[1, 4, 6].map((r) => `${r}x ${figures[r].frameMs.toFixed(2)} (${figures[r].drawMs.toFixed(2)})`).join(", ")}`);
    assert.ok(figures[6].frameMs > figures[1].frameMs, "the slowed processor shows in the figure");
  }));
