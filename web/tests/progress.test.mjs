// Progress on the page: the route bot plays level 1 to the success screen
// (?autoplay), a page that goes hidden stops its frames and keeps what the
// player earned at once, and a reload comes back with the gold and the stage
// reached.
import assert from "node:assert/strict";
import { test } from "node:test";

import { FrameClock, openGame, phone, sharedBrowser, state, storedSettings, waitForState, withPage } from "./harness.mjs";

const browser = sharedBrowser();

// Hides the page the way a phone does (another app comes up), in the same
// task as reading the state just before, so no frame runs in between.
function hideNowIfDirty() {
  const before = window.wobble.state();
  if (!before.settingsDirty) return null;
  Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
  Object.defineProperty(document, "hidden", { value: true, configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
  return { before, after: window.wobble.state() };
}

function show() {
  Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
  Object.defineProperty(document, "hidden", { value: false, configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
}

// The page's clock is held and run on by the test, so each part has a budget
// of the game's time, not of a busy machine's seconds. The bot plays in fixed
// steps whatever the length of a frame: long frames (eight steps each, one
// drawn) play it through faster.
test("the bot wins level 1; hiding the page pauses and saves; a reload keeps the gold and the stage", (t) =>
  withPage(browser, phone, async (page) => {
    const clock = await FrameClock.install(page);
    await openGame(browser.env, page, "?autoplay");
    await clock.hold();
    await t.test("the route bot plays level 1 to the success screen", async () => {
      const s = await clock.stepUntil((st) => st.level === "won" && st.panel === "success", "win of level 1", { within: 240000, every: 134, leap: true });
      assert.equal(s.scene, 1);
      assert.equal(s.bot.stuck, false);
      assert.equal(s.bot.lost, 0);
    });

    await t.test("a page that goes hidden stops and keeps its progress at once", async () => {
      // The payout counts the gold up several times a second, faster than the
      // store saves on its own (once a second): catch it with a change not
      // yet saved, looking every eight steps of the bot.
      let hidden = null;
      for (let t = 0; !hidden && t < 30000; t += 134) {
        hidden = await page.evaluate(hideNowIfDirty);
        if (!hidden) await clock.leap(134);
      }
      assert.ok(hidden, "the store had a change waiting at some moment of the payout");
      assert.equal(hidden.after.paused, true);
      assert.equal(hidden.after.settingsDirty, false, "saved as the page went");
      const stored = await storedSettings(page);
      assert.equal(stored.t_Gold_count, hidden.before.gold, "what is stored is what the player had");
      const frames = hidden.after.frames;
      await clock.advance(700);
      assert.equal((await state(page)).frames, frames, "no frames while hidden");
      await page.evaluate(show);
      const s = await clock.step(3);
      assert.equal(s.paused, false);
      assert.equal(s.scene, 1, "the same level, not started over");
    });

    let kept;
    await t.test("the bot goes on to level 2", async () => {
      kept = await clock.stepUntil((st) => st.scene === 2 && st.stageReached === 2, "level 2", { within: 120000, every: 134, leap: true });
      assert.ok(kept.gold > 0, "level 1 paid gold");
    });

    await t.test("a reload comes back to level 2 with the same gold", async () => {
      await clock.release();
      await openGame(browser.env, page);
      // The entry scene hands over to a level a few frames in (a quarter of a
      // second of the page's time): wait for it to move on, then see where.
      const s = await waitForState(page, (st) => st.scene !== 0, "the entry scene to open a level");
      assert.equal(s.scene, 2, "the entry scene goes to the stage reached");
      assert.equal(s.stageReached, 2);
      assert.equal(s.gold, kept.gold);
      assert.equal(s.bot, undefined, "no bot without ?autoplay");
    });
  }));
