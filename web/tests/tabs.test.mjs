// Two tabs of the game share the page's storage. The first tab owns the
// progress and saves it; the second is told so, plays with its progress in
// memory and writes nothing over the first's; once the first tab closes, the
// second takes the progress over and saves its changes merged with what the
// first left.
import assert from "node:assert/strict";
import { test } from "node:test";

import { TouchScreen, openGame, openPage, runFrames, sharedBrowser, storedSettings, waitForState } from "./harness.mjs";

const browser = sharedBrowser();

// Where the settings panel's parts are on the phone's screen (CSS pixels):
// the gear at the top right, and the switches' rows.
const gear = [340, 48];
const soundSwitch = [288, 342];
const musicSwitch = [288, 403];

// Opens the settings panel of a level's start screen and flips one switch.
// The panel takes presses once it has faded in (a third of a second of the
// game's time): at least six frames and 0.6 s of the wall clock give it that
// however fast or slow the frames come (a frame counts at most 0.1 s). Only
// the tab in front is drawn at full pace, as in a phone's browser.
async function flip(page, where) {
  await page.bringToFront();
  const touch = await TouchScreen.on(page);
  await touch.tap(...gear, () => runFrames(page, 2));
  const shown = Date.now() + 600;
  await runFrames(page, 6);
  if (Date.now() < shown) await page.waitForTimeout(shown - Date.now());
  await touch.tap(...where, () => runFrames(page, 2));
  return runFrames(page, 1);
}

// The page's console, as far as it has gone: every message, and the errors apart.
function listen(page) {
  const heard = { messages: [], errors: [] };
  page.on("console", (m) => {
    heard.messages.push(m.text());
    if (m.type() === "error") heard.errors.push(m.text());
  });
  page.on("pageerror", (e) => heard.errors.push(e.message));
  return heard;
}

test("one tab owns the progress; the other is told, saves nothing over it, and takes over when it closes", async () => {
  const { context, page: first, problems } = await openPage(browser.env);
  try {
    await openGame(browser.env, first, "?level=1");
    await waitForState(first, (st) => st.progressTab === "owner" && st.settingsWrites >= 1 && !st.settingsDirty && st.panel === "menu",
                       "the first tab to own the progress and save it");

    const second = await context.newPage();
    const heard = listen(second);
    await openGame(browser.env, second, "?level=1");
    let s = await waitForState(second, (st) => st.progressTab === "guest", "the second tab to learn that another owns the progress");
    assert.equal(s.settingsWrites, 0);
    assert.ok(heard.messages.some((m) => m.includes("another tab of the game holds the progress")), heard.messages.join("\n"));

    // The first tab turns the music off: saved within a second, as always.
    await flip(first, musicSwitch);
    await waitForState(first, (st) => !st.settingsDirty && st.settingsWrites >= 2, "the first tab to save the music switch");
    assert.equal((await storedSettings(first)).t_musicOn, 0);

    // The second tab turns the sound off: kept in its memory, not saved, not
    // even as the page hides; what the first tab saved stays as it was.
    await flip(second, soundSwitch);
    s = await runFrames(second, 2);  // its first try to save comes at once
    assert.equal(s.settingsDirty, true, "the change waits in memory");
    assert.equal(s.settingsFailing, true);
    assert.match(s.settingsProblem, /another tab of the game holds the progress/);
    await second.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
      Object.defineProperty(document, "hidden", { value: false, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    s = await runFrames(second, 2);
    assert.equal(s.settingsWrites, 0);
    const stored = await storedSettings(second);
    assert.equal(stored.t_musicOn, 0, "the first tab's change is not written over");
    assert.notEqual(stored.t_soundOn, 0, "the second tab's change is not saved while the first owns the progress");
    assert.equal(heard.messages.filter((m) => m.includes("another tab of the game holds the progress")).length, 2,
                 "told as it opened, and once more at its first refused save:\n" + heard.messages.join("\n"));

    // The first tab closes: the second owns the progress now, and saves.
    await first.close();
    s = await waitForState(second, (st) => st.progressTab === "owner" && !st.settingsDirty, "the second tab to take the progress over and save");
    assert.equal(s.settingsFailing, false);
    const merged = await storedSettings(second);
    assert.equal(merged.t_soundOn, 0, "the second tab's change");
    assert.equal(merged.t_musicOn, 0, "the first tab's change, kept");
    assert.ok(heard.messages.some((m) => m.includes("this tab now holds the progress")), heard.messages.join("\n"));
    assert.deepEqual(heard.errors, [], "the second tab logged no error");
    assert.deepEqual(problems, [], "the first tab logged no error");
  } finally {
    await context.close();
  }
});
