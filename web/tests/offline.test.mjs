// The page without a network: once loaded online, the offline worker keeps
// the whole build, and the game starts, draws and plays with the network gone,
// progress kept. A newer build served later runs only from the start after
// the one that found it, never mixed with the old one, and the progress in
// local storage stays as it was.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, appendFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";

import { makePage, buildFiles } from "../make_page.mjs";
import { FrameClock, TouchScreen, buildDir, openPage, phone, sharedBrowser, startLevel, state, storedSettings, waitForState } from "./harness.mjs";

const browser = sharedBrowser();

// Opens the page (query like "?level=3") and waits for its first frame.
async function start(page, query = "") {
  await page.goto(browser.env.url + "wobble.html" + query);
  await page.waitForFunction(() => window.wobble && window.wobble.firstFrame, null, { timeout: 30000 });
  await page.evaluate(() => window.wobble.firstFrame);
  return page.evaluate(() => ({ build: window.wobble.build, code: window.wobble.code }));
}

// A first visit to level 3: the stage reached is saved, the worker keeps the build.
async function firstVisit(page) {
  const first = await start(page, "?level=3");
  assert.equal(await page.evaluate(() => window.wobble.offline()), first.build, "the worker keeps this very build");
  await waitForState(page, (s) => s.settingsWrites > 0 && !s.settingsDirty, "the stage reached saved");
  assert.equal((await storedSettings(page)).t_lastPlayedStage, 3);
  return first;
}

test("loaded once online, the game starts offline, plays a drag and keeps the progress", async () => {
  const { context, page, problems } = await openPage(browser.env, phone);
  try {
    const first = await firstVisit(page);
    await context.setOffline(true);
    const clock = await FrameClock.install(page);
    const again = await start(page);
    assert.equal(again.build, first.build);
    assert.equal(await page.evaluate(() => window.wobble.servedBy()), first.build, "the worker answered the page");
    await clock.hold();
    let s = await clock.stepUntil((st) => st.scene !== 0, "the entry scene to open a level");
    assert.equal(s.scene, 3, "the entry scene goes on at the stage reached: the progress is kept");
    const touch = await TouchScreen.on(page);
    const begin = (await startLevel(page, touch, clock)).player;
    await touch.drag(1, 195, 650, 300, 650, 10, () => clock.step(1));
    s = await clock.stepUntil((st) => st.player.x > begin.x + 1.0, "a roll to the right, offline");
    await touch.up(1);
    assert.equal(s.level, "running");
    assert.deepEqual(problems.filter((p) => !/offline|ERR_INTERNET_DISCONNECTED/i.test(p)), [], "the page logged no error");
  } finally {
    await context.close();
  }
});

test("a newer build runs from the next start on, whole, and the progress stays", async () => {
  // The newer build: this one with its data's loader changed, its page and
  // worker written again, so everything of it carries a new hash.
  const newer = mkdtempSync(path.join(tmpdir(), "wobble-newer-"));
  const { context, page } = await openPage(browser.env, phone);
  try {
    for (const f of [...buildFiles().map((b) => b.name), "sw.js"]) cpSync(path.join(buildDir, f), path.join(newer, f));
    appendFileSync(path.join(newer, "wobble-data.js"), "\n// a newer build\n");
    const { build: newBuild } = makePage(newer);

    const old = await firstVisit(page);
    assert.notEqual(newBuild, old.build);
    await browser.env.server.setRoot(newer);
    try {
      // The start that finds the newer build still runs the old one, all from
      // the old worker's cache, while the newer worker keeps its own.
      await page.close();
      let tab = await context.newPage();
      const second = await start(tab);
      assert.equal(second.build, old.build, "the next start after a deploy still runs the old build");
      assert.equal(await tab.evaluate(() => window.wobble.servedBy()), old.build);
      const waiting = await tab.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        // The browser looks for a newer worker on a page load, but in its own
        // time (a page that never goes idle can wait long for it); asking here
        // is the same check, made now.
        if (!registration.waiting && !registration.installing) await registration.update();
        for (let i = 0; i < 300 && !registration.waiting; ++i) await new Promise((r) => setTimeout(r, 100));
        if (!registration.waiting) return null;
        return new Promise((resolve) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = (e) => resolve(e.data.build);
          registration.waiting.postMessage("build", [channel.port2]);
        });
      });
      assert.equal(waiting, newBuild, "the newer build's worker waits with its build kept");
      const s = await waitForState(tab, (st) => st.scene !== 0, "the entry scene to open a level");
      assert.equal(s.scene, 3);

      // The start after: the newer build, whole, and the old cache gone.
      await tab.close();
      tab = await context.newPage();
      const third = await start(tab);
      assert.equal(third.build, newBuild, "the start after runs the newer build");
      assert.equal(await tab.evaluate(() => window.wobble.servedBy()), newBuild, "answered by the newer worker");
      const keys = await tab.evaluate(async () => { await navigator.serviceWorker.ready; return caches.keys(); });
      assert.deepEqual(keys, [`wobble-${newBuild}`], "only the newer build is kept");
      const loaded = await tab.evaluate(() => performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname));
      assert.ok(loaded.includes("/wobble-data.js"));
      const dataLoader = await tab.evaluate(() => fetch("wobble-data.js").then((r) => r.text()));
      assert.match(dataLoader, /a newer build/, "the data's loader is the newer build's too");
      const after = await waitForState(tab, (st) => st.scene !== 0, "the entry scene to open a level");
      assert.equal(after.scene, 3, "the progress stays through the update");
      assert.equal((await storedSettings(tab)).t_lastPlayedStage, 3);
    } finally {
      await browser.env.server.setRoot(buildDir);
    }
  } finally {
    await context.close();
    rmSync(newer, { recursive: true, force: true });
  }
});
