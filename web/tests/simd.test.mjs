// The two builds of the code: a browser with wasm SIMD runs the SIMD one (the
// solver's lanes), one without runs the scalar one, and both end a finger
// script in the same world, bit for bit, as the desktop's headless run of it
// at the same screen size (the state hash).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";

import { openGame, phone, sharedBrowser, waitForState, withPage } from "./harness.mjs";

const browser = sharedBrowser();
const here = path.dirname(fileURLToPath(import.meta.url));
const script = path.join(here, "fixtures", "roll.fingers");
const desktop = process.env.WOBBLE_DESKTOP || path.join(here, "..", "..", "build", "wobble");
const frames = 300;

// The page plays the script (served at replay.fingers) with one build; its state at the end.
function playOnPage(code) {
  return new Promise((resolve, reject) => {
    withPage(browser, phone, async (page) => {
      await page.route("**/replay.fingers", (route) => route.fulfill({ body: readFileSync(script, "utf8") }));
      await openGame(browser.env, page, `?level=1&wasm=${code}&replay=replay.fingers&frames=${frames}`);
      const s = await waitForState(page, (st) => st.replay && st.replay.done, `the end of the replay (${code})`, 60000);
      resolve({ ...s, code: await page.evaluate(() => window.wobble.code) });
    }).catch(reject);
  });
}

test("the SIMD and the scalar build end a finger script in the desktop's world", async () => {
  const simd = await playOnPage("simd");
  const scalar = await playOnPage("scalar");
  assert.equal(simd.code, "simd", "headless Chromium has wasm SIMD, so the page can run that build");
  assert.equal(simd.solver, "vector4", "the SIMD build runs the solver's lanes");
  assert.equal(scalar.code, "scalar");
  assert.equal(scalar.solver, "scalar", "the scalar build runs the scalar reference, not emulated lanes");
  for (const s of [simd, scalar]) {
    assert.equal(s.frames, frames);
    assert.equal(s.scene, 1);
    assert.equal(s.level, "running", "the script's tap started the level");
    assert.equal(s.resolution, 1, "a replay draws at full size, as the headless run's screen");
  }
  assert.ok(Math.abs(simd.player.x) > 0.1 || Math.abs(simd.player.y - 0.49) > 0.02, "the jelly moved");
  assert.equal(simd.replay.hash, scalar.replay.hash, "both builds end in the same world");

  assert.ok(existsSync(desktop), `${desktop} is missing: make build (or set WOBBLE_DESKTOP)`);
  const settings = mkdtempSync(path.join(tmpdir(), "wobble-replay-"));
  try {
    const line = execFileSync(desktop, ["--headless", "--size", `${simd.screen.width}x${simd.screen.height}`, "--level", "1",
                                        "--replay", script, "--frames", String(frames), "--data-dir", settings], { encoding: "utf8" });
    const hash = /hash ([0-9a-f]{16})/.exec(line);
    assert.ok(hash, `the desktop run printed no hash: ${line}`);
    assert.equal(simd.replay.hash, hash[1], "the page ends where the desktop build ends");
  } finally {
    rmSync(settings, { recursive: true, force: true });
  }
});
