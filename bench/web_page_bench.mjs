// The web page's figures, on this machine's headless Chromium (software GPU),
// in one table: what a phone downloads for one build (gzip), how soon after
// navigation the first frame is drawn, the page's own time for a drawn 60 Hz
// frame of a level being played (the game and issuing its drawing; the route
// bot plays in fixed 1/60 s steps) with the processor as it is and slowed 4
// and 6 times (Chromium's CPU throttling, a stand-in for a slow phone), on
// every level, for the SIMD build and the scalar one, and the desktop build's
// frame for comparison when build/wobble_bench is there.
//   make web-bench        (node bench/web_page_bench.mjs [build-web] [--levels 1,5,9])
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");
const args = process.argv.slice(2);
const levelsArg = args.indexOf("--levels");
const dirArg = args.find((a, i) => !a.startsWith("--") && (i === 0 || args[i - 1] !== "--levels"));
process.env.WOBBLE_WEB_BUILD = path.resolve(dirArg || path.join(root, "build-web"));
const { buildDir, openGame, openPage, phone, startBrowser, waitForState } = await import("../web/tests/harness.mjs");

const sceneCount = JSON.parse(readFileSync(path.join(root, "data", "scenes.json"), "utf8")).scenes.length;
const levels = levelsArg >= 0 ? args[levelsArg + 1].split(",").map(Number) : Array.from({ length: sceneCount - 1 }, (_, i) => i + 1);
const goals = { 4: 3.0, 6: 4.5 };  // ms for a drawn frame, drawing included
const rows = [];
const row = (what, value, goal = "") => rows.push([what, value, goal]);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

// 1. What one build downloads.
const gz = (f) => gzipSync(readFileSync(path.join(buildDir, f)), { level: 9 }).length;
const page = ["wobble.html", "wobble-data.js", "wobble.data"].reduce((a, f) => a + gz(f), 0);
for (const [code, stem] of [["SIMD", "wobble-simd"], ["scalar", "wobble"]]) {
  const total = page + gz(`${stem}.js`) + gz(`${stem}.wasm`);
  row(`download, ${code} build (gzip: page ${kib(page - gz("wobble.data"))}, data ${kib(gz("wobble.data"))}, wasm ${kib(gz(`${stem}.wasm`))}, script ${kib(gz(`${stem}.js`))})`,
      `${(total / 1024 / 1024).toFixed(2)} MiB`, "<= 1.00 MiB");
}

const env = await startBrowser();
try {
  // 2. First frame, over a few fresh loads.
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    const { context, page: p } = await openPage(env, phone);
    await openGame(env, p, "?level=1");
    firsts.push(await p.evaluate(() => window.wobble.state().firstFrameMs));
    await context.close();
  }
  row("first frame after navigation (median of 3 loads)", `${median(firsts).toFixed(0)} ms`, "");

  // 3. A drawn frame at each slowdown, per level and build.
  const worst = {};
  for (const code of ["simd", "scalar"]) {
    for (const level of levels) {
      const { context, page: p } = await openPage(env, phone);
      await openGame(env, p, `?level=${level}&autoplay&wasm=${code}`);
      const cdp = await context.newCDPSession(p);
      const figures = [];
      for (const rate of [1, 4, 6]) {
        await cdp.send("Emulation.setCPUThrottlingRate", { rate });
        const from = (await p.evaluate(() => window.wobble.state())).drawn;
        // The page's figure is the median of its last 60 drawn frames: all at this rate.
        const s = await waitForState(p, (st) => st.drawn >= from + 65, `65 frames of level ${level}`, 300000);
        figures.push(`${s.frameMs.toFixed(2)}`);
        const key = `${code} ${rate}`;
        if (!worst[key] || s.frameMs > worst[key].ms) worst[key] = { ms: s.frameMs, draw: s.drawMs, level };
      }
      console.log(`level ${String(level).padStart(2)} ${code.padEnd(6)} frame ms at 1x / 4x / 6x: ${figures.join(" / ")}`);
      await context.close();
    }
  }
  for (const code of ["simd", "scalar"]) {
    for (const rate of [1, 4, 6]) {
      const w = worst[`${code} ${rate}`];
      row(`drawn frame at ${rate}x slowdown, ${code} build (worst level: ${w.level}; drawing ${w.draw.toFixed(2)} ms)`, `${w.ms.toFixed(2)} ms`,
          goals[rate] ? `<= ${goals[rate].toFixed(1)} ms` : "");
    }
  }
  for (const rate of [1, 4, 6]) {
    const a = worst[`simd ${rate}`].ms, b = worst[`scalar ${rate}`].ms;
    row(`SIMD against scalar at ${rate}x (worst levels)`, `${(a / b).toFixed(2)}x`, "");
  }

  // 4. The game's frame without drawing: many undrawn 1/60 s frames in a row
  // (a finger script played to its end), per build.
  for (const code of ["simd", "scalar"]) {
    const { context, page: p } = await openPage(env, phone);
    const script = readFileSync(path.join(root, "web", "tests", "fixtures", "roll.fingers"), "utf8");
    await p.route("**/bench.fingers", (r) => r.fulfill({ body: script }));
    await openGame(env, p, `?level=1&wasm=${code}&replay=bench.fingers&frames=3000`);
    const s = await waitForState(p, (st) => st.replay && st.replay.done, "3000 replayed frames", 300000);
    // The page's own time in the replay's frames (one in 30 drawn, as a headless run has none).
    row(`game frame, ${code} build (3000 replayed 1/60 s frames, 1 in 30 drawn)`, `${((s.replay.ms / 3000) * 1000).toFixed(0)} us`, "");
    await context.close();
  }
} finally {
  await env.close();
}

// 5. The desktop's own frames, for comparison. Its benchmark program prints
// its own tables to the console whatever the format asked, so its figures are
// read from the JSON file it writes beside them.
const desktopBench = path.join(root, "build", "wobble_bench");
if (existsSync(desktopBench)) {
  const out = mkdtempSync(path.join(tmpdir(), "wobble-bench-"));
  try {
    const file = path.join(out, "bench.json");
    execFileSync(desktopBench, ["--benchmark_filter=BM_LevelFrame/msaa:4|BM_SoftBodySimd/player_jelly", `--benchmark_out=${file}`,
                                "--benchmark_out_format=json"], { stdio: ["ignore", "ignore", "inherit"] });
    for (const b of JSON.parse(readFileSync(file, "utf8")).benchmarks) {
      if (b.run_type && b.run_type !== "iteration") continue;
      row(`desktop ${b.name} (CPU)`, `${b.cpu_time.toFixed(2)} ${b.time_unit}`, "");
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
} else {
  row("desktop frame", "build/wobble_bench is not built: make build", "");
}

const w0 = Math.max(...rows.map((r) => r[0].length)), w1 = Math.max(...rows.map((r) => r[1].length));
console.log("");
console.log(`${"figure".padEnd(w0)}  ${"ours".padStart(w1)}  goal`);
for (const [what, value, goal] of rows) console.log(`${what.padEnd(w0)}  ${value.padStart(w1)}  ${goal}`);
