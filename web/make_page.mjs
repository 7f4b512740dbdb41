// The web build's last step: writes the page (wobble.html, from web/shell.html)
// and its offline worker (sw.js, from web/sw.js) into the build's folder, both
// named by the build's content hash: a digest over every file the page loads,
// so any change to the code, the data, the page or the worker is a new build.
// The worker gets each file's SHA-256 too, and keeps only files that match.
//
//   node web/make_page.mjs build-web            (cmake/web.cmake runs it)
//   const { build } = makePage("build-web");
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// What each build is made of: the page's own files, then the game's code in
// two builds, of which a browser downloads one (`part`).
export function buildFiles() {
  const companions = readdirSync(path.join(here, "static")).sort();
  return [
    ...["wobble.html", "wobble-data.js", "wobble.data", ...companions].map((name) => ({ name, part: "page" })),
    { name: "wobble.js", part: "scalar" },
    { name: "wobble.wasm", part: "scalar" },
    { name: "wobble-simd.js", part: "simd" },
    { name: "wobble-simd.wasm", part: "simd" },
  ];
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

export function makePage(buildDir, { shell = path.join(here, "shell.html"), worker = path.join(here, "sw.js") } = {}) {
  const shellText = readFileSync(shell, "utf8");
  const workerText = readFileSync(worker, "utf8");
  const files = buildFiles();
  const digests = {};
  for (const f of files) {
    if (f.name !== "wobble.html") digests[f.name] = sha256(readFileSync(path.join(buildDir, f.name)));
  }
  const whole = createHash("sha256");
  for (const name of Object.keys(digests).sort()) whole.update(`${name} ${digests[name]}\n`);
  whole.update(shellText).update(workerText);
  const build = whole.digest("hex").slice(0, 16);

  const page = shellText.replaceAll("@WOBBLE_BUILD@", build);
  writeFileSync(path.join(buildDir, "wobble.html"), page);
  digests["wobble.html"] = sha256(page);
  const list = {};
  for (const f of files) list[f.name] = { part: f.part, sha256: digests[f.name] };
  const sw = workerText.replaceAll("@WOBBLE_BUILD@", build).replace("@WOBBLE_FILES@", JSON.stringify(list, null, 2));
  writeFileSync(path.join(buildDir, "sw.js"), sw);
  return { build, files: list };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const buildDir = process.argv[2];
  if (!buildDir) {
    console.error("usage: node web/make_page.mjs BUILD_DIR");
    process.exit(2);
  }
  try {
    const { build } = makePage(buildDir);
    console.log(`make_page: ${buildDir}/wobble.html and sw.js, build ${build}`);
  } catch (e) {
    console.error(`make_page: ${e.message}`);
    process.exit(1);
  }
}
