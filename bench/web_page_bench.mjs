// The web page's figures, on this machine's headless Chromium (software GPU):
// what a phone downloads (gzip), how soon after navigation the first frame is
// drawn, and a steady level frame's CPU time on the page's main thread (from
// Chromium's trace: each animation frame's thread time, which holds the whole
// game frame), beside the desktop build's own frame CPU time when
// build/wobble_bench is there. Prints figures; asserts nothing.
//   make web-bench        (node bench/web_page_bench.mjs [build-web])
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");
process.env.WOBBLE_WEB_BUILD = path.resolve(process.argv[2] || path.join(root, "build-web"));
const { buildDir, openGame, openPage, phone, runFrames, startBrowser } = await import("../web/tests/harness.mjs");

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};

// 1. Download size.
let total = 0;
for (const f of ["wobble.html", "wobble.js", "wobble.wasm", "wobble.data"]) {
  const bytes = readFileSync(path.join(buildDir, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`download  ${f.padEnd(12)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB, gzip ${(gz / 1024).toFixed(0).padStart(6)} KiB`);
}
console.log(`download  total (gzip)        ${(total / 1024 / 1024).toFixed(2)} MiB`);

const env = await startBrowser();
try {
  // 2. First frame, over a few fresh loads.
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    const { context, page } = await openPage(env, phone);
    await openGame(env, page, "?level=1");
    const t = await page.evaluate(() => ({
      first: window.wobble.state().firstFrameMs,
      load: performance.getEntriesByType("navigation")[0].loadEventEnd,
    }));
    firsts.push(t);
    await context.close();
  }
  console.log(`first frame  ${firsts.map((t) => t.first.toFixed(0)).join(", ")} ms after navigation (median ${median(firsts.map((t) => t.first)).toFixed(0)})`);

  // 3. A steady level frame's CPU time on the main thread.
  const { context, page } = await openPage(env, phone);
  await openGame(env, page, "?level=1");
  await runFrames(page, 20, 60000);
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
  const done = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", { traceConfig: { includedCategories: ["devtools.timeline"] }, transferMode: "ReportEvents" });
  await runFrames(page, 40, 120000);
  await cdp.send("Tracing.end");
  await done;
  const frames = events.filter((e) => e.name === "FireAnimationFrame" && e.ph === "X" && e.tdur !== undefined);
  const s = await page.evaluate(() => window.wobble.state());
  console.log(`browser frame  ${s.screen.width} x ${s.screen.height}, 4x MSAA: main-thread CPU ${median(frames.map((e) => e.tdur / 1000)).toFixed(2)} ms ` +
              `(median of ${frames.length} frames; the game's own wall time ${s.frameMs.toFixed(2)} ms, of which drawing ${s.drawMs.toFixed(2)} ms)`);
  console.log(`browser memory  ${(s.heapBytes / 1024 / 1024).toFixed(0)} MiB of wasm heap after the level's frames`);
  await context.close();
} finally {
  await env.close();
}

// 4. The desktop's own frame, for comparison.
const desktopBench = path.join(root, "build", "wobble_bench");
if (existsSync(desktopBench)) {
  const out = execFileSync(desktopBench, ["--benchmark_filter=BM_LevelFrame/msaa:4", "--benchmark_format=json"], { encoding: "utf8" });
  for (const b of JSON.parse(out).benchmarks) {
    console.log(`desktop frame  ${b.name}: CPU ${(b.cpu_time).toFixed(2)} ${b.time_unit} a frame (wall ${b.real_time.toFixed(2)} ${b.time_unit}, GPU finished)`);
  }
} else {
  console.log("desktop frame  (build/wobble_bench is not built: make build)");
}
