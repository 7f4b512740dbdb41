// Progress on the page: the route bot plays level 1 to the success screen
// (?autoplay), a page that goes hidden stops its frames and keeps what the
// player earned at once, and a reload comes back with the gold and the stage
// reached.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openGame, phone, runFrames, sharedBrowser, state, storedSettings, waitForState, withPage } from "./harness.mjs";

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

test("the bot wins level 1; hiding the page pauses and saves; a reload keeps the gold and the stage", (t) =>
  withPage(browser, phone, async (page) => {
    await openGame(browser.env, page, "?autoplay");
    await t.test("the route bot plays level 1 to the success screen", async () => {
      const s = await waitForState(page, (st) => st.level === "won" && st.panel === "success", "level 1 won", 240000);
      assert.equal(s.scene, 1);
      assert.equal(s.bot.stuck, false);
      assert.equal(s.bot.lost, 0);
    });

    await t.test("a page that goes hidden stops and keeps its progress at once", async () => {
      // The payout counts the gold up several times a second, faster than the
      // store saves on its own: catch it with a change not yet saved.
      let hidden = null;
      const end = Date.now() + 60000;
      while (!hidden && Date.now() < end) {
        hidden = await page.evaluate(hideNowIfDirty);
        if (!hidden) await page.waitForTimeout(10);
      }
      assert.ok(hidden, "the store had a change waiting at some moment of the payout");
      assert.equal(hidden.after.paused, true);
      assert.equal(hidden.after.settingsDirty, false, "saved as the page went");
      const stored = await storedSettings(page);
      assert.equal(stored.t_Gold_count, hidden.before.gold, "what is stored is what the player had");
      const frames = hidden.after.frames;
      await page.waitForTimeout(700);
      assert.equal((await state(page)).frames, frames, "no frames while hidden");
      await page.evaluate(show);
      const s = await runFrames(page, 3);
      assert.equal(s.paused, false);
      assert.equal(s.scene, 1, "the same level, not started over");
    });

    let kept;
    await t.test("the bot goes on to level 2", async () => {
      kept = await waitForState(page, (st) => st.scene === 2 && st.stageReached === 2, "level 2", 120000);
      assert.ok(kept.gold > 0, "level 1 paid gold");
    });

    await t.test("a reload comes back to level 2 with the same gold", async () => {
      await openGame(browser.env, page);
      const s = await runFrames(page, 3);
      assert.equal(s.scene, 2, "the entry scene goes to the stage reached");
      assert.equal(s.stageReached, 2);
      assert.equal(s.gold, kept.gold);
      assert.equal(s.bot, undefined, "no bot without ?autoplay");
    });
  }));
