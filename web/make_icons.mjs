// Makes the home-screen icons (web/static/icon-*.png) from the game's own
// picture: the jelly on level 1 as the web build draws it, cropped square.
// Run after `make web` when the jelly's look changes:
//   node web/make_icons.mjs
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

import { TouchScreen, decodePng, openGame, openPage, runFrames, startBrowser, state, waitForState } from "./tests/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const b of buf) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function encodePng(width, height, rgba) {
  const chunk = (tag, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(tag, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([Buffer.from(tag, "latin1"), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([Buffer.from("89504e470d0a1a0a", "hex"), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

// A square of `src` (left, top, side in its pixels) resampled to size x size by area averaging.
function resample(src, left, top, side, size) {
  const out = Buffer.alloc(size * size * 4);
  const scale = side / size;
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const acc = [0, 0, 0, 0];
      let n = 0;
      const x0 = left + x * scale, y0 = top + y * scale;
      for (let sy = Math.floor(y0); sy < Math.max(Math.floor(y0) + 1, Math.ceil(y0 + scale)); ++sy) {
        for (let sx = Math.floor(x0); sx < Math.max(Math.floor(x0) + 1, Math.ceil(x0 + scale)); ++sx) {
          const i = (Math.min(src.height - 1, sy) * src.width + Math.min(src.width - 1, sx)) * 4;
          for (let k = 0; k < 4; ++k) acc[k] += src.pixels[i + k];
          ++n;
        }
      }
      for (let k = 0; k < 4; ++k) out[(y * size + x) * 4 + k] = Math.round(acc[k] / n);
    }
  }
  return out;
}

const env = await startBrowser();
try {
  // 540 x 960 CSS pixels at ratio 2: the game draws at 1080 x 1920.
  const { context, page } = await openPage(env, { viewport: { width: 540, height: 960 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await openGame(env, page, "?level=1");
  // A tap starts the level and the start prompts fade, leaving the jelly alone.
  await runFrames(page, 20, 60000);
  await (await TouchScreen.on(page)).tap(270, 900, page);
  await waitForState(page, (st) => st.level === "running", "the level to start", 60000);
  await runFrames(page, 60, 120000);
  await page.evaluate(() => {
    for (const id of ["turn", "cover"]) document.getElementById(id).style.display = "none";
  });
  const s = await state(page);
  const shot = decodePng(await page.screenshot());
  // Centred on the jelly (the game's pixels run up, the picture's down), a
  // little above its middle for the face.
  const ratio = shot.width / s.screen.width;
  const cx = Math.round(s.playerOnScreen.x * ratio);
  const cy = Math.round((s.screen.height - s.playerOnScreen.y) * ratio) - 20;
  const crops = [
    ["icon-512.png", 512, 500],
    ["icon-192.png", 192, 500],
    ["icon-180.png", 180, 500],
    // Launchers cut maskable icons to a circle of 80%: more sky around the jelly.
    ["icon-maskable-512.png", 512, 700],
  ];
  for (const [name, size, side] of crops) {
    // The square stays inside the picture.
    const left = Math.max(0, Math.min(shot.width - side, cx - side / 2));
    const top = Math.max(0, Math.min(shot.height - side, cy - side / 2));
    const pixels = resample(shot, left, top, side, size);
    writeFileSync(path.join(here, "static", name), encodePng(size, size, pixels));
    console.log(`wrote web/static/${name} (${size} x ${size}) from the level at ${s.screen.width} x ${s.screen.height}`);
  }
  await context.close();
} finally {
  await env.close();
}
