// Fingers on the page: a tap starts the level, a drag rolls the jelly the way
// it points, two fingers are two fingers, and on a desktop browser the mouse
// is the finger. Touches are the page's real touch events, and no mouse
// events of the browser's making reach the game.
import assert from "node:assert/strict";
import { test } from "node:test";

import { FrameClock, TouchScreen, desktop, openGame, phone, playLevelOne, runFrames, sharedBrowser, startLevel, state, waitForState, withPage } from "./harness.mjs";

const browser = sharedBrowser();

test("a tap on the start screen starts level 1, with touch events only", () =>
  withPage(browser, phone, async (page) => {
    await openGame(browser.env, page);
    await page.evaluate(() => {
      window.mouseEvents = 0;
      for (const type of ["mousedown", "mouseup", "mousemove", "click"]) {
        document.getElementById("canvas").addEventListener(type, () => ++window.mouseEvents);
      }
    });
    const s = await startLevel(page, await TouchScreen.on(page));
    assert.equal(s.scene, 1);
    assert.equal(s.panel, "game");
    assert.equal(await page.evaluate(() => window.mouseEvents), 0, "no mouse events made up from the tap");
  }));

test("a touch drag to the right rolls the jelly right, and to the left back left", () =>
  withPage(browser, phone, async (page) => {
    // Frame by frame, the finger lifted as soon as the jelly has gone a
    // metre: it stays near its start, whatever the level holds further on.
    const { touch, clock, start } = await playLevelOne(browser.env, page);

    await touch.drag(1, 195, 650, 300, 650, 10, () => clock.step(1));
    let s = await clock.stepUntil((st) => st.player.x > start.x + 1.0, "roll to the right");
    assert.equal(s.fingers, 1, "the finger is down while it steers");
    await touch.up(1);
    s = await clock.step(3);
    assert.equal(s.fingers, 0);
    const right = s.player;

    await touch.drag(2, 195, 650, 90, 650, 10, () => clock.step(1));
    s = await clock.stepUntil((st) => st.player.x < right.x - 1.0, "roll back to the left");
    assert.equal(s.fingers, 1);
    await touch.up(2);
    s = await clock.step(3);
    assert.equal(s.fingers, 0);
    assert.equal(s.level, "running");
    assert.equal(s.scene, 1);
  }));

test("two fingers down are two fingers, and lifting one keeps the other", () =>
  withPage(browser, phone, async (page) => {
    await openGame(browser.env, page, "?level=1");
    const touch = await TouchScreen.on(page);
    await touch.down(7, 100, 600);
    await touch.down(8, 300, 600);
    await waitForState(page, (s) => s.fingers === 2, "two fingers");
    await touch.up(7);
    await runFrames(page, 3);
    assert.equal((await state(page)).fingers, 1, "the second finger is still down");
    await touch.up(8);
    await waitForState(page, (s) => s.fingers === 0, "no fingers");
  }));

test("on a desktop browser the mouse is the finger", () =>
  withPage(browser, desktop, async (page) => {
    const clock = await FrameClock.install(page);
    await openGame(browser.env, page, "?level=1");
    await clock.hold();
    let s = await state(page);
    assert.equal(s.letterboxed, true, "a landscape window shows the portrait game in a strip");
    const box = await page.evaluate(() => document.getElementById("canvas").getBoundingClientRect().toJSON());
    const cx = box.left + box.width / 2, cy = box.top + box.height * 0.7;
    await clock.stepUntil((st) => st.level === "waiting" && st.panel === "menu", "start screen");
    await clock.step(3);
    await page.mouse.click(cx, cy);
    await clock.stepUntil((st) => st.level === "running", "start of the level after a click");
    const start = (await clock.step(5)).player;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    for (let i = 1; i <= 10; ++i) {
      await page.mouse.move(cx + i * 10, cy);
      await clock.step(1);
    }
    s = await clock.stepUntil((st) => st.player.x > start.x + 1.0, "roll to the right under the mouse");
    assert.equal(s.fingers, 1);
    // Released outside the canvas, the finger still lifts.
    await page.mouse.move(5, 5);
    await page.mouse.up();
    await clock.stepUntil((st) => st.fingers === 0, "lift of the mouse finger");
  }));
